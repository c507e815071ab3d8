/*
 * Declares a phaser processor that holds its parameters in three stages: atomics filled from the
 * effect setting, base as the unmodulated values, and applied as what the phaser was last given.
 * Setting updates write the atomics, and applySettingChanges later carries them into base.
 * Modulation reads base and changes applied, leaving base intact for the next slice.
 */
#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

#include <juce_dsp/juce_dsp.h>

/** The "phaser" effect: JUCE's phaser over every channel. */
class VLPhaserProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float maxModRate = 10.0f;
    static constexpr float maxCentreFrequency = 22000.0f;

    /** The values the phaser is given, in its own terms. */
    struct Parameters
    {
        float rate = 0.2f, depth = 0.2f, centreFrequency = 400.0f, feedback = 0.7f, mix = 0.8f;

        bool operator== (const Parameters& other) const noexcept
        {
            /* Exact float comparison is enough: it detects whether a value changed, not whether
               two results are close. */
            return rate == other.rate && depth == other.depth && centreFrequency == other.centreFrequency
                && feedback == other.feedback && mix == other.mix;
        }

        bool operator!= (const Parameters& other) const noexcept { return ! operator== (other); }
    };

    explicit VLPhaserProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLPhaserProcessor() override;

    const juce::String getName() const override { return "Phaser"; }

    /** Prepares the phaser for numChannels; an unchanged set-up only resets it. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    const Parameters& getBaseParameters() const noexcept    { return base; }
    const Parameters& getAppliedParameters() const noexcept { return applied; }

protected:
    void applySettingChanges() override;

private:
    /* Shared by setting values and modulated results, so both obey the same limits. */
    static Parameters clamped (Parameters parameters) noexcept;
    void handToPhaser (const Parameters& parameters);

    juce::dsp::Phaser<float> phaser;
    /* The two differ while modulation is moving a parameter, and match again once base itself is
       handed over. */
    Parameters base, applied;
    /* Zero until the first valid prepareToPlay; processRange and reset test preparedChannels for
       that. A repeated call with the same three values only resets. */
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0, preparedChannels = 0;

    /* The initial values repeat those of Parameters, so applying them before a setting has been
       read finds no difference from base. */
    std::atomic<float> settingRate { 0.2f }, settingDepth { 0.2f }, settingCentre { 400.0f },
                       settingFeedback { 0.7f }, settingMix { 0.8f };
};
