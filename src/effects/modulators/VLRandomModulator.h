#pragma once

#include "effects/modulators/VLModulator.h"
#include "foundation/tables/VLRandomSeeds.h"

/** A "random" node of the "modulators" section: a sample-and-hold source that
    draws a new uniform value in [-1, 1) at every note start ("note_on") or at a
    fixed rate ("periodic"), optionally from a fixed "seed" so a preset plays the
    same sequence every time. Its bindings take values -1..1.

    The node's attributes arrive on the message thread and are kept in atomics; a
    new seed is only requested there and set into the generator by the audio side
    before its next step, so the generator is touched by one thread alone. */
class VLRandomModulator final : public VLModulator
{
public:
    static constexpr juce::int64 defaultSeed = 0x1FB744525277LL;

    enum Mode
    {
        noteOnMode = 0,
        periodicMode = 1
    };

    VLRandomModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& node);

    void setSampleRate (double newSampleRate) override;
    void noteStarted() override;
    void noteReleased() override;
    void retrigger() override;
    float getNextValue() override;
    float getCurrentValue() override;
    void setValueTree (const juce::ValueTree& node) override;
    void skipSamples (int numSamples) override;

    float getSamplesPerPeriod() const noexcept { return samplesPerPeriod.load (std::memory_order_relaxed); }
    bool isSeeded() const noexcept             { return seeded.load (std::memory_order_relaxed); }
    juce::int64 getStoredSeed() const noexcept { return storedSeed.load (std::memory_order_relaxed); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void readAttribute (const juce::Identifier& property);
    void requestSeed (juce::int64 newSeed);
    void updateSamplesPerPeriod();
    void takeOverSeed() noexcept;
    void step() noexcept;
    void drawValue() noexcept;

    // Written by the message thread, taken over by the audio thread.
    std::atomic<juce::int64> storedSeed { defaultSeed };
    std::atomic<bool> seeded { false };
    std::atomic<unsigned int> seedRequests { 0 };
    std::atomic<float> frequency { 10.0f }, amount { 1.0f }, samplesPerPeriod { 4410.0f };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> mode { noteOnMode };

    // Audio side.
    juce::Random generator { VLRandomSeeds::next() }; // until the node gives a seed
    unsigned int seedRequestsTaken = 0;
    float value = 0.0f;
    int stepCounter = 0;
};
