#pragma once

#include "engine/voices/VLMPESamplerVoice.h"

#include "engine/voices/VLZoneIndex.h"

#include <array>
#include <atomic>

/** The engine's one voice for zones whose trigger is "continuous": such a zone plays
    from the block in which it becomes playable until it stops being continuous or
    enabled, or until the engine turns every voice off; then it starts again at the
    next block. JUCE never starts this voice. A zone's player that ends by itself is
    not restarted while the zone stays attached.

    Audio thread, under the engine's voices lock and its controller-voice lock. */
class VLContinuousSoundsMPESamplerVoice : public VLMPESamplerVoice
{
public:
    /** More continuous zones than this stay silent; a preset has a handful at most. */
    static constexpr int maxAttachedZones = 256;

    VLContinuousSoundsMPESamplerVoice (VLEngineHost& processor, VLMPESampler& sampler, VLEngineInstrument& instrument);

    /** Starts the continuous zones that became playable and lets go of those that are
        no longer continuous, enabled or among the engine's zones. Once per block. */
    void attachContinuousSounds();

    /** Whether attachContinuousSounds has anything to do, as far as the engine's current
        zone index (null: none is current) tells: an attached zone to check, or a
        continuous zone to start. Without the voices lock: only the audio thread attaches
        zones, so a count of none read here stays none until it attaches one. */
    bool mayHaveContinuousWork (const VLZoneIndex* currentIndex) const noexcept
    {
        return numAttached.load (std::memory_order_relaxed) > 0 || currentIndex == nullptr
            || ! currentIndex->getContinuousZones().empty();
    }

    /** Stops the zone's players at once and forgets the zone. */
    void detachSound (const VLSamplerSound* zone);

    /** Lets go of every attached zone, with or without tail alike. */
    void noteStopped (bool allowTailOff) override;

    int getNumAttachedZones() const noexcept    { return numAttached; }

private:
    bool visitCandidate (VLSamplerSound& zone, bool streaming);
    void detachAt (int position);

    // Compared, never followed: a zone that has left the engine is only looked for among the players.
    VLMPESampler& engine;
    std::array<const VLSamplerSound*, maxAttachedZones> attachedZones {};
    std::array<bool, maxAttachedZones> stillWanted {};
    std::atomic<int> numAttached { 0 };    // changed under the voices lock
};
