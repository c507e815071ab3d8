/*
 * Filters up to two channels in place with a peak or a notch, using a state-variable filter with
 * two states per channel. Setting values travel through atomics to clamped base values. The
 * function setParameters turns these, or modulated copies of them, into coefficients and skips the
 * work when nothing changed. The audio loop then adds a share of the band-pass output to the
 * input.
 */
#include "effects/filters/VLEQProcessor.h"
#include "effects/filters/VLFilterLimits.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <cmath>

namespace
{
// The peak divides by the square root of the gain: a factor of 0 (the default
// when "gain" is absent) would give NaN. 1e-15 is a very deep, narrow cut.
constexpr double minPeakGainFactor = 1.0e-15;
} // namespace

VLEQProcessor::VLEQProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
}

VLEQProcessor::~VLEQProcessor() = default;

void VLEQProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate <= 0.0 || maximumBlockSize <= 0)
        return;

    for (auto& state : channelStates)
        state = {};

    // The new limit has to be in place before settings are taken over, since applySettingChanges
    // clamps the frequency with it.
    maxFrequency = VLFilterLimits::maxCutoffFor (newSampleRate);
    sampleRate = newSampleRate;

    // Take the setting's frequency again against the new rate's limit, so it never stays above Nyquist.
    if (getWatchedSetting() != nullptr)
        markSettingChanged();

    applyPendingSettingChanges();
    // Covers an equalizer without a setting, whose frequency may have been valid only at the
    // former rate.
    frequency = vlSafeClamp (frequency, (double) VLFilterLimits::minCutoff, (double) maxFrequency);
    // Returns early when the takeover above has already computed these same values.
    setParameters (mode, sampleRate, frequency, q, gain);
}

void VLEQProcessor::reset()
{
    applyPendingSettingChanges();

    for (auto& state : channelStates)
        state = {};
}

void VLEQProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        settingMode.store (s->notch ? notch : peak, std::memory_order_relaxed);
        // A value of -1 counts as unset and selects the default. Clamping waits until the
        // takeover, because the frequency limit depends on the rate.
        settingFrequency.store (s->frequency == -1.0f ? defaultFrequency : (double) s->frequency, std::memory_order_relaxed);
        settingQ.store (s->q == -1.0f ? defaultQ : (double) s->q, std::memory_order_relaxed);
        settingGain.store (s->gain == -1.0f ? 0.0 : (double) s->gain, std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLEQProcessor::applySettingChanges()
{
    mode = (Mode) settingMode.load (std::memory_order_relaxed);
    frequency = vlSafeClamp (settingFrequency.load (std::memory_order_relaxed),
                             (double) VLFilterLimits::minCutoff, (double) maxFrequency);
    q = vlSafeClamp (settingQ.load (std::memory_order_relaxed), minQ, maxQ);
    gain = vlSafeClamp (settingGain.load (std::memory_order_relaxed), minGain, maxGain);
    setParameters (mode, sampleRate, frequency, q, gain);
}

void VLEQProcessor::setParameters (int newMode, double newSampleRate, double newFrequency, double newQ, double newGain)
{
    if (newSampleRate <= 0.0)
        return;

    // Modulation can call this for each slice, so equal values must not cost another tangent and
    // square root.
    if (newMode == lastMode && newSampleRate == lastSampleRate && newFrequency == lastFrequency
         && newQ == lastQ && newGain == lastGain)
        return;

    lastMode = newMode;
    lastSampleRate = newSampleRate;
    lastFrequency = newFrequency;
    lastQ = newQ;
    lastGain = newGain;

    // An unknown mode keeps the previous coefficients.
    if (newMode != peak && newMode != notch)
        return;

    // The tangent makes up for the frequency warping of the digital integrators: 12000 Hz at 48000
    // Hz gives tan(pi / 4) = 1. It grows without bound towards Nyquist, so the frequency has to
    // stay below that.
    g = std::tan (juce::MathConstants<double>::pi * newFrequency / newSampleRate);

    if (newMode == peak)
    {
        // The gain is a linear factor at the centre frequency. Gain 4 with Q 1 gives a = 2, k =
        // 0.5 and bandMix = 1.5; the band-pass there is x / k = 2x, so the output is x + 3x = 4x.
        // Gain 1 gives a bandMix of 0 and leaves the signal unchanged.
        const auto a = std::sqrt (juce::jmax (minPeakGainFactor, newGain));
        k = 1.0 / (newQ * a);
        bandMix = k * (a * a - 1.0);
    }
    else
    {
        k = 1.0 / newQ;
        // At the centre the band-pass equals x / k, so a share of -k cancels the input completely.
        bandMix = -k;
    }

    // Solves the feedback within one sample, so the high-pass can be computed directly from the
    // input and the old states. With g = 1 and k = 1 it is 1/3.
    h = 1.0 / (1.0 + g * (g + k));
    // From here on processRange may run; before that it leaves the audio alone.
    coefficientsSet = true;
}

bool VLEQProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                         int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    return isAnyParameterTargeted (modulation, { FX_FILTER_FREQUENCY, FX_FILTER_Q, FX_FILTER_GAIN },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLEQProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                     int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    const auto fold = [&] (double base, int parameterId)
    {
        return foldParameter (slice, base, parameterId, levelCode, groupIndex, position, tagIds, tagCount);
    };

    // Modulated values pass the same clamps as the setting's and go straight into the
    // coefficients, so the base values survive for the next slice.
    setParameters (mode, sampleRate,
                   vlSafeClamp (fold (frequency, FX_FILTER_FREQUENCY), (double) VLFilterLimits::minCutoff, (double) maxFrequency),
                   vlSafeClamp (fold (q, FX_FILTER_Q), minQ, maxQ),
                   vlSafeClamp (fold (gain, FX_FILTER_GAIN), minGain, maxGain));
}

void VLEQProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled() || ! coefficientsSet || buffer.getNumChannels() < 1)
        return;

    // After the loop a state is zeroed by a negated comparison, which also holds for NaN, where a
    // plain less-than would not. This runs once per range, not per sample.
    const auto process = [this, numSamples] (ChannelState& state, float* samples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = (double) samples[i];
            // Needs both states from the previous sample, so it must come before either is
            // updated.
            const auto hp = (x - (g + k) * state.s1 - state.s2) * h;
            const auto bp = g * hp + state.s1;
            // Each state is renewed only after its old value has gone into the output beside it;
            // the other order would count the new input twice.
            state.s1 = bp + g * hp;
            const auto lp = g * bp + state.s2;
            state.s2 = lp + g * bp;
            samples[i] = (float) (x + bandMix * bp);
        }

        // Decaying states would end as slow denormals; a NaN from the input would stay for good.
        for (auto* value : { &state.s1, &state.s2 })
            if (! (std::abs (*value) >= 1.0e-15))
                *value = 0.0;
    };

    process (channelStates[0], buffer.getWritePointer (0, startSample));

    // Each channel has its own states, and the second runs only if both the processor and the
    // buffer have one.
    if (getNumChannels() >= 2 && buffer.getNumChannels() >= 2)
        process (channelStates[1], buffer.getWritePointer (1, startSample));
}
