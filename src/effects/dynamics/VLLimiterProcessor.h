#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

#include <juce_dsp/juce_dsp.h>

/** A wrapper of juce::dsp::Limiter: two compressor stages, make-up gain and a
    hard clip to -1..1. The processor's master limiter is one without a
    setting; no effects chain makes one.
*/
class VLLimiterProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float defaultThresholdDecibels = 0.0f;
    static constexpr float defaultReleaseMilliseconds = 100.0f;

    /** A limiter driven by its own threshold and release, without a setting. */
    VLLimiterProcessor (float thresholdDecibels, float releaseMilliseconds);

    /** A limiter that follows an effect setting's "threshold" and "release". */
    explicit VLLimiterProcessor (std::shared_ptr<VLEffectSetting> effectSetting);

    ~VLLimiterProcessor() override;

    const juce::String getName() const override { return "Limiter"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    /** Switches a limiter without a setting off or on (the offline renderer measures the
        engine's own levels without the master limiter). Safe from any thread. */
    void setEnabled (bool shouldBeEnabled) noexcept     { setEnabledFromSetting (shouldBeEnabled); }

    /** Safe from any thread: the limiter takes the values at its next slice. */
    void setThreshold (float thresholdDecibels) noexcept;
    void setRelease (float releaseMilliseconds) noexcept;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

protected:
    void applySettingChanges() override;

private:
    void applyToLimiter (float thresholdDecibels, float releaseMilliseconds);

    juce::dsp::Limiter<float> limiter;
    double sampleRate = 44100.0;
    int blockSize = 0;
    int preparedChannels = 0;

    // Base values, taken over from the atomics on the processing thread.
    float threshold = defaultThresholdDecibels;
    float release = defaultReleaseMilliseconds;
    // What the limiter currently runs with.
    float appliedThreshold = std::numeric_limits<float>::quiet_NaN();
    float appliedRelease = std::numeric_limits<float>::quiet_NaN();

    std::atomic<float> pendingThreshold { defaultThresholdDecibels };
    std::atomic<float> pendingRelease { defaultReleaseMilliseconds };
};
