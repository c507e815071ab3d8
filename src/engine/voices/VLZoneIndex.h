#pragma once

#include "engine/samples/VLSamplerSound.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

/** The sampler's zones grouped by what can start them: per key the zones whose key
    range holds it, split again by velocity and by whether note-on or note-off starts
    them; per controller the zones with a trigger range for it; and the continuous
    zones. Each list keeps the order of the sampler's zones, so walking a list and
    testing every zone gives exactly what walking all zones would, while a note-on in a
    preset of thousands of zones only looks at the few that answer its key and velocity.

    Built on the message thread from a copy of the zone list and never changed
    afterwards; it holds its zones, so a reader may walk it while zones are removed. */
class VLZoneIndex : public std::enable_shared_from_this<VLZoneIndex>
{
public:
    using ZoneList = std::vector<VLSamplerSound*>;

    /** A zone as a note trigger meets it: with copies of the settings that pass over a
        zone that cannot play now (its trigger and its sequence) without reading the zone. */
    struct NoteCandidate
    {
        VLSamplerSound* zone = nullptr;
        int seqPosition = 1;
        juce::int8 trigger = VLSamplerSound::attackTrigger;
        juce::int8 seqMode = 0;
        juce::int8 seqLength = 0;
    };

    using NoteCandidates = std::span<const NoteCandidate>;

    static constexpr int numKeys = 128;
    static constexpr int numVelocitySteps = 128;
    static constexpr int numControllers = 128;

    /** An index of no zones. */
    VLZoneIndex() = default;

    /** Indexes the zones as their settings are now; the revision names the state of the
        sampler's zones it was built from. */
    template <typename ZoneArray>
    VLZoneIndex (const ZoneArray& zonesToIndex, juce::uint32 revisionToUse)
        : revision (revisionToUse)
    {
        zones.reserve ((size_t) zonesToIndex.size());

        for (auto* zone : zonesToIndex)
            add (zone);

        buildNoteCandidates();
    }

    juce::uint32 getRevision() const noexcept           { return revision; }
    int getNumZones() const noexcept                    { return (int) zones.size(); }

    /** Empty for keys outside 0..127. */
    const ZoneList& getZonesForKey (int key) const noexcept;

    /** The zones of the key whose velocity range holds the step (0..127, the 7-bit velocity
        zones compare): release zones when forRelease is set, else the attack, first and
        legato zones. Empty for keys or steps outside 0..127. */
    NoteCandidates getNoteCandidates (int key, int velocityStep, bool forRelease) const noexcept;

    /** Empty for controllers outside 0..127. */
    const ZoneList& getZonesForController (int controller) const noexcept;

    const ZoneList& getContinuousZones() const noexcept     { return continuousZones; }

private:
    /** One key's note candidates: velocity steps fall into bands that no zone's velocity
        range cuts, and each band lists its note-on zones, then its note-off zones. */
    struct KeyBands
    {
        std::array<juce::uint8, numVelocitySteps> bandOfStep {};
        std::vector<juce::uint32> listStarts;     // per band two lists; one more entry ends the last
        std::vector<NoteCandidate> candidates;
    };

    /** The velocity steps a zone answers, low to high inclusive; empty when low > high. */
    struct StepRange
    {
        int low = 0, high = -1;
    };

    void add (VLSamplerSound* zone);
    void buildNoteCandidates();
    void buildKeyBands (KeyBands& bands, const std::vector<int>& zonesOnKey) const;

    juce::uint32 revision = 0;
    std::vector<VLSamplerSound::Ptr> zones;
    std::vector<StepRange> stepRanges;                      // per zone, while the index is built
    std::array<std::vector<int>, numKeys> zoneNumbersByKey;  // the same, per key: positions in zones
    std::array<ZoneList, numKeys> byKey;
    std::array<KeyBands, numKeys> noteCandidates;
    std::array<ZoneList, numControllers> byController;
    ZoneList continuousZones;
    ZoneList none;
};
