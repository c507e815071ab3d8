/*
 * Runs a two-pole state-variable filter over each channel in place and picks its low-, band- or
 * high-pass output by mode. Setting changes are parked in atomics by updateFromEffectSetting and
 * taken over by applySettingChanges, which jumps to the new values. Modulation instead gives two
 * ramps new targets, and processRange follows those sample by sample. The coefficients have to
 * match cutoff, resonance and sampleRate, so code that changes one of these goes on to call
 * updateCoefficients.
 */
#include "effects/filters/VLFilterProcessor.h"
#include "effects/filters/VLFilterLimits.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

VLFilterProcessor::VLFilterProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    // Ramps, states and coefficients are first brought in line with the member defaults at 44.1
    // kHz, so they agree with each other before a setting is taken.
    cutoffRamp.setCurrentAndTargetValue (cutoff);
    resonanceRamp.setCurrentAndTargetValue (resonance);
    prepareChannelStates();
    updateCoefficients();
    setEffectSetting (std::move (effectSetting));
}

VLFilterProcessor::~VLFilterProcessor() = default;

VLFilterProcessor::Mode VLFilterProcessor::modeForEffectType (int effectType) noexcept
{
    switch (effectType)
    {
        case VLEffectSetting::EffectType::bandpass: return bandPass;
        case VLEffectSetting::EffectType::highpass: return highPass;
        // The plain low-pass lands here together with every type not named above.
        default:                        return lowPass;
    }
}

float VLFilterProcessor::clampCutoff (float hz) const noexcept
{
    return vlSafeClamp (hz, VLFilterLimits::minCutoff, maxCutoff);
}

void VLFilterProcessor::prepareChannelStates()
{
    // Sizes the states and clears them in one go, so preparing again drops the filter's memory of
    // earlier samples.
    const auto channels = (size_t) getNumChannels();
    s1.assign (channels, 0.0f);
    s2.assign (channels, 0.0f);
}

void VLFilterProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    sampleRate = newSampleRate;
    prepareChannelStates();
    // Gives 22040 Hz at 44.1 kHz and 23990 Hz at 48 kHz. It has to be known before the pending
    // settings are applied, because setCutoff clamps against it.
    maxCutoff = VLFilterLimits::maxCutoffFor (sampleRate);

    // The setting's cutoff was clamped against the old rate's limit: take it
    // again, so a new rate neither caps it at 22 kHz nor leaves it above Nyquist.
    if (getWatchedSetting() != nullptr)
        markSettingChanged();

    applyPendingSettingChanges();

    // Without a setting to take again, the old values are still in place: a 22000 Hz cutoff has to
    // come down to 3990 Hz when the rate drops to 8 kHz.
    cutoff = clampCutoff (cutoff);
    resonance = vlSafeClamp (resonance, minResonance, maxResonance);
    cutoffBase = clampCutoff (cutoffBase);

    // 5 ms is 220 samples at 44.1 kHz. Until this reset the ramps have no length, and a new target
    // would be reached at once.
    const auto rampSamples = (int) std::floor (sampleRate * VLFilterLimits::rampSeconds);
    cutoffRamp.reset (rampSamples);
    resonanceRamp.reset (rampSamples);
    cutoffRamp.setCurrentAndTargetValue (cutoff);
    resonanceRamp.setCurrentAndTargetValue (resonance);
    updateCoefficients();
}

void VLFilterProcessor::reset()
{
    applyPendingSettingChanges();
    std::fill (s1.begin(), s1.end(), 0.0f);
    std::fill (s2.begin(), s2.end(), 0.0f);
    // A glide under way stops at the value it has reached. The coefficients were computed for that
    // value, so they need no update.
    cutoffRamp.setCurrentAndTargetValue (cutoff);
    resonanceRamp.setCurrentAndTargetValue (resonance);
}

void VLFilterProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        // Stored unclamped, since the cutoff limit depends on the rate; the clamping happens in
        // setCutoff and setResonance.
        settingMode.store (modeForEffectType (s->type), std::memory_order_relaxed);
        settingCutoff.store (s->frequency, std::memory_order_relaxed);
        settingResonance.store (s->resonance, std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLFilterProcessor::applySettingChanges()
{
    const auto newMode = (Mode) settingMode.load (std::memory_order_relaxed);

    if (newMode != mode)
    {
        // The states are kept across a mode change, as all three outputs are computed from the
        // same two values.
        mode = newMode;
        updateCoefficients();
    }

    setCutoff (settingCutoff.load (std::memory_order_relaxed));
    setResonance (settingResonance.load (std::memory_order_relaxed));
}

void VLFilterProcessor::setCutoff (float hz)
{
    // The base is what modulation starts from, while cutoff is the value in use. Setting both and
    // the ramp together ends any glide.
    cutoffBase = clampCutoff (hz);
    cutoff = cutoffBase;
    cutoffRamp.setCurrentAndTargetValue (cutoffBase);
    updateCoefficients();
}

void VLFilterProcessor::setResonance (float newResonance)
{
    resonanceBase = vlSafeClamp (newResonance, minResonance, maxResonance);
    resonance = resonanceBase;
    resonanceRamp.setCurrentAndTargetValue (resonanceBase);
    updateCoefficients();
}

void VLFilterProcessor::updateCoefficients()
{
    cutoffUsed = cutoff;
    resonanceUsed = resonance;
    // The tangent grows without limit towards half the rate, which is why cutoffs are clamped
    // below it. For 11025 Hz at 44.1 kHz g is tan(pi/4) = 1; with a resonance of 0.7071 k is
    // 1.4142 and h is 1 / 3.4142 = 0.2929.
    g = std::tan (juce::MathConstants<float>::pi * cutoffUsed / (float) sampleRate);
    k = 1.0f / resonanceUsed;
    h = 1.0f / (1.0f + k * g + g * g);
}

bool VLFilterProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount) const
{
    return isAnyParameterTargeted (modulation,
                                   { VLBindingParameter::FX_FILTER_FREQUENCY, VLBindingParameter::FX_FILTER_RESONANCE },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLFilterProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                         int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    if (! sliceTargets (slice, FX_FILTER_FREQUENCY, levelCode, groupIndex, position, tagIds, tagCount)
         && ! sliceTargets (slice, FX_FILTER_RESONANCE, levelCode, groupIndex, position, tagIds, tagCount))
        return;

    // Folding starts from the base and not from the gliding value, so successive slices do not
    // pile up on one another.
    const auto newCutoff = clampCutoff ((float) foldParameter (slice, cutoffBase, FX_FILTER_FREQUENCY,
                                                               levelCode, groupIndex, position, tagIds, tagCount));
    const auto newResonance = vlSafeClamp ((float) foldParameter (slice, resonanceBase, FX_FILTER_RESONANCE,
                                                                  levelCode, groupIndex, position, tagIds, tagCount),
                                           minResonance, maxResonance);

    // A new target starts a glide from wherever the ramp stands; cutoff itself changes only in
    // processRange.
    if (newCutoff != cutoffRamp.getTargetValue())
        cutoffRamp.setTargetValue (newCutoff);

    if (newResonance != resonanceRamp.getTargetValue())
        resonanceRamp.setTargetValue (newResonance);
}

void VLFilterProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled())
        return;

    // The state count was fixed when the filter was last prepared, so a channel count raised since
    // then must not index past it.
    const auto channels = juce::jmin (getNumChannelsToProcess (buffer), (int) s1.size());
    auto* const* channelData = buffer.getArrayOfWritePointers();

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        // The ramps advance once per sample, outside the channel loop, so that all channels share
        // the same coefficients.
        const auto nextCutoff = cutoffRamp.getNextValue();
        const auto nextResonance = resonanceRamp.getNextValue();

        if (nextCutoff != cutoff || nextResonance != resonance)
        {
            cutoff = nextCutoff;
            resonance = nextResonance;
            updateCoefficients();
        }

        for (int channel = 0; channel < channels; ++channel)
        {
            auto& state1 = s1[(size_t) channel];
            auto& state2 = s2[(size_t) channel];
            const auto x = channelData[channel][i];

            // Multiplying by h solves the feedback loop within the sample, so no unit delay is
            // needed in it. With g = 1, k = 1.4142, h = 0.2929, empty states and x = 1, hp, bp and
            // lp all come to 0.2929 and both states to 0.5858. The order matters: bp needs the old
            // state1 and lp the old state2.
            const auto hp = (x - (g + k) * state1 - state2) * h;
            const auto bp = g * hp + state1;
            state1 = bp + g * hp;
            const auto lp = g * bp + state2;
            state2 = lp + g * bp;

            channelData[channel][i] = mode == lowPass ? lp : (mode == bandPass ? bp : hp);
        }
    }

    // A NaN or infinity in the input would otherwise stay in the states for good.
    for (int channel = 0; channel < channels; ++channel)
        if (! std::isfinite (s1[(size_t) channel] + s2[(size_t) channel]))
            s1[(size_t) channel] = s2[(size_t) channel] = 0.0f;
}
