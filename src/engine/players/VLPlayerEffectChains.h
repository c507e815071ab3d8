#pragma once

#include "effects/framework/VLEffectsChain.h"
#include "signal/realtime/VLRealtimeHandover.h"

#include <memory>
#include <vector>

class VLTempoManager;

/** One pooled player's ready-made copies of the groups' effects chains.

    A player may play any group's zone, and each note needs the effects of its own
    group with running state of its own. Building and preparing effects allocates,
    so the chains are made here on the message thread (when the groups or their
    effect lists change) and prepared when the playback settings change; a note start
    on the audio thread only picks its group's chain and resets it.

    The audio thread finds chains through an immutable list handed over without
    locks. A chain dropped from the list while a note still plays it stays alive
    until that note lets it go, and is freed off the audio thread. */
class VLPlayerEffectChains
{
public:
    using ChainPtr = std::shared_ptr<VLEffectsChain>;

    explicit VLPlayerEffectChains (VLTempoManager* tempoManager);
    ~VLPlayerEffectChains();

    /** Makes the group's chain from its effect settings, or rebuilds the one it has
        (effects whose kind still fits keep their running state), and prepares it.
        The key only identifies the group. Not on the audio thread. */
    void setGroupEffects (const void* groupKey, int groupIndex,
                          const juce::Array<std::shared_ptr<VLEffectSetting>>& settings);

    /** Drops every chain whose group is not among the keys. Not on the audio thread. */
    void retainOnly (const std::vector<const void*>& groupKeys);

    /** Drops the group's chain, when it has one. Not on the audio thread. */
    void removeGroup (const void* groupKey);

    /** Prepares every chain (and those made later) for the rate and block size. */
    void prepare (double sampleRate, int blockSize);

    void setDisableEffectsWhenNotInUse (bool shouldDisable);

    /** The group's chain, or null when the group has none yet. Audio thread only;
        allocates nothing. */
    ChainPtr find (const void* groupKey) noexcept;

    int getNumChains() const;

private:
    struct Entry
    {
        const void* key;
        ChainPtr chain;
    };

    using Entries = std::vector<Entry>;

    void publishLocked();
    static void retire (ChainPtr chain);

    VLTempoManager* const tempoManager;

    juce::CriticalSection writerLock;
    Entries entries;
    double sampleRate = 0.0;
    int blockSize = 0;
    bool disableWhenNotInUse = false;

    VLRealtimeHandover<Entries> published;

    JUCE_DECLARE_NON_COPYABLE (VLPlayerEffectChains)
};
