/*
 * Checks a wave player together with its group's effects, from preset to rendered sound. A preset
 * with a 5 kHz tone, a lowpass and a velocity binding is loaded, and a player is given the group's
 * chain before its first note. Starting a note applies the velocity to the player's own filter,
 * and rendering runs the sound through it. Cutoffs are read directly, and the audible effect is
 * judged by level. The last test requires that playing notes does no heap work.
 */
#include "VLWavePlayerFixture.h"

#include "support/VLAllocationCounter.h"

#include <effects/filters/VLFilterProcessor.h>
#include <engine/voices/VLGroup.h>
#include <engine/voices/VLMPESampler.h>
#include <engine/samples/VLSamplerSound.h>
#include <foundation/ids/VLIds.h>

namespace
{
using vltest::WavePlayerTest;

class WavePlayerEffectsTest : public WavePlayerTest
{
protected:
    // Setting ampVelTrack to 0 keeps velocity from changing the volume, so a level difference
    // comes from the filter. Playing root note 60 keeps the tone at 5 kHz. The binding's
    // effectIndex 0 points at the lowpass, the group's first effect.
    void loadFilteredTone (const juce::String& bindingAttributes, const juce::String& sampleAttributes = "playbackMode=\"memory\"")
    {
        writeSample ("tone.wav", 48000, 1, 48000 * 2, vltest::sineSignal (5000.0, 48000));
        ASSERT_TRUE (preset.load ("<Vellichordium><midi><velocity><binding level=\"group\" type=\"effect\" effectIndex=\"0\" "
                                  + bindingAttributes + "/></velocity></midi><groups><group><effects>"
                                  "<effect type=\"lowpass\" frequency=\"5000\"/></effects>"
                                  "<sample path=\"tone.wav\" rootNote=\"60\" ampVelTrack=\"0\" " + sampleAttributes + "/></group></groups></Vellichordium>"));
    }

    // Gives null when the group has no chain or its first effect is another type. The local
    // reference to the chain ends on return, so the pointer is good just as long as the player
    // keeps that chain.
    VLFilterProcessor* filterOf (VLWavePlayer& player)
    {
        const auto chain = player.getEffectChains().find (&preset.group (0));
        return chain != nullptr ? dynamic_cast<VLFilterProcessor*> (chain->getProcessor (0)) : nullptr;
    }

    // Measures the first channel from the given sample to the end, which lets a test skip the
    // onset.
    static float rms (const juce::AudioBuffer<float>& buffer, int from)
    {
        return buffer.getRMSLevel (0, from, buffer.getNumSamples() - from);
    }
};
} // namespace

TEST_F (WavePlayerEffectsTest, VelocitySetsThePlayersOwnFilterAtEveryNote)
{
    struct Case
    {
        const char* bindingAttributes;
        float velocities[3];
        float cutoffs[3];
    };

    // With "add" the result is 5000 + 1100 = 6100 Hz for all three notes; building on the previous
    // note's cutoff would give 7200 Hz at the second.
    const Case cases[] = {
        { "parameter=\"FX_FILTER_FREQUENCY\"", { 0.5f, 0.9f, 0.0f }, { 1100.0f, 11000.0f, 140.0f } },
        // Added to the setting's cutoff every time, not to the previous note's.
        { "parameter=\"FX_FILTER_FREQUENCY\" modBehavior=\"add\"", { 0.5f, 0.5f, 0.5f }, { 6100.0f, 6100.0f, 6100.0f } },
    };

    for (const auto& c : cases)
    {
        loadFilteredTone (c.bindingAttributes);
        auto player = makePlayer();
        const auto binding = (*preset.processor->instrument.velocityBindings.get())[0]->getSettings();

        for (int n = 0; n < 3; ++n)
        {
            // The same player takes all three notes, so whatever the last one left in the filter
            // is there when the next begins.
            start (*player, zone(), 60, c.velocities[n]);
            auto* filter = filterOf (*player);
            ASSERT_NE (filter, nullptr);
            EXPECT_NEAR (filter->getCutoff(), c.cutoffs[n], 0.01f) << c.bindingAttributes << ", note " << n;
            render (*player, 512);
        }

        EXPECT_EQ ((*preset.processor->instrument.velocityBindings.get())[0]->getSettings(), binding) << "the binding is never rewritten";
    }
}

TEST_F (WavePlayerEffectsTest, TheGroupsEffectsShapeTheNote)
{
    loadFilteredTone ("parameter=\"FX_FILTER_FREQUENCY\"");
    auto player = makePlayer();

    start (*player, zone(), 60, 1.0f);      // cutoff 22 kHz: the 5 kHz tone passes
    // The level is taken from the second half, after the note's start and the filter have settled.
    const auto open = rms (render (*player, 9600), 4800);

    start (*player, zone(), 60, 0.0f);      // cutoff 140 Hz: it is filtered away
    const auto closed = rms (render (*player, 9600), 4800);

    EXPECT_GT (open, 0.1f);
    // Less than a hundredth of the open level means at least 40 dB of damping.
    EXPECT_LT (closed, open * 0.01f);
}

