/*
 * Checks the index that tells which zones can answer a key, a velocity step or a controller, and
 * the keeper that rebuilds it when zones change. The index is built from a group's zones, and its
 * lists keep their order, so results are compared as positions in samplerSounds. The keeper gives
 * out no index from the moment a mapping changes until the message thread has built a new one. The
 * velocity test compares the index with the zones' own answers, asked one by one.
 */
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

// Turns zones into their indices in the group without sorting, so a wrong order in the list fails
// too.
std::vector<int> positions (const VLZoneIndex::ZoneList& list, const VLGroup& group)
{
    std::vector<int> result;

    for (auto* zone : list)
        result.push_back (group.samplerSounds.indexOf (zone));

    return result;
}

// Passes mapping changes on to the keeper and drops other changes, which is what lets a tuning
// edit leave the index alone. It holds only a reference, so the keeper must outlive it.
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

    // Key 62 lies in both overlapping ranges. The range 120 to 200 answers up to 127 and no
    // further, and keys outside 0 to 127 give an empty list. Zone 3, with its range of 0 to -1,
    // answers no key at all.
    const std::pair<int, std::vector<int>> keys[] = {
        { 59, {} }, { 60, { 0 } }, { 62, { 0, 1 } }, { 64, { 0 } }, { 30, { 4 } },
        { 119, {} }, { 120, { 2 } }, { 127, { 2 } }, { 128, {} }, { -1, {} }, { 1000, {} },
    };

    for (const auto& [key, expected] : keys)
        EXPECT_EQ (positions (index.getZonesForKey (key), group), expected) << "key " << key;

    // A trigger range of one value counts ("0".."0" is 0 <= v < 1); no range does not.
    EXPECT_EQ (positions (index.getZonesForController (64), group), (std::vector<int> { 3 }));
    EXPECT_EQ (positions (index.getZonesForController (1), group), (std::vector<int> { 4 }));
    // A controller that no zone uses and numbers outside 0 to 127 both give an empty list.
    EXPECT_TRUE (index.getZonesForController (7).empty());
    EXPECT_TRUE (index.getZonesForController (128).empty());
    EXPECT_TRUE (index.getZonesForController (-1).empty());

    // Zone 4 is in three kinds of list at once: key 30, controller 1 and the continuous zones.
    EXPECT_EQ (positions (index.getContinuousZones(), group), (std::vector<int> { 4 }));
}

