/*
 * Checks that a group keeps its zones, oscillators and effect settings in step with its value
 * tree. Each test loads preset XML through LoadedPreset, mostly followed by edits to the tree, and
 * then looks at the group's arrays and at what depends on them: the sampler's sound list, the wave
 * cache and the instrument's groups. Tree edits update the group within the call, so its arrays
 * are checked straight away; only loading a new sample's file has to be waited for. Tests that
 * need audio write their files before they load the preset.
 */
#include "VLLoadedPreset.h"
#include "engine/voices/VLGroup.h"
#include "foundation/presetsettings/VLEffectSetting.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

using vltest::LoadedPreset;

namespace
{
// An empty name sets no property at all, so the node looks like a sample whose XML has no name
// attribute.
juce::ValueTree makeSample (const juce::String& path, const juce::String& name = {})
{
    juce::ValueTree sample (VLIds::sample);
    sample.setProperty (VLIds::path, path, nullptr);

    if (name.isNotEmpty())
        sample.setProperty (VLIds::name, name, nullptr);

    return sample;
}

// Names come from each zone's own tree but in the order of samplerSounds, so comparing the result
// checks the order of the objects and not that of the tree.
juce::StringArray zoneNames (const VLGroup& group)
{
    juce::StringArray names;

    for (auto* zone : group.samplerSounds)
        names.add (zone->getSampleTree()[VLIds::name].toString());

    return names;
}

/** The invariant the group keeps: entry i of each array belongs to the i-th child of that type. */
void expectAlignedWithChildren (const VLGroup& group)
{
    // One counter per type, since the types are mixed among the children: the child at position 4
    // may be zone 1. Children of other types, such as effects, move neither counter. Comparing two
    // ValueTrees asks whether they refer to the same node, so an equal copy would fail here.
    int sampleIndex = 0, oscillatorIndex = 0;

    for (const auto& child : group.groupTree)
    {
        if (child.hasType (VLIds::sample))
        {
            EXPECT_EQ (group.samplerSounds[sampleIndex++]->getSampleTree(), child);
        }
        else if (child.hasType (VLIds::oscillator))
        {
            EXPECT_EQ (group.oscillatorSounds[oscillatorIndex++]->getOscillatorTree(), child);
        }
    }

    // The loop only proves that each child has its object. The sizes prove that no object is left
    // over behind the last child.
    EXPECT_EQ (group.samplerSounds.size(), sampleIndex);
    EXPECT_EQ (group.oscillatorSounds.size(), oscillatorIndex);
}

// Child positions matter to the tests below: 0 effects, 1 oscillator, 2 sample a, 3 oscillator, 4
// sample b, 5 sample c. A sample's child position therefore differs from its index in
// samplerSounds, and mixing up the two shows.
const char* const threeSamplesBehindOthers =
    "<Vellichordium><groups><group>"
    "<effects><effect type='gain'/><effect type='reverb'/></effects>"
    "<oscillator seqLength='3' seqMode='round_robin' seqPosition='2'/>"
    "<sample name='a' path='a.wav'/>"
    "<oscillator/>"
    "<sample name='b' path='b.wav'/>"
    "<sample name='c' path='c.wav'/>"
    "</group></groups></Vellichordium>";
} // namespace

