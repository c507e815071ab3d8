/*
 * Shapes audio through a tanh table, either at the base rate or four times oversampled. Setting
 * values go into atomics first and are taken over later as base and applied values, while
 * modulation replaces only the applied ones. Each change of an applied value gives a ramp a new
 * target. Both shaping paths step the ramps while one of them is moving and otherwise use the
 * applied values directly. The oversampled path needs an earlier prepareToPlay to size its
 * buffers; until then the base-rate path is used.
 */
#include "effects/distortion/VLWaveShaperProcessor.h"
#include "effects/distortion/VLShaperTanhTable.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

namespace
{
constexpr double rampSeconds = 0.1;

// NaN or infinity in the input would stay in the oversampling filters for
// good; such samples shape as silence on both paths.
inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

// The second 2 counts doublings, so 2^2 = 4 has to agree with oversamplingFactor. The last
// argument asks for a whole-number latency, which lets getHighQualityLatency round without losing
// a fraction.
VLWaveShaperProcessor::VLWaveShaperProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
    : oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, true)
{
    setEffectSetting (std::move (effectSetting));
}

VLWaveShaperProcessor::~VLWaveShaperProcessor() = default;

void VLWaveShaperProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // An unusable rate or block size leaves the earlier preparation in place.
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;
    numChannelsPrepared = getNumChannels();

    // The filters do not depend on the rate, only the buffers on the block size.
    if (blockSize > oversamplingCapacity)
    {
        oversampling.initProcessing ((size_t) blockSize);
        oversamplingCapacity = blockSize;
    }

    reset();
}

void VLWaveShaperProcessor::reset()
{
    // Pending settings come first, so that the ramps below settle on the newest values instead of
    // gliding to them afterwards.
    applyPendingSettingChanges();

    // A capacity of 0 means initProcessing has not run, so the filters hold nothing yet.
    if (oversamplingCapacity > 0)
        oversampling.reset();

    // Counted in base-rate samples, also for high quality: 48000 Hz gives 4800 steps.
    const auto rampSamples = (int) std::floor (sampleRate * rampSeconds);

    // Resetting a ramp also moves it to its target, which ends a glide in progress.
    for (auto* ramp : { &driveRamp, &outputRamp, &boostRamp })
        ramp->reset (rampSamples);

    rampedK = driveFactor (drive, boost);
    rampedOutput = output;
}

int VLWaveShaperProcessor::getHighQualityLatency() const noexcept
{
    return (int) std::lround (oversampling.getLatencyInSamples());
}

void VLWaveShaperProcessor::updateFromEffectSetting()
{
    // Only the atomics and the enabled state are written here; the values the audio loops read
    // change in applySettingChanges.
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingDrive.store (vlSafeClamp (s->drive, minDrive, maxDrive), std::memory_order_relaxed);
        settingOutput.store (vlSafeClamp (s->outputLevel, minOutput, maxOutput), std::memory_order_relaxed);
        settingBoost.store (vlSafeClamp (s->driveBoost, minBoost, maxBoost), std::memory_order_relaxed);
        settingHighQuality.store (s->highQuality, std::memory_order_relaxed);
    }

    // Has to follow the stores: with the mark set first, the old values could be taken over and
    // the new ones missed.
    markSettingChanged();
}

void VLWaveShaperProcessor::applySettingChanges()
{
    // Compares with the base, not with the applied value. With a base of 2 modulated to 5, a
    // setting still at 2 leaves 5 alone, while a setting of 3 makes both base and applied value 3.
    const auto take = [this] (const std::atomic<float>& source, float& base, float& applied, Ramp& ramp)
    {
        // An unchanged setting leaves a modulated value in place.
        if (const auto value = source.load (std::memory_order_relaxed); value != base)
        {
            base = value;
            setApplied (applied, ramp, value);
        }
    };

    take (settingDrive, driveBase, drive, driveRamp);
    take (settingOutput, outputBase, output, outputRamp);
    take (settingBoost, boostBase, boost, boostRamp);

    const auto wantsHighQuality = settingHighQuality.load (std::memory_order_relaxed);

    // Whatever the filters held from an earlier stretch in high quality is stale.
    if (wantsHighQuality && ! highQuality && oversamplingCapacity > 0)
        oversampling.reset();

    // Written last, because the check above needs the former mode to spot the switch into high
    // quality.
    highQuality = wantsHighQuality;
}

// The one place where an applied value changes, which keeps it equal to its ramp's target. A new
// target starts a glide from wherever the ramp stands, so a change in mid-glide makes no step.
void VLWaveShaperProcessor::setApplied (float& applied, Ramp& ramp, float value) noexcept
{
    applied = value;

    // The ramp always heads for the applied value, so when it ends the level
    // stays where it landed instead of jumping.
    if (value != ramp.getTargetValue())
        ramp.setTargetValue (value);
}

bool VLWaveShaperProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                                 int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    return isAnyParameterTargeted (modulation, { FX_DRIVE, FX_OUTPUT_LEVEL, FX_DRIVE_BOOST },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLWaveShaperProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    // Modulated values go unclamped; only a non-finite result is refused, as
    // it would stay in a ramp.
    const auto modulate = [&] (float base, int parameterId, float& applied, Ramp& ramp)
    {
        // Folding starts from the base on each call, so modulation does not pile up from slice to
        // slice.
        const auto value = (float) foldParameter (slice, base, parameterId, levelCode, groupIndex, position, tagIds, tagCount);

        if (std::isfinite (value))
            setApplied (applied, ramp, value);
    };

    modulate (driveBase, FX_DRIVE, drive, driveRamp);
    modulate (boostBase, FX_DRIVE_BOOST, boost, boostRamp);
    modulate (outputBase, FX_OUTPUT_LEVEL, output, outputRamp);
}

