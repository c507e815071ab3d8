#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

#include <vector>

/** The two-pole state-variable filter of the "lowpass", "lowpass_4pl",
    "bandpass" and "highpass" effects. Modulated cutoff and resonance glide over
    5 ms, with the coefficients recomputed every sample of a glide.
*/
class VLFilterProcessor : public VLModulatableProcessorBase
{
public:
    enum Mode : int
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2
    };

    static constexpr float minResonance = 0.01f;
    static constexpr float maxResonance = 5.0f;
    static constexpr float defaultResonance = 0.70710677f;

    explicit VLFilterProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLFilterProcessor() override;

    const juce::String getName() const override { return "Filter"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** Sets the base cutoff at once, without a glide (players call this at note
        start, on the processing thread). Clamped to 60 Hz .. rate/2 - 10 Hz. */
    void setCutoff (float hz);

    /** Sets the base resonance (Q) at once; clamped to 0.01..5. */
    void setResonance (float newResonance);

    /** Recomputes the coefficients from the current cutoff and resonance. */
    void updateCoefficients();

    Mode getMode() const noexcept               { return mode; }
    float getCutoff() const noexcept            { return cutoff; }
    float getResonance() const noexcept         { return resonance; }
    float getMaxCutoff() const noexcept         { return maxCutoff; }

protected:
    void applySettingChanges() override;

private:
    static Mode modeForEffectType (int effectType) noexcept;
    float clampCutoff (float hz) const noexcept;
    void prepareChannelStates();

    float g = 0.0f, h = 0.0f, k = 1.4142135f;
    std::vector<float> s1, s2;
    double sampleRate = 44100.0;
    Mode mode = lowPass;
    float cutoffUsed = 1000.0f, resonanceUsed = defaultResonance;
    float cutoffBase = 22000.0f, resonanceBase = defaultResonance;
    float cutoff = 22000.0f, resonance = defaultResonance;
    float maxCutoff = 22040.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cutoffRamp, resonanceRamp;

    std::atomic<int> settingMode { lowPass };
    std::atomic<float> settingCutoff { 22000.0f };
    std::atomic<float> settingResonance { defaultResonance };
};