TEST (Group, BuildsZonesOscillatorsAndEffectSettingsInChildOrder)
{
    LoadedPreset loaded;
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        loaded.writeSample (name);

    ASSERT_TRUE (loaded.load (threeSamplesBehindOthers));
    auto& group = loaded.group (0);

    EXPECT_EQ (zoneNames (group), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_EQ (group.oscillatorSounds.size(), 2);
    ASSERT_EQ (group.effectSettings.size(), 2);
    EXPECT_EQ (group.effectSettings[0]->type, VLEffectSetting::EffectType::gain);
    EXPECT_EQ (group.effectSettings[1]->type, VLEffectSetting::EffectType::reverb);
    // effectsTree must be the very node in the group, not a copy, because ValueTree equality
    // compares identity.
    EXPECT_EQ (group.effectsTree, group.groupTree.getChildWithName (VLIds::effects));
    expectAlignedWithChildren (group);

    // The oscillator's sequence is known to the sampler; loaded zones are in its list.
    EXPECT_EQ (loaded.processor->sampler.getRoundRobinEntry (3, 1, 1).length, 3);
    // The two oscillators are not counted here, and the empty waiting list below shows that all
    // three zones have finished loading.
    EXPECT_EQ (loaded.processor->sampler.getNumSamplerSounds(), 3);
    EXPECT_EQ (loaded.processor->instrument.soundsWaitingToLoad.size(), 0);
}

TEST (Group, AddedSampleIsInsertedInPlaceAndLoaded)
{
    LoadedPreset loaded;
    for (auto name : { "a.wav", "b.wav", "c.wav", "new.wav" })
        loaded.writeSample (name);

    ASSERT_TRUE (loaded.load (threeSamplesBehindOthers));
    auto& group = loaded.group (0);
    auto& sampler = loaded.processor->sampler;

    // Between "a" and "b", behind an oscillator.
    group.groupTree.addChild (makeSample ("new.wav", "new"), 4, nullptr);

    // Child position 4 was that of "b". One sample stands before it, so the new zone goes to index
    // 1 of samplerSounds and "b" and "c" move back by one.
    EXPECT_EQ (zoneNames (group), juce::StringArray ({ "a", "new", "b", "c" }));
    expectAlignedWithChildren (group);

    auto zone = group.samplerSounds[1];
    // The zone is in the group at once, but its file is loaded later, so messages are pumped until
    // the sampler has the sound and the file info is there. Checking the file name or the waiting
    // list earlier would race with the loading.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return sampler.containsSound (zone.get()) && zone->isFileInfoLoaded(); }, 10000));
    EXPECT_EQ (zone->getFileName(), "new.wav");
    EXPECT_EQ (loaded.processor->instrument.soundsWaitingToLoad.size(), 0);
}

TEST (Group, RemovingChildrenDropsExactlyTheirObjects)
{
    LoadedPreset loaded;
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        loaded.writeSample (name);

    ASSERT_TRUE (loaded.load (threeSamplesBehindOthers));
    auto& group = loaded.group (0);
    auto& sampler = loaded.processor->sampler;
    auto& node = group.groupTree;

    // This reference keeps the zone alive after its removal, so that the sampler can still be
    // asked about its address.
    const auto second = group.samplerSounds[1];
    // sampleNode counts samples only: (0, 1) is "b", although "b" is child 4 of the group.
    node.removeChild (loaded.sampleNode (0, 1), nullptr);

    EXPECT_EQ (zoneNames (group), juce::StringArray ({ "a", "c" }));
    EXPECT_FALSE (sampler.containsSound (second.get()));
    EXPECT_EQ (sampler.getNumSamplerSounds(), 2);
    expectAlignedWithChildren (group);

    // getChildWithName returns the first match, so the first oscillator is the one removed. The
    // second must move to index 0 as the same object, not as one built anew.
    const auto secondOscillator = group.oscillatorSounds[1];
    node.removeChild (node.getChildWithName (VLIds::oscillator), nullptr);
    ASSERT_EQ (group.oscillatorSounds.size(), 1);
    EXPECT_EQ (group.oscillatorSounds[0], secondOscillator);
    expectAlignedWithChildren (group);

    node.removeChild (node.getChildWithName (VLIds::effects), nullptr);
    EXPECT_TRUE (group.effectSettings.isEmpty());

    // Position -1 appends. The effects node now stands last instead of first, and the group must
    // pick it up all the same.
    node.addChild (juce::ValueTree::fromXml ("<effects><effect type='delay'/></effects>"), -1, nullptr);
    ASSERT_EQ (group.effectSettings.size(), 1);
    EXPECT_EQ (group.effectSettings[0]->type, VLEffectSetting::EffectType::delay);

    // Inserted before every other child, the new oscillator takes index 0 and pushes the surviving
    // one back to index 1.
    node.addChild (juce::ValueTree (VLIds::oscillator), 0, nullptr);
    EXPECT_EQ (group.oscillatorSounds.size(), 2);
    EXPECT_EQ (group.oscillatorSounds[1], secondOscillator);
    expectAlignedWithChildren (group);
}

TEST (Group, ReorderingChildrenChangesNothing)
{
    LoadedPreset loaded;
    // No sample files are written here; the preset loads without them, and the order of the zones
    // is all this test needs.
    ASSERT_TRUE (loaded.load (threeSamplesBehindOthers));
    auto& group = loaded.group (0);

    const juce::Array<VLSamplerSound*> before (group.samplerSounds.begin(), group.samplerSounds.size());
    // Moves sample "a" from position 2 to the end, so the tree reads a, b, c no longer but b, c,
    // a. The zones stay the same objects in the same order, which is why the alignment check is
    // not used in this test.
    group.groupTree.moveChild (2, 5, nullptr);
    const juce::Array<VLSamplerSound*> after (group.samplerSounds.begin(), group.samplerSounds.size());
    EXPECT_EQ (before, after);
}

TEST (Group, FileIsReleasedWhenItsLastZoneGoesButNotWhileAnotherGroupOrAPlayerUsesIt)
{
    LoadedPreset loaded;
    loaded.writeSample ("shared.wav");
    loaded.writeSample ("own.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups>"
                              "<group><sample path='shared.wav'/><sample path='own.wav'/></group>"
                              "<group><sample path='shared.wav'/></group>"
                              "</groups></Vellichordium>"));

    auto& cache = loaded.processor->waveCache;
    // This reference is held to the end of the test, which is why the shared file still counts as
    // retired in the last line.
    const auto shared = loaded.zone (0, 0).getWaveFile();
    // A raw pointer on purpose of the count: it takes no reference, so the test itself does not
    // keep own.wav alive. It only serves as the address to look up in the cache.
    VLWaveCacheFile* own = loaded.zone (0, 1).getWaveFile().get();
    ASSERT_EQ (shared, loaded.zone (1, 0).getWaveFile());
    // Three zones but two files: zones with the same path share one file object.
    ASSERT_EQ (cache.getNumFiles(), 2);

    loaded.groupNode (0).removeChild (loaded.sampleNode (0, 0), nullptr);
    EXPECT_TRUE (cache.contains (shared.get())) << "the other group still plays it";

    // A player still holding the zone keeps its file readable after the release.
    VLSamplerSound::Ptr playing = loaded.group (0).samplerSounds[0];
    // The first removal moved own.wav's zone to the front, so sample (0, 0) now names a different
    // node than it did above.
    loaded.groupNode (0).removeChild (loaded.sampleNode (0, 0), nullptr);
    // No group uses the file any more, so the cache stops listing it, but the player's reference
    // moves it to the retired files instead of freeing it.
    EXPECT_FALSE (cache.contains (own));
    EXPECT_EQ (cache.getNumRetiredFiles(), 1);
    EXPECT_TRUE (playing->isFileValid());
    EXPECT_EQ (playing->getEnd(), 999);

    // Letting go of the zone frees own.wav. Were it still retired, the last count would be 2 and
    // not 1.
    playing = nullptr;
    loaded.groupNode (1).removeChild (loaded.sampleNode (1, 0), nullptr);
    EXPECT_FALSE (cache.contains (shared.get()));
    EXPECT_EQ (cache.getNumFiles(), 0);
    EXPECT_EQ (cache.getNumRetiredFiles(), 1) << "this test still holds the shared file";
}

