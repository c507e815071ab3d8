#pragma once

#include "engine/samples/VLSamplerSound.h"

#include <array>
#include <memory>
#include <vector>

/** The sampler's zones grouped by what can start them: per key the zones whose key
    range holds it, per controller the zones with a trigger range for it, and the
    continuous zones. Each list keeps the order of the sampler's zones, so walking a
    list and testing every zone gives exactly what walking all zones would, while a
    note-on in a preset of thousands of zones only looks at the few on its key.

    Built on the message thread from a copy of the zone list and never changed
    afterwards; it holds its zones, so a reader may walk it while zones are removed. */
class VLZoneIndex : public std::enable_shared_from_this<VLZoneIndex>
{
public:
    using ZoneList = std::vector<VLSamplerSound*>;

    static constexpr int numKeys = 128;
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
    }

    juce::uint32 getRevision() const noexcept           { return revision; }
    int getNumZones() const noexcept                    { return (int) zones.size(); }

    /** Empty for keys outside 0..127. */
    const ZoneList& getZonesForKey (int key) const noexcept;

    /** Empty for controllers outside 0..127. */
    const ZoneList& getZonesForController (int controller) const noexcept;

    const ZoneList& getContinuousZones() const noexcept     { return continuousZones; }

private:
    void add (VLSamplerSound* zone);

    juce::uint32 revision = 0;
    std::vector<VLSamplerSound::Ptr> zones;
    std::array<ZoneList, numKeys> byKey;
    std::array<ZoneList, numControllers> byController;
    ZoneList continuousZones;
    ZoneList none;
};
