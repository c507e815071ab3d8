/*
 * Declares a two-channel pitch-shift processor that separates setting values, unmodulated bases
 * and the current values used for audio. Setting updates write the atomics, applySettingChanges
 * copies them to base and current, and modulation then recomputes the current pair from the bases.
 */
#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"
#include "effects/timebased/VLPitchShifter.h"

#include <array>
#include <memory>

/** The "pitch_shift" effect: a delay-line pitch shifter per channel over
    ±24 semitones, with a dry/wet mix. */
class VLStkPitchShiftProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float maxSemitones = 24.0f;

    explicit VLStkPitchShiftProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLStkPitchShiftProcessor() override;

    const juce::String getName() const override { return "PitchShift"; }

    /** Declares the play configuration and clears the shifters; a rate of 0 or
        less or a block size below 1 is ignored. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    float getSemitones() const noexcept             { return semitones; }
    float getMix() const noexcept                   { return mix; }
    int getNumOutputChannels() const noexcept       { return numOutputs; }
    /* The index must be 0 or 1, as the array access is unchecked; the shifter stays owned by the
       processor. */
    const VLPitchShifter* getShifter (int index) const noexcept { return shifters[(size_t) index].get(); }

protected:
    void applySettingChanges() override;

private:
    std::array<std::unique_ptr<VLPitchShifter>, 2> shifters;
    float semitonesBase = 0.0f, mixBase = 0.0f;
    float semitones = 0.0f, mix = 0.0f;
    /* Lies outside the ±24 range, so the first processed range is sure to set the shifters' rate,
       even at 0 semitones. */
    float lastSemitones = -999.0f;
    int numOutputs = 2;
    /* Zero matches no accepted rate, so the first valid prepareToPlay does the full set-up. */
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    std::atomic<float> settingSemitones { 0.0f }, settingMix { 0.0f };
};