TEST (Group, GroupValuesAreClampedAndItsTagListFollowsTheAttribute)
{
    juce::StringArray manyTags;

    // 130 tags are two more than the 128 a group keeps.
    for (int i = 0; i < 130; ++i)
        manyTags.add ("t" + juce::String (i));

    LoadedPreset loaded;
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group volume='-6dB' modVolume='40' groupTuning='48' groupPan='-150' tags='"
                              + manyTags.joinIntoString (",") + "'><sample/></group></groups></Vellichordium>"));
    auto& group = loaded.group (0);

    // -6 dB is 10^(-6/20) = 0.501187 as a gain. The other values lie outside their ranges: 40
    // becomes 16, a tuning of 48 becomes 36, and a pan of -150, which is -1.5 after dividing by
    // 100, becomes -1.
    EXPECT_NEAR (group.volume, 0.501187f, 1.0e-5f);
    EXPECT_FLOAT_EQ (group.modVolume, 16.0f);
    EXPECT_FLOAT_EQ (group.groupTuning, 36.0f);
    EXPECT_FLOAT_EQ (group.groupPan, -1.0f);
    EXPECT_EQ (group.tagIndices.size(), 128);
    // The group's volume is not folded into the zone's own, which stays at 1.
    EXPECT_FLOAT_EQ (loaded.zone (0, 0).getVolume(), 1.0f);
    EXPECT_EQ (loaded.zone (0, 0).getGroupTagCount(), 128);
    EXPECT_EQ (loaded.zone (0, 0).getGroupIndex(), 0);

    // A new attribute replaces the list instead of adding to it: 128 indices become two, in the
    // order of the attribute.
    group.groupTree.setProperty (VLIds::tags, "t5,t7", nullptr);
    ASSERT_EQ (group.tagIndices.size(), 2);
    EXPECT_EQ (group.tagIndices[0], loaded.processor->instrument.findTag ("t5"));
    EXPECT_EQ (group.tagIndices[1], loaded.processor->instrument.findTag ("t7"));

    group.groupTree.setProperty (VLIds::groupTuning, -2.5, nullptr);
    group.groupTree.setProperty (VLIds::groupPan, 30, nullptr);
    // A removed attribute falls back to its default, a gain of 1, rather than keeping the last
    // value. The pan of 30 set above reads as 0.3.
    group.groupTree.removeProperty (VLIds::volume, nullptr);
    EXPECT_FLOAT_EQ (group.groupTuning, -2.5f);
    EXPECT_FLOAT_EQ (group.groupPan, 0.3f);
    EXPECT_FLOAT_EQ (group.volume, 1.0f);
}

