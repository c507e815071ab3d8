#pragma once

#include <array>
#include <cmath>

/** The wave shaper's saturation curve: tanh tabulated at 1024 points from -20
    in steps of 1/25.6, read with linear interpolation. Built once at load time
    and read-only afterwards, so every shaper on any thread shares it. */
namespace VLShaperTanhTable
{
constexpr int size = 1024;
constexpr float lowest = -20.0f;
constexpr float pointsPerUnit = 25.6f;

/** Entry i holds tanh (i / 25.6 - 20). */
extern const std::array<float, size> entries;

/** The curve at v: clamped to the first and last entries outside the table,
    0 for NaN (a NaN would otherwise pick an arbitrary entry). */
inline float lookup (float v) noexcept
{
    const auto position = (v - lowest) * pointsPerUnit;

    if (position > 0.0f)
    {
        if (position >= (float) (size - 1))
            return entries.back();

        const auto index = (size_t) position;
        const auto fraction = position - (float) index;
        return entries[index] + fraction * (entries[index + 1] - entries[index]);
    }

    return std::isnan (position) ? 0.0f : entries.front();
}
} // namespace VLShaperTanhTable
