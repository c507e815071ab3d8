// A zone removed from the preset while a player still sounds it lives on until the
// player lets go; the player's release must not be the one that frees it, as freeing
// a zone frees its value trees and preload on whichever thread lets go last.

#include "VLLoadedPreset.h"
#include "support/VLAllocationCounter.h"
#include "signal/realtime/VLReleasePool.h"

#include <gtest/gtest.h>

using vltest::LoadedPreset;

namespace
{
constexpr int blockSize = 256;

struct Renderer
{
    explicit Renderer (VLAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, blockSize);
    }

    float render (const juce::MidiMessage& message = {}, bool hasMessage = false)
    {
        juce::MidiBuffer midi;

        if (hasMessage)
            midi.addEvent (message, 0);

        output.setSize (processor.getTotalNumOutputChannels(), blockSize, false, false, true);
        output.clear();
        processor.processBlock (output, midi);
        return output.getMagnitude (0, blockSize);
    }

    float noteOn()  { return render (juce::MidiMessage::noteOn (1, 60, 0.8f), true); }
    float noteOff() { return render (juce::MidiMessage::noteOff (1, 60), true); }

    /** Renders until a block is silent; the number of frees made meanwhile. */
    std::uint64_t renderTailCountingFrees()
    {
        vltest::ScopedAllocationCounter counter;

        for (int block = 0; block < 200; ++block)
            if (render() == 0.0f)
                break;

        return counter.getDeallocations();
    }

    VLAudioProcessor& processor;
    juce::AudioBuffer<float> output;
};

void writeOneSecondTone (LoadedPreset& loaded)
{
    vltest::AudioFileSpec spec;
    spec.frames = 48000;
    loaded.writeSample ("tone.wav", spec);
}
} // namespace

TEST (RetiredZone, APlayerLettingGoOfARemovedZoneFreesNothingAndThePoolFreesItLater)
{
    LoadedPreset loaded;
    writeOneSecondTone (loaded);
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups><group>"
                              "<sample path='tone.wav' playbackMode='memory' release='0.02'/>"
                              "</group></groups></Vellichordium>"));

    Renderer renderer (*loaded.processor);

    // One whole note first, so the tail below only does what a tail always does.
    renderer.noteOn();
    ASSERT_GT (renderer.render(), 0.0f) << "the zone does not sound";
    renderer.noteOff();
    renderer.renderTailCountingFrees();

    renderer.noteOn();
    ASSERT_GT (renderer.render(), 0.0f);

    const auto retiredBefore = VLReleasePool::getInstance().getNumRetired();
    loaded.groupNode (0).removeChild (loaded.sampleNode (0, 0), nullptr);
    EXPECT_EQ (VLReleasePool::getInstance().getNumRetired(), retiredBefore + 1) << "the playing zone was not kept";

    renderer.noteOff();
    EXPECT_EQ (renderer.renderTailCountingFrees(), 0u) << "the player's release freed memory";

    VLReleasePool::getInstance().purge();
    EXPECT_EQ (VLReleasePool::getInstance().getNumRetired(), retiredBefore) << "the released zone was not freed";
}

// A group that leaves the preset stays whole until the engine has rendered two more
// blocks, as a render under way may still read it through a zone it had just picked.
TEST (RetiredZone, ARemovedGroupIsFreedOnlyOnceTheEngineHasRenderedOnPastIt)
{
    LoadedPreset loaded;
    writeOneSecondTone (loaded);
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups>"
                              "<group><sample path='tone.wav' playbackMode='memory'/></group>"
                              "<group><sample path='tone.wav' playbackMode='memory'/></group>"
                              "<group><sample path='tone.wav' playbackMode='memory'/></group>"
                              "</groups></Vellichordium>"));

    auto& instrument = loaded.processor->instrument;
    Renderer renderer (*loaded.processor);
    renderer.noteOn();

    auto* firstGroup = &loaded.group (0);
    const VLSamplerSound::Ptr zone (&loaded.zone (0, 0));
    instrument.groupsTree.removeChild (0, nullptr);

    ASSERT_EQ (instrument.retiredGroups.size(), 1u);
    EXPECT_EQ (instrument.retiredGroups.front().group.get(), firstGroup);
    EXPECT_EQ (zone->getGroup(), nullptr) << "a player can still reach the group through its zone";
    EXPECT_FALSE (loaded.processor->sampler.containsSound (zone.get())) << "the engine still offers the removed group's zone";
    EXPECT_TRUE (loaded.processor->sampler.containsSound (&loaded.zone (0, 0)));

    // Removing another group before the engine rendered keeps both.
    renderer.render();
    instrument.groupsTree.removeChild (0, nullptr);
    EXPECT_EQ (instrument.retiredGroups.size(), 2u);

    renderer.render();
    renderer.render();
    instrument.groupsTree.removeChild (0, nullptr);
    ASSERT_EQ (instrument.retiredGroups.size(), 1u) << "groups rendered past were not freed";
    EXPECT_NE (instrument.retiredGroups.front().group.get(), firstGroup);
}

// A group the editor adds while the instrument runs plays through its own effects at once.
TEST (RetiredZone, AGroupAddedAfterLoadPlaysThroughItsEffects)
{
    LoadedPreset loaded;
    writeOneSecondTone (loaded);
    ASSERT_TRUE (loaded.load ("<Vellichordium><groups>"
                              "<group><sample path='tone.wav' playbackMode='memory' loNote='0' hiNote='10'/></group>"
                              "</groups></Vellichordium>"));

    Renderer renderer (*loaded.processor);
    auto added = juce::ValueTree::fromXml ("<group><sample path='tone.wav' playbackMode='memory'/>"
                                           "<effects><effect type='gain' levelUnit='linear' level='0'/></effects></group>");
    loaded.processor->instrument.groupsTree.appendChild (added, nullptr);
    loaded.processor->fileManager.beginSampleLoading();     // as the editor does after adding zones
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return loaded.zone (1, 0).isPreloadReady(); }, 20000));

    renderer.noteOn();
    renderer.render();
    EXPECT_EQ (renderer.render(), 0.0f) << "the added group's gain of 0 was not applied";
    renderer.noteOff();
}
