/*
 * Mixes one frame of a loop's fade by its position.
 */
#include "engine/samples/VLLoopCrossfade.h"
#include "foundation/parsing/VLValueParsers.h"

float VLLoopCrossfade::blend (float loopTail, float beforeLoop, juce::int64 offset, bool equalPower) const noexcept
{
    // Needs length above 0; offset 25 of 100 gives 0.25, linearly 0.75 loopTail + 0.25 beforeLoop.
    const auto x = (float) offset / (float) length;

    if (equalPower)
        return equalPowerFadeGain (x, true) * loopTail + equalPowerFadeGain (x, false) * beforeLoop;

    return (1.0f - x) * loopTail + x * beforeLoop;
}
