/*
 * Adds a feedback echo to up to two channels, with a delay given in seconds or as a tempo
 * division. Setting and tempo changes are parked in atomics, and applySettingChanges turns them
 * into base values. Those bases, or the results modulation folds from them, become one delay time
 * and one stereo offset. recomputeChannelTimes makes a separate ramped delay in samples for each
 * channel out of the two, and processRange reads the delay line at those ramps.
 */
#include "effects/timebased/VLDelayProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/tables/VLTempoDivisions.h"

#include <cmath>

namespace
{
constexpr float silent = 0.00001f;

// Rounds up and adds one, so a channel delay rounded to whole samples still fits: 1 s at 44100 Hz
// gives 44101.
int capacityFor (float seconds, float sampleRate)
{
    return (int) std::ceil (seconds * sampleRate) + 1;
}

// A division index from the setting's number, held inside the table's range
// before the conversion, so that no value is out of an int's range.
int divisionIndexOf (float value) noexcept
{
    // The limits are one step outside the table at either end, so -1 and the table size can both
    // come out. Fractions are dropped: 2.7 gives 2.
    return (int) vlSafeClamp (value, -1.0f, (float) getTempoDivisionNames().size());
}
} // namespace

VLDelayProcessor::VLDelayProcessor (VLTempoManager* tempoManagerToUse, std::shared_ptr<VLEffectSetting> effectSetting)
    : tempoManager (tempoManagerToUse),
      delayLine (capacityFor (maxDelaySeconds, 44100.0f))
{
    delayLine.prepare ({ sampleRate, 512, 2 });
    recomputeChannelTimes();

    if (tempoManager != nullptr)
    {
        // The current and pending tempo start equal, so the first settings pass does not take the
        // tempo for a change.
        bpm = tempoManager->getBpm();
        pendingBpm.store (bpm, std::memory_order_relaxed);
        tempoManager->addListener (this);
    }

    setEffectSetting (std::move (effectSetting));
}

VLDelayProcessor::~VLDelayProcessor()
{
    // Without this the manager would go on calling a destroyed listener.
    if (tempoManager != nullptr)
        tempoManager->removeListener (this);
}

void VLDelayProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (! (newSampleRate > 0.0) || maximumBlockSize <= 0)
        return;

    applyPendingSettingChanges();

    if ((float) newSampleRate == sampleRate && maximumBlockSize == preparedBlockSize)
    {
        reset();
        return;
    }

    sampleRate = (float) newSampleRate;
    preparedBlockSize = maximumBlockSize;
    // The capacity follows the sample rate, because the same longest delay in seconds needs more
    // samples at a higher rate.
    delayLine.setMaximumDelayInSamples (capacityFor (maxDelaySeconds, sampleRate));
    delayLine.prepare ({ newSampleRate, (juce::uint32) maximumBlockSize, 2 });

    for (auto& ramp : channelDelay)
        ramp.reset ((int) std::floor (newSampleRate * rampSeconds));

    // Ramp targets are in samples and must be worked out again for the new rate: 0.5 s is 22050 at
    // 44100 Hz but 24000 at 48000 Hz. The loop below jumps to them, as a glide from the old count
    // would bend the pitch.
    recomputeChannelTimes();

    for (auto& ramp : channelDelay)
        ramp.setCurrentAndTargetValue (ramp.getTargetValue());
}

void VLDelayProcessor::reset()
{
    applyPendingSettingChanges();
    delayLine.reset();

    // With the line emptied there is no echo to glide, so the ramps finish at once.
    for (auto& ramp : channelDelay)
        ramp.setCurrentAndTargetValue (ramp.getTargetValue());
}

void VLDelayProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingWet.store (vlSafeClamp (s->wetLevel, 0.0f, 1.0f), std::memory_order_relaxed);
        // Format 1 selects tempo divisions; any other number means seconds.
        settingMusicalTime.store (s->delayTimeFormat == 1 ? 1 : 0, std::memory_order_relaxed);
        // Stored without limits because its meaning depends on the format: it may be a division
        // index instead of a time.
        settingDelayTime.store (s->delayTime, std::memory_order_relaxed);
        settingStereoOffset.store (s->stereoOffset, std::memory_order_relaxed);
        settingFeedback.store (vlSafeClamp (s->feedback, 0.0f, 1.0f), std::memory_order_relaxed);
    }

    markSettingChanged();
}

// Only parks the tempo. The delay itself changes when applySettingChanges next runs.
void VLDelayProcessor::tempoChanged (float newBpm, float)
{
    pendingBpm.store (newBpm, std::memory_order_relaxed);
    markSettingChanged();
}

