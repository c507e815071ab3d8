#pragma once

#include <cmath>

/*  A voice's velocity is the 7-bit note-on velocity spread over JUCE's 14-bit range
    (64 becomes 8192 / 16383, 126 becomes 16252 / 16383), which lies just below the same step
    on the 0..127 scale zones and oscillator sounds keep their ranges on (64 / 127, 126 / 127):
    compared directly, a layer starting at 64 would not answer velocity 64. Zones are chosen
    with the 7-bit step the velocity came from; modulation keeps the voice's own value. */
inline int velocityStepOnZoneScale (float voiceVelocity) noexcept
{
    const auto clamped = voiceVelocity < 0.0f ? 0.0f : (voiceVelocity > 1.0f ? 1.0f : voiceVelocity);
    const auto fourteenBit = (int) std::lround (clamped * 16383.0f);
    return fourteenBit >> 7;
}

/** The velocity zones compare for a step 0..127. */
inline float zoneVelocityOfStep (int step) noexcept
{
    return (float) step / 127.0f;
}

inline float velocityOnZoneScale (float voiceVelocity) noexcept
{
    return zoneVelocityOfStep (velocityStepOnZoneScale (voiceVelocity));
}
