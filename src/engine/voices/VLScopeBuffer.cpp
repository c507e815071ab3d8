#include "engine/voices/VLScopeBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace
{
float peakOf (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const auto* samples = buffer.getReadPointer (channel);
    const auto numSamples = buffer.getNumSamples();

    // Eight running peaks side by side, which the compiler keeps in one vector register:
    // one running peak would wait on its own last comparison at every sample. A NaN is
    // never taken.
    constexpr int lanes = 8;
    std::array<float, lanes> peaks {};
    auto i = 0;

    for (; i + lanes <= numSamples; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
        {
            const auto magnitude = std::abs (samples[i + lane]);
            peaks[(size_t) lane] = peaks[(size_t) lane] < magnitude ? magnitude : peaks[(size_t) lane];
        }

    // Halved in place, so the lanes are compared side by side rather than one after another.
    const auto foldHalf = [&peaks] (auto width)
    {
        for (size_t lane = 0; lane < width; ++lane)
            peaks[lane] = peaks[lane] < peaks[lane + width] ? peaks[lane + width] : peaks[lane];
    };

    static_assert (lanes == 8);
    foldHalf (std::integral_constant<size_t, 4>());
    foldHalf (std::integral_constant<size_t, 2>());
    foldHalf (std::integral_constant<size_t, 1>());
    auto peak = peaks[0];

    for (; i < numSamples; ++i)
        peak = juce::jmax (peak, std::abs (samples[i]));

    return peak;
}
} // namespace

void VLScopeBuffer::updateLevels (const juce::AudioBuffer<float>& buffer, int numChannels, bool countClips) noexcept
{
    const auto channels = juce::jmin (2, numChannels, buffer.getNumChannels());
    const auto left = channels > 0 ? peakOf (buffer, 0) : 0.0f;
    const auto right = channels > 1 ? peakOf (buffer, 1) : 0.0f;

    if (countClips)
    {
        if (left > 1.0f)
            clipCountLeft.fetch_add (1, std::memory_order_relaxed);

        if (right > 1.0f)
            clipCountRight.fetch_add (1, std::memory_order_relaxed);
    }

    levelLeft.store (left, std::memory_order_relaxed);
    levelRight.store (right, std::memory_order_relaxed);
}

void VLScopeBuffer::pushSamples (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto channels = juce::jmin (2, numChannels, buffer.getNumChannels());

    if (channels <= 0)
        return;

    const juce::SpinLock::ScopedTryLockType tryLock (lock);

    if (! tryLock.isLocked())
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (channels > 1 ? 1 : 0);

    // Of a block longer than the rings only its last ringSize samples stay, where a
    // sample-by-sample write would have left them.
    const auto total = buffer.getNumSamples();
    const auto skipped = juce::jmax (0, total - ringSize);
    const auto count = total - skipped;
    const auto start = (writePosition + skipped) % ringSize;
    const auto beforeWrap = juce::jmin (count, ringSize - start);

    std::copy_n (left + skipped, beforeWrap, ringLeft.data() + start);
    std::copy_n (right + skipped, beforeWrap, ringRight.data() + start);

    // Most blocks fit before the rings' end.
    if (const auto afterWrap = count - beforeWrap; afterWrap > 0)
    {
        std::copy_n (left + skipped + beforeWrap, afterWrap, ringLeft.data());
        std::copy_n (right + skipped + beforeWrap, afterWrap, ringRight.data());
    }

    writePosition = (start + count) % ringSize;
}

int VLScopeBuffer::copyRecentSamples (float* left, float* right, int numSamples) const noexcept
{
    const auto count = juce::jlimit (0, ringSize, numSamples);
    const juce::SpinLock::ScopedLockType reading (lock);
    const auto start = (writePosition - count + ringSize) % ringSize;

    for (int i = 0; i < count; ++i)
    {
        const auto index = (size_t) ((start + i) % ringSize);

        if (left != nullptr)
            left[i] = ringLeft[index];

        if (right != nullptr)
            right[i] = ringRight[index];
    }

    return count;
}
