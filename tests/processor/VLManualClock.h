#pragma once

#include "processor/core/VLAudioProcessor.h"

#include <functional>
#include <utility>
#include <vector>

namespace vltest
{
/** A processor clock the test moves by hand: the millisecond counter reads `now`, and
    calls asked for after a delay are kept (never run) for the test to inspect or run. */
struct ManualClock
{
    juce::uint32 now = 1000;
    std::vector<std::pair<int, std::function<void()>>> delayedCalls;

    VLAudioProcessor::Clock make()
    {
        VLAudioProcessor::Clock clock;
        clock.millisecondCounter = [this] { return now; };
        clock.callAfterDelay = [this] (int delay, std::function<void()> call) { delayedCalls.emplace_back (delay, std::move (call)); };
        return clock;
    }
};
} // namespace vltest
