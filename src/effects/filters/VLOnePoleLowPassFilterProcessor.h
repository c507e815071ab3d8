#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"
#include "effects/filters/VLOnePoleFilter.h"

/** The "lowpass_1pl" effect: a one-pole low-pass per channel (two channels),
    with modulated cutoffs gliding over 5 ms. */
class VLOnePoleLowPassFilterProcessor : public VLModulatableProcessorBase
{
public:
    explicit VLOnePoleLowPassFilterProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLOnePoleLowPassFilterProcessor() override;

    const juce::String getName() const override { return "OnePoleLowPass"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;

    /** The filter states persist across resets. */
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** Sets the base cutoff at once (players call this at note start on the
        processing thread); below 60 Hz gives 60, above the maximum the maximum. */
    void setCutoff (float hz);

    float getCutoff() const noexcept        { return (float) filters[0].cutoff; }
    float getMaxCutoff() const noexcept     { return maxCutoff; }

protected:
    void applySettingChanges() override;

private:
    VLOnePoleFilter filters[2];
    float cutoffBase = 22000.0f;
    float maxCutoff = 22040.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cutoffRamp;

    std::atomic<float> settingCutoff { 22000.0f };
};