bool VLWaveShaperProcessor::isRamping() const noexcept
{
    return driveRamp.isSmoothing() || outputRamp.isSmoothing() || boostRamp.isSmoothing();
}

// Makes one step for one base-rate sample and must be called once for all channels together. A
// ramp that has finished keeps returning its target, so the three can be stepped together while
// any of them still moves.
void VLWaveShaperProcessor::advanceRamps() noexcept
{
    if (isRamping())
    {
        const auto d = driveRamp.getNextValue();
        const auto b = boostRamp.getNextValue();
        rampedOutput = outputRamp.getNextValue();
        // Drive and boost glide separately and are combined afterwards. Drive 4 with boost 0.5
        // gives 4 * (1 + 0.25 * 0.5 * 4) = 6.
        rampedK = driveFactor (d, b);
    }
    else
    {
        // Reached when the ramps end partway through a range, since the callers pick their loop
        // only once at its start. The applied values are the ramps' targets, so the change is
        // seamless.
        rampedK = driveFactor (drive, boost);
        rampedOutput = output;
    }
}

void VLWaveShaperProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled() || numSamples <= 0)
        return;

    // Neutral values still bend the signal, as tanh(0.5) is about 0.46. They are therefore skipped
    // only when the processor is allowed to drop out.
    if (isDisabledWhenNotInUse() && drive == 1.0f && boost == 0.0f && output == 1.0f)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const auto channels = getNumChannelsToProcess (buffer);

    if (! highQuality || oversamplingCapacity <= 0)
    {
        shapeAtBaseRate (buffer.getArrayOfWritePointers(), channels, startSample, numSamples);
        return;
    }

    // The oversampling holds two channels and one prepared block at a time.
    const auto oversampledChannels = juce::jmin (channels, 2);

    // Longer ranges are cut up: with a capacity of 512, 1200 samples run as 512, 512 and 176. The
    // filters carry their state across the cuts.
    for (int done = 0; done < numSamples; done += oversamplingCapacity)
        shapeOversampled (buffer, oversampledChannels, startSample + done, juce::jmin (oversamplingCapacity, numSamples - done));
}

void VLWaveShaperProcessor::shapeAtBaseRate (float* const* channelData, int channelCount, int startSample, int numSamples) noexcept
{
    if (! isRamping())
    {
        // Nothing moves during this range, so one factor serves all its samples.
        const auto k = driveFactor (drive, boost);

        for (int c = 0; c < channelCount; ++c)
        {
            auto* samples = channelData[c] + startSample;

            for (int i = 0; i < numSamples; ++i)
                samples[i] = VLShaperTanhTable::lookup (k * finiteOrZero (samples[i])) * output;
        }

        return;
    }

    // Samples form the outer loop so that all channels share each ramp step. Going channel by
    // channel, the second would continue where the first left the ramp.
    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        advanceRamps();

        for (int c = 0; c < channelCount; ++c)
            channelData[c][i] = VLShaperTanhTable::lookup (rampedK * finiteOrZero (channelData[c][i])) * rampedOutput;
    }
}

void VLWaveShaperProcessor::shapeOversampled (juce::AudioBuffer<float>& buffer, int channelCount,
                                              int startSample, int numSamples) noexcept
{
    // Cleaned in the buffer itself and before upsampling, because the filters see the samples
    // before the table does.
    for (int c = 0; c < channelCount; ++c)
    {
        auto* samples = buffer.getWritePointer (c, startSample);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = finiteOrZero (samples[i]);
    }

    // A view onto the caller's buffer, not a copy.
    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) channelCount)
                                                      .getSubBlock ((size_t) startSample, (size_t) numSamples);
    auto upsampled = oversampling.processSamplesUp (block);
    const auto numUpsampled = (int) upsampled.getNumSamples();

    if (! isRamping())
    {
        const auto k = driveFactor (drive, boost);

        for (int c = 0; c < channelCount; ++c)
        {
            auto* samples = upsampled.getChannelPointer ((size_t) c);

            for (int j = 0; j < numUpsampled; ++j)
                samples[j] = VLShaperTanhTable::lookup (k * samples[j]) * output;
        }
    }
    else
    {
        // The ramps move at the base rate: one step per four upsampled samples.
        for (int j = 0; j < numUpsampled; ++j)
        {
            // True at j = 0, 4, 8 and so on, so 128 input samples, 512 after upsampling, make 128
            // ramp steps and a glide lasts as long as at the base rate.
            if (j % oversamplingFactor == 0)
                advanceRamps();

            for (int c = 0; c < channelCount; ++c)
            {
                auto* samples = upsampled.getChannelPointer ((size_t) c);
                samples[j] = VLShaperTanhTable::lookup (rampedK * samples[j]) * rampedOutput;
            }
        }
    }

    // Filters back to the base rate and writes over the input through the same view.
    oversampling.processSamplesDown (block);
}
