#include "engine/samples/VLLoopCrossfade.h"
#include "foundation/parsing/VLValueParsers.h"

VLLoopCrossfade VLLoopCrossfade::of (const VLZoneReadSettings& settings) noexcept
{
    VLLoopCrossfade fade;

    if (! settings.loopEnabled || settings.loopCrossfade <= 0)
        return fade;

    const auto loopStart = (juce::int64) settings.loopStart;
    const auto reachable = loopStart - juce::jmax ((juce::int64) 0, loopStart - settings.loopCrossfade);
    fade.length = juce::jmin (reachable, (juce::int64) settings.getLoopLength());
    fade.sourceStart = loopStart - fade.length;
    fade.fadeStart = settings.loopEnd - fade.length + 1;
    return fade;
}

float VLLoopCrossfade::blend (float loopTail, float beforeLoop, juce::int64 offset, bool equalPower) const noexcept
{
    const auto x = (float) offset / (float) length;

    if (equalPower)
        return equalPowerFadeGain (x, true) * loopTail + equalPowerFadeGain (x, false) * beforeLoop;

    return (1.0f - x) * loopTail + x * beforeLoop;
}
