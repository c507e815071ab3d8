#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

/** The "peak" and "notch" effects on two channels.

    Both are the bilinear transform, prewarped at the centre frequency, of the
    analog peak (s² + s·A/q + 1) / (s² + s/(A·q) + 1), A = √gain, and notch
    (s² + 1) / (s² + s/q + 1): the responses of the cookbook biquads. They run
    as a state-variable filter in double precision rather than as direct-form
    biquads, because modulation may move centre and q every 64 samples, and a
    direct-form biquad whose coefficients jump between extremes can grow
    without bound even though each setting alone is stable.
*/
class VLEQProcessor : public VLModulatableProcessorBase
{
public:
    enum Mode : int
    {
        notch = 0,
        peak = 1
    };

    static constexpr double minQ = 0.01, maxQ = 18.0;
    static constexpr double minGain = 0.0, maxGain = 10.0;
    static constexpr double defaultFrequency = 22040.0;
    static constexpr double defaultQ = 0.7071067811865475;

    explicit VLEQProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLEQProcessor() override;

    const juce::String getName() const override { return "EQ"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** Computes new coefficients unless nothing changed or no rate is known. */
    void setParameters (int newMode, double newSampleRate, double newFrequency, double newQ, double newGain);


    Mode getMode() const noexcept               { return mode; }
    double getFrequency() const noexcept        { return frequency; }
    double getQ() const noexcept                { return q; }
    double getGain() const noexcept             { return gain; }

protected:
    void applySettingChanges() override;

private:
    struct ChannelState
    {
        double s1 = 0.0, s2 = 0.0;
    };

    ChannelState channelStates[2];
    double g = 0.0, k = 1.0, h = 1.0;   // state-variable coefficients
    double bandMix = 0.0;               // output = input + bandMix · band-pass
    bool coefficientsSet = false;
    Mode mode = peak;
    double frequency = defaultFrequency, q = defaultQ, gain = 0.0;
    double sampleRate = 0.0;
    int lastMode = -1;
    double lastSampleRate = 0.0, lastFrequency = 0.0, lastQ = 0.0, lastGain = 0.0;
    float maxFrequency = 22040.0f;

    std::atomic<int> settingMode { peak };
    std::atomic<double> settingFrequency { defaultFrequency };
    std::atomic<double> settingQ { defaultQ };
    std::atomic<double> settingGain { 0.0 };
};
