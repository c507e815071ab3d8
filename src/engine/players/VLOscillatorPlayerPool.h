#pragma once

#include "engine/players/VLOscillatorPlayer.h"

#include <vector>

class VLGroup;
class VLMPESampler;
class VLTempoManager;
class VLNoteTuning;

/** The sampler's oscillator players, made up front so that a note start never
    constructs one. Players are numbered 1..size in creation order.

    The players array is guarded by the lock handed in (the sampler's oscillator-player
    lock), held only while the array is read or changed. Resizing, preparing and
    effect updates run on the message thread (or the host's, while nothing renders);
    take() runs on the audio thread and allocates nothing. */
class VLOscillatorPlayerPool
{
public:
    VLOscillatorPlayerPool (VLMPESampler& sampler, VLNoteTuning& tuningManager, VLTempoManager& tempoManager,
                            juce::CriticalSection& lock);
    ~VLOscillatorPlayerPool();

    /** Grows with new players (playback settings and group effects as the others) or
        drops players from the end, resetting each. The caller has freed every player
        and made sure no voice lists one any more before shrinking. */
    void resize (int numPlayers, const std::vector<const VLGroup*>& groups);

    /** Every player: the rate (when above 0), its effects prepared, its buffers sized. */
    void prepare (double sampleRate, int blockSize);

    /** Every player's copies of the groups' effects chains; chains of other groups go. */
    void updateGroupEffects (const std::vector<const VLGroup*>& groups);

    /** Every player's copy of one group's effects chain made or rebuilt, or dropped when
        the group has left the preset; the other groups' chains stay as they are. */
    void updateGroupEffects (const VLGroup& group);
    void removeGroupEffects (const VLGroup& group);

    void setDisableEffectsWhenNotInUse (bool shouldDisable);

    /** Frees every player at once. */
    void resetAll();

    /** A free player, else the one started longest ago; null with an empty pool. */
    VLOscillatorPlayer* take() noexcept;

    int size() const noexcept;
    VLOscillatorPlayer* get (int index) const noexcept;
    int countBusy() const noexcept;

private:
    juce::ReferenceCountedArray<VLOscillatorPlayer> getPlayers() const;

    VLMPESampler& sampler;
    VLNoteTuning& tuningManager;
    VLTempoManager& tempoManager;
    juce::CriticalSection& lock;

    juce::ReferenceCountedArray<VLOscillatorPlayer> players;
    double sampleRate = 0.0;
    int blockSize = 0;
    bool disableEffectsWhenNotInUse = false;

    JUCE_DECLARE_NON_COPYABLE (VLOscillatorPlayerPool)
};