void VLDelayProcessor::applySettingChanges()
{
    wetBase = wet = settingWet.load (std::memory_order_relaxed);
    feedbackBase = feedback = settingFeedback.load (std::memory_order_relaxed);

    // Format, time and tempo are all read before anything is computed, since baseDelaySeconds
    // depends on the three together. If none has changed, a modulated delay time stays as it is.
    auto timeChanged = false;

    if (const auto format = settingMusicalTime.load (std::memory_order_relaxed); format != musicalTime)
    {
        musicalTime = format;
        timeChanged = true;
    }

    if (const auto time = settingDelayTime.load (std::memory_order_relaxed); time != delayTimeBase)
    {
        delayTimeBase = time;
        timeChanged = true;
    }

    if (const auto newBpm = pendingBpm.load (std::memory_order_relaxed); newBpm != bpm)
    {
        bpm = newBpm;
        timeChanged = true;
    }

    if (timeChanged)
        applyDelayTime (baseDelaySeconds());

    if (const auto offset = settingStereoOffset.load (std::memory_order_relaxed); offset != stereoOffsetBase)
    {
        stereoOffsetBase = offset;

        // The offset in use may already equal the new base through modulation, and then the ramps
        // need no new targets.
        if (offset != stereoOffset)
        {
            stereoOffset = offset;
            recomputeChannelTimes();
        }
    }
}

float VLDelayProcessor::baseDelaySeconds() const noexcept
{
    // A tempo change in seconds mode gives the same result as before, so applyDelayTime has
    // nothing to do.
    return musicalTime != 0 ? tempoDivisionToSeconds (divisionIndexOf (delayTimeBase), bpm) : delayTimeBase;
}

void VLDelayProcessor::applyDelayTime (float seconds)
{
    if (seconds != delayTime)
    {
        delayTime = seconds;
        recomputeChannelTimes();
    }
}

void VLDelayProcessor::recomputeChannelTimes()
{
    // The offset is split evenly: 0.5 s with an offset of 0.1 gives 0.45 and 0.55, or 21600 and
    // 26400 samples at 48000 Hz. Each side is limited on its own, so close to a limit the spread
    // narrows.
    leftSeconds = vlSafeClamp (delayTime - stereoOffset / 2.0f, minDelaySeconds, maxDelaySeconds);
    rightSeconds = vlSafeClamp (delayTime + stereoOffset / 2.0f, minDelaySeconds, maxDelaySeconds);

    // Before the first prepare the ramps have no length and jump.
    channelDelay[0].setTargetValue ((float) std::round (leftSeconds * sampleRate));
    channelDelay[1].setTargetValue ((float) std::round (rightSeconds * sampleRate));
}

bool VLDelayProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                            int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    // Keep in step with the parameters folded in applyModulation, or modulation of a missing one
    // would go unnoticed here.
    return isAnyParameterTargeted (modulation, { FX_WET_LEVEL, FX_DELAY_TIME, FX_STEREO_OFFSET, FX_FEEDBACK },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLDelayProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                        int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    auto fold = [&] (float base, int parameter)
    {
        return (float) foldParameter (slice, base, parameter, levelCode, groupIndex, position, tagIds, tagCount);
    };

    // A result back at its base restores what the setting gives (in musical
    // time the tempo division), so a modulator at rest leaves nothing stale.
    wet = vlSafeClamp (fold (wetBase, FX_WET_LEVEL), 0.0f, 1.0f);
    feedback = vlSafeClamp (fold (feedbackBase, FX_FEEDBACK), 0.0f, 1.0f);

    const auto time = fold (delayTimeBase, FX_DELAY_TIME);
    // Equality with the base stands for no modulation. The base may be a division index, which has
    // to go through the tempo table and must not be limited as if it were seconds.
    applyDelayTime (time == delayTimeBase ? baseDelaySeconds() : vlSafeClamp (time, minDelaySeconds, maxDelaySeconds));

    const auto offset = fold (stereoOffsetBase, FX_STEREO_OFFSET);
    // Only a modulated offset is limited here; the setting's own offset passes as it is.
    const auto newOffset = offset == stereoOffsetBase ? stereoOffsetBase : vlSafeClamp (offset, 0.0f, maxModulatedStereoOffset);

    if (newOffset != stereoOffset)
    {
        stereoOffset = newOffset;
        recomputeChannelTimes();
    }
}

void VLDelayProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Tests the base wet level, so modulation of the wet level does not affect the skip. While
    // skipped, the delay line and the ramps stand still.
    if (! isEnabled() || (isDisabledWhenNotInUse() && wetBase < silent))
        return;

    const auto channels = juce::jmin ((int) channelDelay.size(), buffer.getNumChannels());

    for (int channel = 0; channel < channels; ++channel)
    {
        auto& ramp = channelDelay[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            // Read before the push, because the echo is part of what is written back.
            const auto echo = delayLine.popSample (channel, ramp.getNextValue());
            // tanh keeps what enters the line within -1..1, so even a feedback of 1 cannot grow
            // without end: echo 0.9 plus input 0.5 is stored as about 0.885.
            delayLine.pushSample (channel, std::tanh (echo * feedback + x));
            // The dry signal stays at full level, and wet scales only the echo that is heard, not
            // the one fed back.
            samples[i] = x + echo * wet;
        }
    }
}
