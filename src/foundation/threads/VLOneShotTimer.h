#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Calls a function once after a delay, on the message thread, unless it is destroyed or
    started again first. Unlike juce::Timer::callAfterDelay, the pending call belongs to
    its owner and goes with it, so nothing is left behind when the owner (or the process)
    ends before the delay has passed. */
class VLOneShotTimer : private juce::Timer
{
public:
    VLOneShotTimer() = default;
    ~VLOneShotTimer() override { stopTimer(); }

    /** Replaces any call still pending. */
    void callAfter (int milliseconds, std::function<void()> callToMake)
    {
        pending = std::move (callToMake);
        startTimer (juce::jmax (1, milliseconds));
    }

    void cancel()
    {
        stopTimer();
        pending = nullptr;
    }

    bool isPending() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        auto call = std::move (pending);
        pending = nullptr;

        if (call)
            call();
    }

    std::function<void()> pending;

    JUCE_DECLARE_NON_COPYABLE (VLOneShotTimer)
};
