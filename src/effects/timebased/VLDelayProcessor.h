#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"
#include "signal/modulation/VLTempoManager.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The "delay" effect: a stereo feedback delay with per-channel times around a
    common time (left and right set apart by the stereo offset), a tanh-saturated
    feedback path and, in musical time, a tempo division that follows the tempo
    manager. Channel times glide to new values over 200 ms. */
class VLDelayProcessor : public VLModulatableProcessorBase,
                         public VLTempoManager::Listener
{
public:
    static constexpr float maxDelaySeconds = 10.0f;
    static constexpr float minDelaySeconds = 0.001f;
    static constexpr float maxModulatedStereoOffset = 5.0f;
    static constexpr double rampSeconds = 0.2;

    /** The tempo manager may be null (120 BPM then); it must outlive the delay. */
    VLDelayProcessor (VLTempoManager* tempoManager, std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLDelayProcessor() override;

    const juce::String getName() const override { return "Delay"; }

    /** Builds the ten-second line for a new rate or block size; unchanged ones
        only clear it, without allocating. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return false; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    /** Any thread: the new tempo takes effect on the processing thread at the next slice. */
    void tempoChanged (float newBpm, float samplesPerBeat) override;

    float getLeftSeconds() const noexcept       { return leftSeconds; }
    float getRightSeconds() const noexcept      { return rightSeconds; }
    float getDelayTime() const noexcept         { return delayTime; }
    float getWet() const noexcept               { return wet; }
    float getFeedback() const noexcept          { return feedback; }
    float getStereoOffset() const noexcept      { return stereoOffset; }
    float getBpm() const noexcept               { return bpm; }
    bool isMusicalTime() const noexcept         { return musicalTime != 0; }

    /** The delay of a channel, in samples, that the next sample will use. */
    float getChannelDelaySamples (int channel) const noexcept { return channelDelay[(size_t) channel].getCurrentValue(); }
    float getChannelTargetSamples (int channel) const noexcept { return channelDelay[(size_t) channel].getTargetValue(); }

protected:
    void applySettingChanges() override;

private:
    float baseDelaySeconds() const noexcept;
    void applyDelayTime (float seconds);
    void recomputeChannelTimes();

    VLTempoManager* const tempoManager;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> channelDelay;

    float leftSeconds = 0.51f, rightSeconds = 0.49f;
    float wet = 0.5f, delayTime = 0.5f, stereoOffset = -0.02f, feedback = 0.5f;
    float sampleRate = 44100.0f;
    int preparedBlockSize = 0;
    int musicalTime = 0;
    float wetBase = 0.5f, delayTimeBase = 0.5f, stereoOffsetBase = -0.02f, feedbackBase = 0.5f;
    float bpm = VLTempoManager::defaultBpm;

    std::atomic<float> settingWet { 0.5f }, settingDelayTime { 0.5f }, settingStereoOffset { -0.02f },
                       settingFeedback { 0.5f }, pendingBpm { VLTempoManager::defaultBpm };
    std::atomic<int> settingMusicalTime { 0 };
};