TEST (Group, GroupsAddedAndRemovedWhileZonesLiveOn)
{
    LoadedPreset loaded;
    loaded.writeSample ("a.wav");
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group name='first'/><group name='last'><sample path='a.wav'/></group></groups></Vellichordium>"));
    auto& instrument = loaded.processor->instrument;
    // A ValueTree copy refers to the same node, so edits made through this variable reach the
    // instrument.
    auto groupsNode = instrument.groupsTree;

    // Inserted between the two groups, "middle" takes index 1 and "last" moves to index 2, which
    // the lines below rely on.
    groupsNode.addChild (juce::ValueTree::fromXml ("<group name='middle' groupTuning='3'/>"), 1, nullptr);
    ASSERT_EQ (instrument.groups.size(), 3);
    EXPECT_EQ (instrument.groups[1]->groupTree[VLIds::name].toString(), "middle");
    EXPECT_EQ (instrument.groups[1]->index, 1);
    EXPECT_FLOAT_EQ (instrument.groups[1]->groupTuning, 3.0f);

    // The zone outlives its group in a voice; it then inherits nothing and reaches no group.
    VLSamplerSound::Ptr zone = instrument.groups[2]->samplerSounds[0];
    groupsNode.removeChild (2, nullptr);
    ASSERT_EQ (instrument.groups.size(), 2);
    // -1 stands for no group. The attribute lookup below likewise finds no group to inherit from
    // and returns the default passed in, 0.
    EXPECT_EQ (zone->getGroupIndex(), -1);
    EXPECT_EQ (zone->getGroupTags(), nullptr);
    EXPECT_EQ (zone->getAttribute (VLIds::groupTuning, true, 0).toString(), "0");
    EXPECT_TRUE (zone->isFileValid());
}