// Zones of key 60 over velocity layers, with release, first, legato, controller and
// sequence zones; a range given high below low answers its low step only, one above 127
// answers nothing.
TEST (VLZoneIndex, NoteCandidatesAreTheZonesOfTheKeyVelocityAndTriggerInZoneOrder)
{
    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (R"(
<Vellichordium><groups><group loNote="60" hiNote="60">
  <sample loVel="0" hiVel="63"/>
  <sample loVel="64" hiVel="127"/>
  <sample trigger="release"/>
  <sample loVel="100" hiVel="127" trigger="first"/>
  <sample loVel="50" hiVel="40"/>
  <sample trigger="cc" onLoCC1="0" onHiCC1="127"/>
  <sample loVel="200" hiVel="210"/>
  <sample trigger="legato"/>
  <sample loVel="64" hiVel="127" seqMode="round_robin" seqLength="3" seqPosition="2"/>
  <sample trigger="continuous"/>
</group></groups></Vellichordium>)"));
    // The zones carry no key range of their own and take key 60 from the group.
    const auto& group = loaded.group (0);
    const VLZoneIndex index (group.samplerSounds, 1);

    const auto positionsOf = [&] (VLZoneIndex::NoteCandidates candidates)
    {
        std::vector<int> result;

        for (const auto& candidate : candidates)
            result.push_back (group.samplerSounds.indexOf (candidate.zone));

        return result;
    };

    struct Case { int key, step; bool release; std::vector<int> expected; };
    // At step 50 zone 4 joins, whose range of 50 down to 40 answers 50 alone, and at 51 it is
    // gone. Zone 7 has no velocity range and answers every step. The release flag selects between
    // zone 2 and the others; the controller zone 5 and the continuous zone 9 are never candidates.
    const Case cases[] = {
        { 60, 0, false, { 0, 7 } },     { 60, 49, false, { 0, 7 } },     { 60, 50, false, { 0, 4, 7 } },
        { 60, 51, false, { 0, 7 } },    { 60, 63, false, { 0, 7 } },     { 60, 64, false, { 1, 7, 8 } },
        { 60, 100, false, { 1, 3, 7, 8 } }, { 60, 127, false, { 1, 3, 7, 8 } },
        { 60, 0, true, { 2 } },         { 60, 127, true, { 2 } },
        { 61, 64, false, {} },          { 60, 128, false, {} },          { 60, -1, false, {} },
        { 128, 0, false, {} },          { -1, 0, true, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (positionsOf (index.getNoteCandidates (c.key, c.step, c.release)), c.expected)
            << "key " << c.key << " step " << c.step << (c.release ? " release" : "");

    // The candidates at step 64 are zones 1, 7 and 8, so entry 2 is the sequence zone. A candidate
    // carries its trigger and sequence settings with it; mode 1 is round robin.
    const auto sequence = index.getNoteCandidates (60, 64, false)[2];
    EXPECT_EQ (sequence.trigger, VLSamplerSound::attackTrigger);
    EXPECT_EQ (sequence.seqMode, 1);
    EXPECT_EQ (sequence.seqLength, 3);
    EXPECT_EQ (sequence.seqPosition, 2);
}

// Whether the velocity ranges split a key into few bands or (staggered over every step)
// into so many that one band takes them all, the candidates of a step hold every zone
// that answers it, in zone order.
TEST (VLZoneIndex, NoteCandidatesNeverLeaveOutAZoneThatAnswers)
{
    for (const auto staggered : { false, true })
    {
        juce::String xml ("<Vellichordium><groups><group>");

        for (int i = 0; i < 300; ++i)
        {
            // Layered zones fall into four bands, 0 to 31 up to 96 to 127. Staggered ones start at
            // i % 128 and all end at 127, so a new range begins at every step.
            const auto low = staggered ? i % 128 : (i % 4) * 32;
            const auto high = staggered ? 127 : low + 31;
            // Each zone covers one or two keys between 0 and 3, and every fifth is a release zone:
            // i = 5 gives keys 2 to 3 with a release trigger.
            xml << "<sample loNote=\"" << (i % 3) << "\" hiNote=\"" << (i % 3 + i % 2) << "\" loVel=\"" << low
                << "\" hiVel=\"" << high << "\"" << (i % 5 == 0 ? " trigger=\"release\"" : "") << "/>";
        }

        LoadedPreset loaded;
        ASSERT_TRUE (loaded.load (xml + "</group></groups></Vellichordium>"));
        const auto& zones = loaded.group (0).samplerSounds;
        const VLZoneIndex index (zones, 1);

        for (int key = 0; key < 4; ++key)
        {
            for (int step = 0; step < 128; ++step)
            {
                for (const auto release : { false, true })
                {
                    std::vector<VLSamplerSound*> answering, listed;

                    // The expected list asks every zone directly, without the index. Comparing the
                    // two booleans keeps release zones for release and all others for note-on.
                    for (auto* zone : zones)
                        if (zone->appliesToNote (key) && zone->velocityInRange ((float) step / 127.0f)
                            && (zone->getTrigger() == VLSamplerSound::releaseTrigger) == release)
                            answering.push_back (zone);

                    // The index may list zones that do not answer this step, so they are filtered
                    // out first. What remains must equal the expected list, which shows missing
                    // zones and a wrong order.
                    for (const auto& candidate : index.getNoteCandidates (key, step, release))
                        if (candidate.zone->velocityInRange ((float) step / 127.0f))
                            listed.push_back (candidate.zone);

                    ASSERT_EQ (listed, answering) << (staggered ? "staggered, " : "layered, ") << "key " << key << " step " << step;

                    // The unfiltered size shows the extras the filter hid. Layered zones have
                    // none. Staggered, only zones 0, 128 and 256 start at step 0, while the list
                    // holds zones of the higher steps as well.
                    const auto numListed = index.getNoteCandidates (key, step, release).size();

                    if (! staggered)
                    {
                        ASSERT_EQ (numListed, answering.size()) << "nothing more listed";
                    }
                    else if (step == 0)
                    {
                        ASSERT_GT (numListed, answering.size()) << "one band for all steps";
                    }
                }
            }
        }
    }
}

TEST (VLZoneIndex, KeeperOffersOnlyAnIndexThatMatchesTheZones)
{
    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load (fixturePreset));
    auto& group = loaded.group (0);

    // Called for each build, so it returns the group's zones as they are at that time. It captures
    // the group by reference, and the group must outlive the keeper.
    VLZoneIndexKeeper keeper ([&group]
    {
        juce::ReferenceCountedArray<VLSamplerSound> zones;

        for (auto* zone : group.samplerSounds)
            zones.add (zone);

        return zones;
    });

    // Before the first build the empty index describes nothing.
    EXPECT_EQ (keeper.getCurrentIndex(), nullptr);
    // This build is done within the call, so the index can be used without pumping messages.
    keeper.rebuild();
    ASSERT_NE (keeper.getCurrentIndex(), nullptr);
    EXPECT_EQ (keeper.getCurrentIndex()->getNumZones(), 5);

    // In this test the keeper hears of edits only through this relay, which has to listen to every
    // zone.
    MappingRelay relay (keeper);

    for (auto* zone : group.samplerSounds)
        zone->addListener (&relay);

    // Moving a key range, adding a controller trigger or making a zone continuous makes
    // the index stale at once; the message thread then builds the new one.
    const std::function<void()> edits[] = {
        [&] { loaded.sampleNode (0, 1).setProperty (VLIds::hiNote, 70, nullptr); },
        [&] { loaded.sampleNode (0, 0).setProperty ("onLoCC7", 1, nullptr).setProperty ("onHiCC7", 5, nullptr); },
        [&] { loaded.sampleNode (0, 2).setProperty (VLIds::trigger, "continuous", nullptr); },
        [&] { loaded.sampleNode (0, 1).setProperty (VLIds::loVel, 20, nullptr); },
        [&] { loaded.sampleNode (0, 1).setProperty (VLIds::seqMode, "round_robin", nullptr); },
        [&] { loaded.sampleNode (0, 1).setProperty (VLIds::seqLength, 2, nullptr); },
        [&] { loaded.sampleNode (0, 1).setProperty (VLIds::seqPosition, 2, nullptr); },
    };

    // The edits add up, each working on the preset the last one left. Waiting for the new index
    // after each is needed: otherwise a missing index could still be due to the edit before.
    for (const auto& edit : edits)
    {
        edit();
        EXPECT_EQ (keeper.getCurrentIndex(), nullptr);
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return keeper.getCurrentIndex() != nullptr; }));
    }

    // The lists now show all the edits together: zone 1 reaches up to key 70, zone 0 answers
    // controller 7, and zone 2 has joined zone 4 among the continuous zones.
    const auto index = keeper.getCurrentIndex();
    EXPECT_EQ (positions (index->getZonesForKey (70), group), (std::vector<int> { 1 }));
    EXPECT_EQ (positions (index->getZonesForController (7), group), (std::vector<int> { 0 }));
    EXPECT_EQ (positions (index->getContinuousZones(), group), (std::vector<int> { 2, 4 }));

    // Key 62 held zone 0 and zone 1, which now starts at velocity 20 as position 2 of two.
    ASSERT_EQ (index->getNoteCandidates (62, 19, false).size(), 1u);
    // Step 19 finds only zone 0. Step 20 is the first that zone 1 answers, and it comes second
    // because the order is that of the zones.
    ASSERT_EQ (index->getNoteCandidates (62, 20, false).size(), 2u);
    const auto moved = index->getNoteCandidates (62, 20, false)[1];
    EXPECT_EQ (moved.zone, group.samplerSounds[1]);
    EXPECT_EQ (moved.seqMode, 1);
    EXPECT_EQ (moved.seqLength, 2);
    EXPECT_EQ (moved.seqPosition, 2);

    // Other settings leave the index as it is.
    loaded.sampleNode (0, 0).setProperty (VLIds::tuning, 0.5, nullptr);
    // The same index, not an equal new one: a tuning edit causes no rebuild.
    EXPECT_EQ (keeper.getCurrentIndex(), index);

    // The zones live longer than the relay, so it must be taken off them before it is destroyed.
    for (auto* zone : group.samplerSounds)
        zone->removeListener (&relay);
}
