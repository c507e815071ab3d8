#pragma once

#include "effects/framework/VLIdleGate.h"
#include "effects/framework/VLModulatableProcessorBase.h"
#include "effects/timebased/VLStkChorus.h"

#include <array>

/** The "chorus" effect: one STK chorus per channel, channel k taking output k
    of chorus k (the first or the second modulated delay line). */
class VLChorusProcessor : public VLModulatableProcessorBase
{
public:
    static constexpr double baseDelaySeconds = 0.02;
    static constexpr float maxModRate = 10.0f;

    explicit VLChorusProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLChorusProcessor() override;

    const juce::String getName() const override { return "Chorus"; }

    /** Rebuilds the choruses only for a new rate; the same rate keeps their delay lines. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return false; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    double getBuiltSampleRate() const noexcept          { return builtSampleRate; }
    float getMix() const noexcept                       { return mix; }
    float getModDepth() const noexcept                  { return modDepth; }
    float getModRate() const noexcept                   { return modRate; }
    const VLStkChorus* getChorus (int channel) const noexcept { return choruses[(size_t) channel].get(); }
    const VLIdleGate& getGate() const noexcept          { return gate; }

protected:
    void applySettingChanges() override;

private:
    void build (double sampleRate);
    void handToChoruses (float newMix, float newDepth, float newRate);

    std::array<VLStkGuard::Ptr<VLStkChorus>, 2> choruses;
    double builtSampleRate = 44100.0;
    float mix = 0.5f, modDepth = 0.2f, modRate = 0.2f;                 // base values
    float appliedMix = 0.5f, appliedDepth = 0.2f, appliedRate = 0.2f;  // what the choruses hold
    VLIdleGate gate;

    std::atomic<float> settingMix { 0.5f }, settingDepth { 0.2f }, settingRate { 0.2f };
};
