#include "engine/voices/VLScopeBuffer.h"

namespace
{
float peakOf (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const auto* samples = buffer.getReadPointer (channel);
    float peak = 0.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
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

    const juce::ScopedTryLock tryLock (lock);

    if (! tryLock.isLocked())
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (channels > 1 ? 1 : 0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        ringLeft[(size_t) writePosition] = left[i];
        ringRight[(size_t) writePosition] = right[i];
        writePosition = (writePosition + 1) % ringSize;
    }
}

int VLScopeBuffer::copyRecentSamples (float* left, float* right, int numSamples) const noexcept
{
    const auto count = juce::jlimit (0, ringSize, numSamples);
    const juce::ScopedLock reading (lock);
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
