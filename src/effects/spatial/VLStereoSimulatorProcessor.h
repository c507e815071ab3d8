#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

/** The "stereo_simulator" effect: a stereo image made from channel 0 by one
    of three pseudo-stereo methods: Lauridsen (sum and difference with a
    delayed copy), Schroeder (a two-stage cascade of delays) or adt (a
    modulated short delay, as in automatic double tracking). Leaves mono
    buffers and unknown algorithms untouched. */
class VLStereoSimulatorProcessor : public VLModulatableProcessorBase
{
public:
    enum Algorithm : int { lauridsen = 0, schroeder = 1, adt = 2 };

    static constexpr double rampSeconds = 0.05;

    explicit VLStereoSimulatorProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLStereoSimulatorProcessor() override;

    const juce::String getName() const override { return "StereoSimulator"; }

    /** Sizes the history to the block size plus one second (allocating only
        when that length changes) and clears it. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return false; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    int getAlgorithm() const noexcept           { return algorithm; }
    float getWidth() const noexcept             { return width; }
    float getDelayMsBase() const noexcept       { return delayMsBase; }
    float getModRateBase() const noexcept       { return modRateBase; }
    float getModDepthBase() const noexcept      { return modDepthBase; }
    float getDelayMsTarget() const noexcept     { return delayMs.getTargetValue(); }
    int getHistoryLength() const noexcept       { return history.getNumSamples(); }

    /** How far behind the write position adt reads, in samples, for these
        values: inside the history (1 sample short of it at most), a negative
        delay counting as 0. */
    static double adtReadOffset (double lfoPhase, float depth, float ms, double sampleRate, int historyLength) noexcept;

protected:
    void applySettingChanges() override;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void processLauridsen (float* left, float* right, int numSamples) noexcept;
    void processSchroeder (float* left, float* right, int numSamples) noexcept;
    void processAdt (float* left, float* right, int numSamples) noexcept;
    int delaySamples (float ms) const noexcept;
    int wrap (int index) const noexcept;

    int algorithm = adt;
    float delayMsBase = 5.0f, widthBase = 0.5f, modRateBase = 0.5f, modDepthBase = 0.3f;
    float width = 0.5f;
    juce::AudioBuffer<float> history;
    int writeIndex = 0;
    float lfoPhase = 0.0f;
    double sampleRate = 44100.0;
    Ramp delayMs, modRate, modDepth;

    std::atomic<int> settingAlgorithm { adt };
    std::atomic<float> settingDelayMs { 5.0f }, settingWidth { 0.5f }, settingModRate { 0.5f }, settingModDepth { 0.3f };
};
