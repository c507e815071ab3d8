/*
 * Declares an effect that bends audio by a drive and a threshold and carries nothing from one
 * sample to the next. Each parameter exists three times: an atomic for the value from the setting,
 * a base value, and the value in use, which is the one the getters return. Modulation and setting
 * changes enter through separate overrides, so the two can be kept apart.
 */
#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

/** The "wave_folder" effect: drives the signal and folds it back once where it
    passes the threshold. */
class VLWaveFolderProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float minDrive = 1.0f, maxDrive = 100.0f;
    static constexpr float minThreshold = 0.0f, maxThreshold = 1.0f;

    explicit VLWaveFolderProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLWaveFolderProcessor() override;

    const juce::String getName() const override { return "WaveFolder"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    /* The members hold parameters and a rate but no past audio, so there is nothing to clear. */
    void reset() override {}

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** One sample through the fold with the given drive and threshold. */
    static float fold (float x, float driveToUse, float thresholdToUse) noexcept;

    float getDrive() const noexcept     { return drive; }
    float getThreshold() const noexcept { return threshold; }

protected:
    void applySettingChanges() override;

private:
    double sampleRate = 44100.0;
    float driveBase = 1.0f, drive = 1.0f;
    float thresholdBase = 0.25f, threshold = 0.25f;

    /* These start at the same values as the plain members, so a load before the first store
       changes nothing. */
    std::atomic<float> settingDrive { 1.0f };
    std::atomic<float> settingThreshold { 0.25f };
};
