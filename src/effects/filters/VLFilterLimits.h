#pragma once

/** Limits shared by the filter effects. */
namespace VLFilterLimits
{
constexpr float minCutoff = 60.0f;
constexpr double rampSeconds = 0.005;

/** Half the rate less 10 Hz keeps the filters clear of Nyquist. Rates below
    40 Hz (only ever seen in bad input) would make that negative, so a quarter
    of the rate is the floor there. */
inline float maxCutoffFor (double sampleRate) noexcept
{
    const auto belowNyquist = sampleRate / 2.0 - 10.0;
    const auto quarter = sampleRate / 4.0;
    return (float) (belowNyquist > quarter ? belowNyquist : quarter);
}
} // namespace VLFilterLimits
