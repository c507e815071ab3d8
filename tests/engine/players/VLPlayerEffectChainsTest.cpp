/*
 * Checks how effect chains are kept for groups and handed to a playing note. Settings go in
 * through setGroupEffects, find gives back a shared pointer to the group's chain, and retainOnly
 * drops the groups it is not given. The tests call prepare before they set effects, and one calls
 * it again to show that an existing chain follows the new rate and block size. A dropped chain
 * outlives its last note until the release pool is purged.
 */
#include "support/VLAllocationCounter.h"

#include <engine/players/VLPlayerEffectChains.h>
#include <signal/realtime/VLReleasePool.h>
#include <processor/core/VLAudioProcessor.h>

#include <gtest/gtest.h>

namespace
{
class PlayerEffectChainsTest : public ::testing::Test
{
protected:
    juce::Array<std::shared_ptr<VLEffectSetting>> settingsFor (std::initializer_list<const char*> types)
    {
        juce::Array<std::shared_ptr<VLEffectSetting>> settings;

        for (const auto* type : types)
            settings.add (std::make_shared<VLEffectSetting> (processor.fileManager,
                                                             juce::ValueTree::fromXml (juce::String ("<effect type=\"") + type + "\"/>")));

        return settings;
    }

    VLAudioProcessor processor;
    VLPlayerEffectChains chains { nullptr };
    // A group is known by its address, not its value: both ints hold 0, yet they stand for two
    // groups with separate chains.
    const int groupA = 0, groupB = 0;
};
} // namespace

TEST_F (PlayerEffectChainsTest, EachGroupGetsAPreparedChainOfItsEffects)
{
    chains.prepare (48000.0, 256);
    chains.setGroupEffects (&groupA, 0, settingsFor ({ "lowpass", "gain" }));
    chains.setGroupEffects (&groupB, 1, settingsFor ({ "highpass" }));

    const auto a = chains.find (&groupA);
    const auto b = chains.find (&groupB);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->getNumSlots(), 2);
    EXPECT_EQ (b->getNumSlots(), 1);
    EXPECT_EQ (a->groupIndex, 0);
    EXPECT_EQ (b->groupIndex, 1);
    EXPECT_TRUE (a->isPrepared());
    EXPECT_EQ (a->getSampleRate(), 48000.0);
    EXPECT_EQ (a->getBlockSize(), 256);

    // Equal in value to groupA but at another address, so the lookup has to miss and return null.
    const int unknownGroup = 0;
    EXPECT_EQ (chains.find (&unknownGroup), nullptr);
}

TEST_F (PlayerEffectChainsTest, ChangedEffectsRebuildTheSameChainInPlace)
{
    chains.prepare (44100.0, 128);
    chains.setGroupEffects (&groupA, 0, settingsFor ({ "lowpass" }));
    const auto before = chains.find (&groupA);
    // Kept to compare identity: adding a gain behind the lowpass must leave this same processor
    // object in slot 0.
    auto* filter = before->getProcessor (0);

    chains.setGroupEffects (&groupA, 0, settingsFor ({ "lowpass", "gain" }));
    const auto after = chains.find (&groupA);

    EXPECT_EQ (before, after);
    EXPECT_EQ (after->getNumSlots(), 2);
    EXPECT_EQ (after->getProcessor (0), filter);

    chains.prepare (96000.0, 64);
    EXPECT_EQ (after->getSampleRate(), 96000.0);
    EXPECT_EQ (after->getBlockSize(), 64);
}

TEST_F (PlayerEffectChainsTest, ADroppedGroupsChainLivesWhileANoteHoldsIt)
{
    chains.prepare (48000.0, 256);
    chains.setGroupEffects (&groupA, 0, settingsFor ({ "lowpass" }));
    chains.setGroupEffects (&groupB, 1, settingsFor ({ "gain" }));

    auto held = chains.find (&groupA);
    // Watches the chain's lifetime without extending it, as a second shared pointer would.
    std::weak_ptr<VLEffectsChain> watch = held;

    chains.retainOnly ({ &groupB });
    EXPECT_EQ (chains.getNumChains(), 1);
    EXPECT_EQ (chains.find (&groupA), nullptr);
    EXPECT_NE (chains.find (&groupB), nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // The group can no longer be found, but the held pointer still owns a chain that must process.
    held->process (buffer, midi, nullptr);

    // The note lets go; the chain is freed later on a writer's thread, never by the audio thread.
    held.reset();
    EXPECT_FALSE (watch.expired());

    const int groupC = 0;
    chains.setGroupEffects (&groupC, 2, settingsFor ({ "gain" }));
    // The purge destroys released chains nobody holds, so the watch may expire from here on.
    VLReleasePool::getInstance().purge();
    EXPECT_TRUE (watch.expired());
}

TEST_F (PlayerEffectChainsTest, FindingAChainAllocatesNothing)
{
    chains.prepare (48000.0, 256);
    chains.setGroupEffects (&groupA, 0, settingsFor ({ "lowpass" }));
    chains.setGroupEffects (&groupB, 1, settingsFor ({ "gain" }));
    chains.find (&groupA);  // takes over the published list

    vltest::ScopedAllocationCounter counter;
    auto found = chains.find (&groupB);
    // Dropping the pointer is inside the counted span, so giving a chain back must be free of heap
    // work as well.
    found.reset();

    EXPECT_EQ (counter.getAllocations(), 0u);
    EXPECT_EQ (counter.getDeallocations(), 0u);
}
