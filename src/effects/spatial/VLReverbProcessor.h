#pragma once

#include "effects/framework/VLIdleGate.h"
#include "effects/framework/VLModulatableProcessorBase.h"

#include <juce_dsp/juce_dsp.h>

/** The "reverb" effect: JUCE's reverb followed by a fixed -6 dB, which brings
    the reverb's doubled dry path back to about unity. Room size, damping and
    wet level are held to 0..1, where the reverb stays stable. */
class VLReverbProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr float dryLevel = 1.0f;

    explicit VLReverbProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLReverbProcessor() override;

    const juce::String getName() const override { return "Reverb"; }

    /** Sizes the reverb for a new rate; an unchanged set-up only resets it. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return false; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    float getWetLevel() const noexcept          { return wetLevel; }
    float getRoomSize() const noexcept          { return roomSize; }
    float getDamping() const noexcept           { return damping; }
    const juce::Reverb::Parameters& getReverbParameters() const noexcept { return reverb.getParameters(); }
    const VLIdleGate& getGate() const noexcept  { return gate; }

    /** The reverb's parameter set for these three values. */
    static juce::Reverb::Parameters makeParameters (float roomSize, float damping, float wetLevel) noexcept;

protected:
    void applySettingChanges() override;

private:
    void handToReverb (float newRoomSize, float newDamping, float newWetLevel);

    juce::dsp::Gain<float> outputGain;
    juce::Reverb reverb;
    float wetLevel = 0.0f, roomSize = 0.7f, damping = 0.3f;
    VLIdleGate gate;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    std::atomic<float> settingWetLevel { 0.0f }, settingRoomSize { 0.7f }, settingDamping { 0.3f };
};
