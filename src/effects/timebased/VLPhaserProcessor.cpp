/*
 * Runs audio in place through one JUCE phaser whose parameters come from an effect setting,
 * optionally shifted by modulation. Setting values are clamped into atomics, loaded into base when
 * pending changes are applied, and modulation starts from base for a slice. Both routes end in
 * handToPhaser, which records in applied what the phaser now holds, so later comparisons can skip
 * needless hand-overs. Processing does nothing until a valid prepareToPlay has set the channel
 * count.
 */
#include "effects/timebased/VLPhaserProcessor.h"
#include "effects/framework/VLSafeClamp.h"
#include "foundation/bindings/VLBindingParameterIds.h"

VLPhaserProcessor::VLPhaserProcessor (std::shared_ptr<VLEffectSetting> effectSetting)
{
    setEffectSetting (std::move (effectSetting));
    // Unconditional, because applySettingChanges skips values equal to base: a setting that
    // matches the defaults would otherwise leave the phaser on JUCE's own initial values.
    handToPhaser (base);
}

VLPhaserProcessor::~VLPhaserProcessor() = default;

VLPhaserProcessor::Parameters VLPhaserProcessor::clamped (Parameters p) noexcept
{
    p.rate = vlSafeClamp (p.rate, 0.0f, maxModRate);
    p.depth = vlSafeClamp (p.depth, 0.0f, 1.0f);
    p.centreFrequency = vlSafeClamp (p.centreFrequency, 0.0f, maxCentreFrequency);
    p.feedback = vlSafeClamp (p.feedback, 0.0f, 1.0f);
    p.mix = vlSafeClamp (p.mix, 0.0f, 1.0f);
    return p;
}

void VLPhaserProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // The negated comparison turns away a NaN rate as well as zero and negative ones; the previous
    // preparation then stays in force.
    if (! (newSampleRate > 0.0) || maximumBlockSize <= 0)
        return;

    applyPendingSettingChanges();
    const auto channels = juce::jmax (1, getNumChannels());

    if (newSampleRate == preparedSampleRate && maximumBlockSize == preparedBlockSize && channels == preparedChannels)
    {
        reset();
        return;
    }

    phaser.prepare ({ newSampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) channels });
    preparedSampleRate = newSampleRate;
    preparedBlockSize = maximumBlockSize;
    preparedChannels = channels;

    // The phaser scales its centre frequency by the rate it had when it was given it.
    handToPhaser (applied);
}

void VLPhaserProcessor::reset()
{
    applyPendingSettingChanges();

    if (preparedChannels > 0)
        phaser.reset();
}

void VLPhaserProcessor::updateFromEffectSetting()
{
    if (const auto* s = getWatchedSetting())
    {
        setEnabledFromSetting (s->enabled);
        const auto p = clamped ({ s->modRate, s->modDepth, s->centerFrequency, s->feedback, s->mix });
        settingRate.store (p.rate, std::memory_order_relaxed);
        settingDepth.store (p.depth, std::memory_order_relaxed);
        settingCentre.store (p.centreFrequency, std::memory_order_relaxed);
        settingFeedback.store (p.feedback, std::memory_order_relaxed);
        settingMix.store (p.mix, std::memory_order_relaxed);
    }

    markSettingChanged();
}

void VLPhaserProcessor::applySettingChanges()
{
    const Parameters fromSetting { settingRate.load (std::memory_order_relaxed), settingDepth.load (std::memory_order_relaxed),
                                   settingCentre.load (std::memory_order_relaxed), settingFeedback.load (std::memory_order_relaxed),
                                   settingMix.load (std::memory_order_relaxed) };

    // Compared with base, not applied, so an unchanged setting doesn't pull a modulated phaser
    // back. With a base mix of 0.8 modulated to 0.5, a change that leaves these five values alone
    // keeps 0.5 in the phaser.
    if (fromSetting != base)
    {
        base = fromSetting;
        handToPhaser (base);
    }
}

void VLPhaserProcessor::handToPhaser (const Parameters& p)
{
    phaser.setRate (p.rate);
    phaser.setDepth (p.depth);
    phaser.setCentreFrequency (p.centreFrequency);
    phaser.setFeedback (p.feedback);
    phaser.setMix (p.mix);
    applied = p;
}

bool VLPhaserProcessor::hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                                             int position, const int* tagIds, int tagCount) const
{
    using namespace VLBindingParameter;
    return isAnyParameterTargeted (modulation, { FX_MIX, FX_MOD_DEPTH, FX_MOD_RATE, FX_CENTER_FREQUENCY, FX_FEEDBACK },
                                   levelCode, groupIndex, position, tagIds, tagCount);
}

void VLPhaserProcessor::applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                                         int position, const int* tagIds, int tagCount)
{
    using namespace VLBindingParameter;

    // Folding starts from the base value, not the applied one, so modulation doesn't pile up from
    // slice to slice.
    auto fold = [&] (float baseValue, int parameter)
    {
        return (float) foldParameter (slice, baseValue, parameter, levelCode, groupIndex, position, tagIds, tagCount);
    };

    // Positional initialisation: the order must follow the fields of Parameters. Clamping comes
    // after folding because modulation can push a valid base out of range.
    const auto modulated = clamped ({ fold (base.rate, FX_MOD_RATE), fold (base.depth, FX_MOD_DEPTH),
                                      fold (base.centreFrequency, FX_CENTER_FREQUENCY), fold (base.feedback, FX_FEEDBACK),
                                      fold (base.mix, FX_MIX) });

    // Compared with what the phaser holds, so a result back at its base is handed over too.
    if (modulated != applied)
        handToPhaser (modulated);
}

void VLPhaserProcessor::processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (! isEnabled() || preparedChannels <= 0)
        return;

    // The phaser holds state for the channels it was prepared for, and scratch
    // space for one prepared block: larger ranges go through in pieces.
    const auto channels = juce::jmin (preparedChannels, buffer.getNumChannels());
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels,
                                        (size_t) startSample, (size_t) numSamples);

    // With 512 samples prepared, a range of 1200 goes through as 512, 512 and 176. The step is
    // above zero here, since preparedChannels and preparedBlockSize are set together from checked
    // values.
    for (int done = 0; done < numSamples; done += preparedBlockSize)
    {
        auto piece = block.getSubBlock ((size_t) done, (size_t) juce::jmin (preparedBlockSize, numSamples - done));
        phaser.process (juce::dsp::ProcessContextReplacing<float> (piece));
    }
}
