#include "VLLoadedPreset.h"
#include "engine/voices/VLGroup.h"
#include "engine/voices/VLZoneIndexKeeper.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

using vltest::LoadedPreset;

namespace
{
// Zones 0..4 of one group: two overlapping key ranges, a zone with a range that ends
// above 127, a controller-triggered zone and a continuous one.
const char* const fixturePreset = R"(
<Vellichordium><groups><group>
  <sample loNote="60" hiNote="64"/>
  <sample loNote="62" hiNote="62"/>
  <sample loNote="120" hiNote="200"/>
  <sample loNote="0" hiNote="-1" trigger="cc" onLoCC64="64" onHiCC64="127"/>
  <sample loNote="30" hiNote="30" trigger="continuous" onLoCC1="0" onHiCC1="0"/>
</group></groups></Vellichordium>)";

std::vector<int> positions (const VLZoneIndex::ZoneList& list, const VLGroup& group)
{
    std::vector<int> result;

    for (auto* zone : list)
        result.push_back (group.samplerSounds.indexOf (zone));

    return result;
}

struct MappingRelay : public VLSamplerSound::Listener
{
    explicit MappingRelay (VLZoneIndexKeeper& k) : keeper (k) {}
    void samplerSoundChanged (VLSamplerSound*) override {}
    void samplerSoundMappingChanged (VLSamplerSound*) override { keeper.zonesChanged(); }
    VLZoneIndexKeeper& keeper;
};
} // namespace

TEST (VLZoneIndex, ListsHoldTheZonesThatCanAnswerInZoneOrder)
{
    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (fixturePreset));
    const auto& group = loaded.group (0);
    const VLZoneIndex index (group.samplerSounds, 7);

    EXPECT_EQ (index.getRevision(), 7u);
    EXPECT_EQ (index.getNumZones(), 5);

    const std::pair<int, std::vector<int>> keys[] = {
        { 59, {} }, { 60, { 0 } }, { 62, { 0, 1 } }, { 64, { 0 } }, { 30, { 4 } },
        { 119, {} }, { 120, { 2 } }, { 127, { 2 } }, { 128, {} }, { -1, {} }, { 1000, {} },
    };

    for (const auto& [key, expected] : keys)
        EXPECT_EQ (positions (index.getZonesForKey (key), group), expected) << "key " << key;

    // A trigger range of one value counts ("0".."0" is 0 <= v < 1); no range does not.
    EXPECT_EQ (positions (index.getZonesForController (64), group), (std::vector<int> { 3 }));
    EXPECT_EQ (positions (index.getZonesForController (1), group), (std::vector<int> { 4 }));
    EXPECT_TRUE (index.getZonesForController (7).empty());
    EXPECT_TRUE (index.getZonesForController (128).empty());
    EXPECT_TRUE (index.getZonesForController (-1).empty());

    EXPECT_EQ (positions (index.getContinuousZones(), group), (std::vector<int> { 4 }));
}

TEST (VLZoneIndex, KeeperOffersOnlyAnIndexThatMatchesTheZones)
{
    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (fixturePreset));
    auto& group = loaded.group (0);

    VLZoneIndexKeeper keeper ([&group]
    {
        juce::ReferenceCountedArray<VLSamplerSound> zones;

        for (auto* zone : group.samplerSounds)
            zones.add (zone);

        return zones;
    });

    // Before the first build the empty index describes nothing.
    EXPECT_EQ (keeper.getCurrentIndex(), nullptr);
    keeper.rebuild();
    ASSERT_NE (keeper.getCurrentIndex(), nullptr);
    EXPECT_EQ (keeper.getCurrentIndex()->getNumZones(), 5);

    MappingRelay relay (keeper);

    for (auto* zone : group.samplerSounds)
        zone->addListener (&relay);

    // Moving a key range, adding a controller trigger or making a zone continuous makes
    // the index stale at once; the message thread then builds the new one.
    const std::function<void()> edits[] = {
        [&] { loaded.sampleNode (0, 1).setProperty (VLIds::hiNote, 70, nullptr); },
        [&] { loaded.sampleNode (0, 0).setProperty ("onLoCC7", 1, nullptr).setProperty ("onHiCC7", 5, nullptr); },
        [&] { loaded.sampleNode (0, 2).setProperty (VLIds::trigger, "continuous", nullptr); },
    };

    for (const auto& edit : edits)
    {
        edit();
        EXPECT_EQ (keeper.getCurrentIndex(), nullptr);
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return keeper.getCurrentIndex() != nullptr; }));
    }

    const auto index = keeper.getCurrentIndex();
    EXPECT_EQ (positions (index->getZonesForKey (70), group), (std::vector<int> { 1 }));
    EXPECT_EQ (positions (index->getZonesForController (7), group), (std::vector<int> { 0 }));
    EXPECT_EQ (positions (index->getContinuousZones(), group), (std::vector<int> { 2, 4 }));

    // Other settings leave the index as it is.
    loaded.sampleNode (0, 0).setProperty (VLIds::tuning, 0.5, nullptr);
    EXPECT_EQ (keeper.getCurrentIndex(), index);

    for (auto* zone : group.samplerSounds)
        zone->removeListener (&relay);
}
