#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

#include <juce_dsp/juce_dsp.h>

/** The "wave_shaper" effect: drives the signal into a tabulated tanh curve and
    scales the result by the output level. In high quality it shapes at four
    times the sample rate (two 2x half-band IIR stages, integer latency) to keep
    aliasing down. Drive, boost and output level glide over 100 ms. */
class VLWaveShaperProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float minDrive = 0.0f, maxDrive = 1000.0f;
    static constexpr float minOutput = 0.0f, maxOutput = 10.0f;
    static constexpr float minBoost = 0.0f, maxBoost = 1.0f;
    static constexpr int oversamplingFactor = 4;

    explicit VLWaveShaperProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLWaveShaperProcessor() override;

    const juce::String getName() const override { return "WaveShaper"; }

    /** Sizes the oversampling buffers (only when the block grows past what they
        hold, so a repeated prepare allocates nothing), then resets. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** The factor the curve is read with: drive·(1 + 0.25·boost·drive). */
    static float driveFactor (float driveToUse, float boostToUse) noexcept { return driveToUse * (1.0f + 0.25f * boostToUse * driveToUse); }

    /** The high-quality path's delay in samples (a whole number). */
    int getHighQualityLatency() const noexcept;

    float getDrive() const noexcept         { return drive; }
    float getOutputLevel() const noexcept   { return output; }
    float getDriveBoost() const noexcept    { return boost; }
    bool isHighQuality() const noexcept     { return highQuality; }

protected:
    void applySettingChanges() override;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    bool isRamping() const noexcept;
    void advanceRamps() noexcept;
    void setApplied (float& applied, Ramp& ramp, float value) noexcept;
    void shapeAtBaseRate (float* const* channelData, int channelCount, int startSample, int numSamples) noexcept;
    void shapeOversampled (juce::AudioBuffer<float>& buffer, int channelCount, int startSample, int numSamples) noexcept;

    bool highQuality = false;
    double sampleRate = 44100.0;
    int blockSize = 512;
    int numChannelsPrepared = 2;
    int oversamplingCapacity = 0;
    juce::dsp::Oversampling<float> oversampling;

    float driveBase = 1.0f, drive = 1.0f;
    float outputBase = 1.0f, output = 1.0f;
    float boostBase = 0.0f, boost = 0.0f;
    Ramp driveRamp { 1.0f }, outputRamp { 1.0f }, boostRamp { 0.0f };
    // What the ramps held at the last step, read while they run.
    float rampedK = 1.0f, rampedOutput = 1.0f;

    std::atomic<float> settingDrive { 1.0f };
    std::atomic<float> settingOutput { 1.0f };
    std::atomic<float> settingBoost { 0.0f };
    std::atomic<bool> settingHighQuality { false };
};
