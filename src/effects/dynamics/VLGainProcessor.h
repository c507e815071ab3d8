/*
 * Declares a volume effect made of a base level, an atomic that brings in new levels and a ramp
 * that the audio is multiplied by.
 */
#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

/** The "gain" effect: a volume change smoothed over 20 ms. */
class VLGainProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float minLevel = 0.0f;
    /* A linear factor, about +18 dB. */
    static constexpr float maxLevel = 8.0f;

    explicit VLGainProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLGainProcessor() override;

    const juce::String getName() const override { return "Gain"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** The base level; -1 until a setting has been read. */
    float getLevel() const noexcept { return level; }

protected:
    void applySettingChanges() override;

private:
    /* Starts at unity, so audio passes unchanged until a level is applied. */
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain { 1.0f };
    double sampleRate = 44100.0;
    /* The start value lies outside minLevel to maxLevel, so it cannot be mistaken for a level of
       0, which is silence. */
    float level = -1.0f;

    /* Starts at the same negative marker, which applySettingChanges ignores until a real level has
       been stored. */
    std::atomic<float> settingLevel { -1.0f };
};
