/*
 * Runs the buffer in place through the JUCE limiter after silencing non-finite samples. Threshold
 * and release wait in atomics until applySettingChanges takes them over as base values. Base and
 * modulated values both reach the limiter through applyToLimiter, which passes on only what
 * differs from the values in force. Audio is left alone until prepareToPlay has succeeded with at
 * least one channel.
 */
#include "effects/dynamics/VLLimiterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

namespace
{
// The limiter's release has no binding name, only this id.
constexpr int releaseParameterId = 36;
} // namespace

VLLimiterProcessor::VLLimiterProcessor (float thresholdDecibels, float releaseMilliseconds)
{
    setThreshold (thresholdDecibels);
    setRelease (releaseMilliseconds);
    // Takes the two values over at once, so the limiter already has them when it is prepared.
    applyPendingSettingChanges();
}

VLLimiterProcessor::VLLimiterProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
}

VLLimiterProcessor::~VLLimiterProcessor() = default;

void VLLimiterProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // A refused call keeps the earlier preparation, including its channel count.
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0 || getNumChannels() <= 0)
        return;

    applyPendingSettingChanges();

    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;
    // Remembered because it bounds the channels that processRange may hand to the limiter; 0 means
    // not prepared.
    preparedChannels = getNumChannels();
    limiter.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) preparedChannels });
}

void VLLimiterProcessor::reset()
{
    applyPendingSettingChanges();

    if (preparedChannels > 0)
        limiter.reset();
}

void VLLimiterProcessor::setThreshold (float thresholdDecibels) noexcept
{
    // A non-finite value is dropped and the one stored before stays pending.
    if (std::isfinite (thresholdDecibels))
        pendingThreshold.store (thresholdDecibels, std::memory_order_relaxed);

    markSettingChanged();
}

void VLLimiterProcessor::setRelease (float releaseMilliseconds) noexcept
{
    if (std::isfinite (releaseMilliseconds))
        pendingRelease.store (releaseMilliseconds, std::memory_order_relaxed);

    markSettingChanged();
}

void VLLimiterProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        // A value of -1 counts as unset: the threshold becomes 0 dB and the release 100 ms. Both
        // setters mark the change themselves, so no mark is needed here.
        setThreshold (s->threshold == -1.0f ? defaultThresholdDecibels : s->threshold);
        setRelease (s->release == -1.0f ? defaultReleaseMilliseconds : s->release);
    }
}

void VLLimiterProcessor::applySettingChanges()
{
    threshold = pendingThreshold.load (std::memory_order_relaxed);
    release = pendingRelease.load (std::memory_order_relaxed);
    // Puts the base values in force, replacing modulated ones until the next applyModulation.
    applyToLimiter (threshold, release);
}

void VLLimiterProcessor::applyToLimiter (float thresholdDecibels, float releaseMilliseconds)
{
    // One non-finite value rejects the pair, so threshold and release stay as they were together.
    if (! std::isfinite (thresholdDecibels) || ! std::isfinite (releaseMilliseconds))
        return;

    // The applied values start as NaN, which is unequal to everything, so the first call always
    // reaches the limiter. Later calls with equal values spare it from recomputing.
    if (thresholdDecibels != appliedThreshold)
    {
        appliedThreshold = thresholdDecibels;
        limiter.setThreshold (thresholdDecibels);
    }

    if (releaseMilliseconds != appliedRelease)
    {
        appliedRelease = releaseMilliseconds;
        limiter.setRelease (releaseMilliseconds);
    }
}

bool VLLimiterProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                              int position, const int* tagIds, int tagCount) const
{
    return isAnyParameterTargeted (modulation, { VLBindingParameter::FX_THRESHOLD, releaseParameterId },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLLimiterProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                          int position, const int* tagIds, int tagCount)
{
    // Folds from the base value, which is not overwritten, so each slice starts again from the
    // setting.
    const auto foldedThreshold = (float) foldParameter (slice, threshold, VLBindingParameter::FX_THRESHOLD,
                                                        levelCode, groupIndex, position, tagIds, tagCount);
    const auto foldedRelease = (float) foldParameter (slice, release, releaseParameterId,
                                                      levelCode, groupIndex, position, tagIds, tagCount);
    applyToLimiter (foldedThreshold, foldedRelease);
}

void VLLimiterProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled() || preparedChannels <= 0 || numSamples <= 0)
        return;

    // The limiter keeps state only for the channels it was prepared with: prepared for 2, it gets
    // 2 even from a buffer of 6.
    const auto channels = juce::jmin (preparedChannels, getNumChannelsToProcess (buffer));

    // One NaN or infinity would poison the compressors' envelopes for good and
    // the clip lets NaN through: such samples are silenced before the limiter.
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }

    // A view of just this range and these channels, so the limiter's output replaces the input in
    // the buffer.
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) channels)
                                                      .getSubBlock ((size_t) startSample, (size_t) numSamples);
    limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
}
