/*
 * Declares the bit crusher's state in three layers that need to stay apart. The atomics receive
 * clamped setting values, the bases hold the values last applied, and mix and the channel states
 * hold what processing really uses, modulation included. Values move down these layers only
 * through the overridden hooks, so a new parameter needs a place in each.
 */
#pragma once

#include "effects/framework/VLIdleGate.h"
#include "effects/framework/VLModulatableProcessorBase.h"

#include <array>

/** The "bit_crusher" effect: quantises each sample to a bit depth, holds the
    quantised value for a (fractional) number of samples to lower the rate, and
    mixes the result with the dry signal. Sleeps through silence. */
class VLBitCrusherProcessor : public VLModulatableProcessorBase
{
public:
    /* At these limits, 1 bit leaves only -1, 0 and 1 for input within full scale, and 24 bits give
       2^23 steps per unit. */
    static constexpr float minBitDepth = 1.0f, maxBitDepth = 24.0f;
    /* Counted in samples per hold; the minimum of 1 takes a new value on every sample. */
    static constexpr float minReduction = 1.0f, maxReduction = 32.0f;
    static constexpr float neutralMix = 0.00001f;

    explicit VLBitCrusherProcessor (std::shared_ptr<VLEffectSetting> effectSetting);
    ~VLBitCrusherProcessor() override;

    const juce::String getName() const override { return "BitCrusher"; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void reset() override;

    void updateFromEffectSetting() override;
    bool hasNoTail() const override { return true; }
    bool hasActiveModulation (const VLModulationData& modulation, int levelCode, int groupIndex,
                              int position, const int* tagIds, int tagCount) const override;
    void applyModulation (const VLModulationSlice& slice, int levelCode, int groupIndex,
                          int position, const int* tagIds, int tagCount) override;
    void processRange (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    float getMix() const noexcept                   { return mix; }
    /* The index is not checked: only 0 and 1 are valid, here and in getReduction. */
    float getBitDepth (int channel) const noexcept  { return channels[(size_t) channel].bitDepth; }
    float getReduction (int channel) const noexcept { return channels[(size_t) channel].reduction; }

protected:
    void applySettingChanges() override;

private:
    struct ChannelState
    {
        float bitDepth = maxBitDepth;
        float reduction = minReduction;
        /* The last quantised sample, repeated until the next capture. */
        float held = 0.0f;
        /* Samples counted since the last capture, including the fraction left over from it. */
        float counter = 0.0f;
    };

    /* Const because it changes only the state and samples passed in; the mix stays fixed for the
       whole call. */
    void crushChannel (ChannelState& state, float* samples, int numSamples) const noexcept;

    std::array<ChannelState, 2> channels;
    float mix = 1.0f;
    float mixBase = 1.0f, bitDepthBase = maxBitDepth, reductionBase = minReduction;
    VLIdleGate gate;

    std::atomic<float> settingMix { 1.0f };
    std::atomic<float> settingBitDepth { maxBitDepth };
    std::atomic<float> settingReduction { minReduction };
};