TEST_F (WavePlayerEffectsTest, ChainsAreReadyBeforeTheNoteAndRebuiltWhenTheGroupChanges)
{
    loadFilteredTone ("parameter=\"FX_FILTER_FREQUENCY\"");
    auto player = makePlayer();
    auto& group = preset.group (0);

    // Found before a note has started, so building and preparing the chain is not left to the note
    // start.
    const auto before = player->getEffectChains().find (&group);
    ASSERT_NE (before, nullptr);
    EXPECT_EQ (before->getNumSlots(), 1);
    EXPECT_TRUE (before->isPrepared());

    start (*player, zone(), 60, 0.5f);
    EXPECT_EQ (player->getEffectChains().find (&group), before) << "a note start makes no chain";

    // A new effect of the group: the sampler hands the group to every player on the message thread.
    group.effectSettings.add (std::make_shared<VLEffectSetting> (preset.processor->fileManager,
                                                                 juce::ValueTree::fromXml ("<effect type=\"gain\"/>")));
    // The setting was added to the group by hand, so the player has to be told; the note from
    // above is still playing at this point.
    player->updateGroupEffects (group);

    EXPECT_EQ (player->getEffectChains().find (&group), before);
    // The pointer taken earlier sees the second slot, which shows that the chain was extended in
    // place and not swapped.
    EXPECT_EQ (before->getNumSlots(), 2);
    render (*player, 512);
}

TEST_F (WavePlayerEffectsTest, VoiceLevelEffectsCanBeSwitchedOff)
{
    loadFilteredTone ("parameter=\"FX_FILTER_FREQUENCY\"");
    auto& sampler = preset.processor->sampler;
    // Made by hand to give it the sampler that holds the switch. The playback settings and the
    // group's effects must therefore be passed in here before the first note.
    VLWavePlayer::Ptr player (new VLWavePlayer (&sampler, nullptr, &tempo, pool, 1));
    player->setPlaybackSettings (sampleRate, blockSize);
    player->updateGroupEffects (preset.group (0));

    // Velocity 0 would close the filter to 140 Hz, so a clear tone shows that the chain was
    // bypassed.
    sampler.setDisableVoiceLevelEffects (true);
    start (*player, zone(), 60, 0.0f);
    EXPECT_GT (rms (render (*player, 9600), 4800), 0.1f);

    // The same player has to follow the switch back at its next note, without its effects being
    // handed over again.
    sampler.setDisableVoiceLevelEffects (false);
    start (*player, zone(), 60, 0.0f);
    EXPECT_LT (rms (render (*player, 9600), 4800), 0.01f);
}

TEST_F (WavePlayerEffectsTest, NotesAllocateNothingOnceThePlayerIsPrepared)
{
    for (const auto* mode : { "memory", "auto" })
    {
        // The loop, crossfade, attack and release bring those parts of the render path into the
        // counted notes too.
        loadFilteredTone ("parameter=\"FX_FILTER_FREQUENCY\"",
                          juce::String ("playbackMode=\"") + mode + "\" loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"40000\" "
                          "loopCrossfade=\"500\" attack=\"0.01\" release=\"0.01\"");
        auto player = makePlayer();
        player->getLoader().setReadBufferSize (8192);
        auto modulation = std::make_shared<VLModulationData> (4, 4);

        // The buffers, like the modulation data, are made before counting starts, so the test's
        // own memory stays out of the result.
        juce::AudioBuffer<float> output (outputChannels, blockSize);
        std::array<juce::AudioBuffer<float>, 17> buses;
        std::array<juce::AudioBuffer<float>*, 17> pointers {};

        for (size_t i = 0; i < buses.size(); ++i)
        {
            buses[i].setSize (2, blockSize);
            pointers[i] = &buses[i];
        }

        auto playNote = [&] (float velocity, int pitchNote)
        {
            player->startNote (pitchNote, velocity, &zone(), 0.5f, 7, 0.0f);

            for (int block = 0; block < 200; ++block)
            {
                // The release begins at block 150, and the 50 blocks left render the note's end
                // within the counted span.
                if (block == 150)
                    player->stopNote (true, 0.0f);

                // Blocks of varying length, as JUCE's sub-blocks are.
                const auto length = block % 3 == 0 ? blockSize : blockSize / 3;
                player->render (output, { pointers.data(), pointers.size() }, 0, length, modulation);
            }
        };

        start (*player, zone());     // loads the whole-file buffer in memory mode
        playNote (0.7f, 60);         // warm-up

        // Counting covers two whole notes whose velocities and pitches differ from the warm-up, so
        // a new cutoff or playback rate must not need memory either.
        vltest::ScopedAllocationCounter counter;
        playNote (0.3f, 67);
        playNote (0.9f, 55);
        EXPECT_EQ (counter.getAllocations(), 0u) << mode;
        EXPECT_EQ (counter.getDeallocations(), 0u) << mode;
    }
}
