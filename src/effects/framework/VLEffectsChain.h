#pragma once

#include "effects/framework/VLModulatableProcessorBase.h"

#include <atomic>
#include <memory>

class VLTempoManager;

/** An ordered row of at most 16 effects built from a list of effect settings.

    One per output bus and one per player. A rebuild keeps a processor whose
    class fits the new setting at the same position, so its running state
    (delay lines, reverb tails) survives; positions with no processor stay as
    null slots, so later effects keep their index for modulation targeting.

    Everything runs under the chain's lock. The audio thread only tries the
    lock: while a rebuild on another thread holds it, that block passes
    through the chain unprocessed instead of waiting for the worker.
*/
class VLEffectsChain
{
public:
    static constexpr int maxEffects = 16;
    static constexpr int groupLevel = 2;
    static constexpr int instrumentLevel = 3;

    explicit VLEffectsChain (VLTempoManager* tempoManager);
    ~VLEffectsChain();

    /** Replaces the processors by those the settings ask for (none: an empty chain). */
    void rebuild (const juce::Array<std::shared_ptr<VLEffectSetting>>& settings = {});

    /** Prepares every processor for two channels. Without force nothing happens
        when rate, block size and channel count are unchanged; a rate or block
        size of 0 or less is ignored. */
    void prepare (double newSampleRate, int newBlockSize, int numChannels, bool force);

    /** Runs every enabled processor over the buffer, in order. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                  const std::shared_ptr<VLModulationData>& modulation);

    void setDisableEffectsWhenNotInUse (bool shouldDisable);
    void reset();
    void clear();

    VLModulatableProcessorBase* getProcessor (int index) const noexcept;
    int getNumSlots() const noexcept                { return processors.size(); }
    int getActiveCount() const noexcept             { return activeCount; }
    bool isPrepared() const noexcept                { return prepared; }

    /** Prepared and holding an effect: a block passed to process would change. Inline,
        so callers with many chains skip the idle ones without a call each. */
    bool hasWork() const noexcept                   { return prepared && activeCount > 0; }
    double getSampleRate() const noexcept           { return sampleRate; }
    int getBlockSize() const noexcept               { return blockSize; }
    bool getDisableEffectsWhenNotInUse() const noexcept { return disableWhenNotInUse; }

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Set by the owner before processing: players give their group's index
        and tags, bus chains leave -1, null and 0. Tags are not owned. */
    int groupIndex = -1;
    const int* tagIds = nullptr;
    int tagCount = 0;

private:
    void recountActive() noexcept;

    VLTempoManager* const tempoManager;
    juce::OwnedArray<VLModulatableProcessorBase> processors;
    // Read by the audio thread before it tries the lock, written under the lock.
    std::atomic<bool> prepared { false };
    std::atomic<int> activeCount { 0 };
    double sampleRate = 0.0;
    int blockSize = 0;
    bool disableWhenNotInUse = false;
    int channelCount = 2;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLEffectsChain)
};
