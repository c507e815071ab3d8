/*
 * Renders zones through a wave player and checks which output channels and buses get the signal,
 * and at what level. The tests write a WAV file, load it as a zone with route attributes, start a
 * note and read the fixture's `renderedOutput` and `renderedBuses`. Two tests use a constant
 * signal, so a single sample gives a route's gain. The other two use a sine and compare whole
 * renders sample by sample, because they are about exact equality between the player's ways of
 * adding. The player adds to what a buffer holds, so buffers made in a test must be filled or
 * cleared before rendering.
 */
#include "VLWavePlayerFixture.h"

#include <engine/samples/VLSamplerSound.h>

using vltest::WavePlayerTest;

TEST_F (WavePlayerTest, AZonesRoutesReachEveryKindOfDestination)
{
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    // The signal lands in the destinations of outputs 1, 2 and 8. Output 3 has volume 0 and output
    // 4 names no existing target, and neither may disturb the others. Output 8 gives no volume and
    // is expected at the plain level.
    loadZones ("<sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\" pan=\"-100\" "
               "output1Target=\"AUX_STEREO_OUTPUT_16\" output1Volume=\"0.5\" "
               "output2Target=\"BUS_3\" output2Volume=\"2\" "
               "output3Target=\"MAIN_OUTPUT\" output3Volume=\"0\" "
               "output4Target=\"NO_SUCH_OUTPUT\" "
               "output8Target=\"AUX_STEREO_OUTPUT_1\"/>");

    auto player = makePlayer();
    start (*player, zone());
    render (*player, 1024);

    const auto level = 0.5f * 0.70710677f * 0.70710677f;    // left only: zone pan hard left, group and instrument centred
    // Auxiliary pair n starts at channel 2n, after the main pair, so pair 16 is channels 32 and 33
    // and pair 1 starts at channel 2. The level is 0.5 * 0.7071 * 0.7071 = 0.25, which gives 0.125
    // here, 0.5 on bus 3 and 0.25 on channel 2. Sample 1000 lies well past the note's opening gain
    // ramp.
    EXPECT_NEAR (renderedOutput.getSample (32, 1000), level * 0.5f, 1.0e-6f);
    EXPECT_EQ (renderedOutput.getSample (33, 1000), 0.0f);
    EXPECT_NEAR (renderedBuses[3].getSample (0, 1000), level * 2.0f, 1.0e-6f);
    EXPECT_NEAR (renderedOutput.getSample (2, 1000), level, 1.0e-6f);

    EXPECT_EQ (renderedBuses[0].getMagnitude (0, 1024), 0.0f) << "a route with volume 0 is skipped";
    EXPECT_EQ (renderedOutput.getMagnitude (0, 0, 1024), 0.0f);

    // A host with only the main pair: the auxiliary routes are skipped, the bus still plays.
    juce::AudioBuffer<float> narrow (2, 256);
    narrow.clear();
    std::array<juce::AudioBuffer<float>, 17> buses;
    std::array<juce::AudioBuffer<float>*, 17> pointers {};

    for (size_t i = 0; i < buses.size(); ++i)
    {
        buses[i].setSize (2, 256);
        buses[i].clear();
        pointers[i] = &buses[i];
    }

    // The same note plays on from the first render; the file's 48000 frames leave plenty to play.
    // Channels 32, 33 and 2 do not exist in this buffer, so those routes have to be dropped rather
    // than written past its end or folded onto the main pair.
    player->render (narrow, { pointers.data(), pointers.size() }, 0, 256, nullptr);
    EXPECT_EQ (narrow.getMagnitude (0, 256), 0.0f);
    EXPECT_NEAR (buses[3].getSample (0, 255), level * 2.0f, 1.0e-6f);

    // No bus buffers at all.
    player->render (narrow, {}, 0, 256, nullptr);
    EXPECT_EQ (narrow.getMagnitude (0, 256), 0.0f);
}

TEST_F (WavePlayerTest, RoutesChangedWhileANotePlaysTakeEffectAtTheNextBlock)
{
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    loadZones ("<sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\"/>");

    auto player = makePlayer();
    start (*player, zone());
    // Reads the last sample of the latest block, so a gain that glides after a route change has
    // the whole block to settle before it is compared.
    const auto mainLevel = [this] { return renderedBuses[0].getSample (0, blockSize - 1); };

    render (*player, blockSize);
    const auto level = mainLevel();
    // If the level were zero, every expectation in the table below would also hold for a silent
    // player.
    ASSERT_GT (level, 0.1f);

    // Routes switched on and off, in any order, one at a time, as an editor sets them.
    struct Step
    {
        const char* name;
        const char* value;
        float main, bus2, bus5;
    };

    // Each row changes one property and keeps what earlier rows set, so the order matters. After
    // row 2 only output 6 plays, into bus 5; row 3 adds output 3 into bus 2. Row 5 brings the main
    // level back through output 8 while output 1 is still off. Row 7 leaves the note with no route
    // at all, and row 8 shows that it went on running and can be heard again.
    const Step steps[] = {
        { "output6Target", "BUS_5", level, 0.0f, level },
        { "output1Target", "NO_OUTPUT", 0.0f, 0.0f, level },
        { "output3Target", "BUS_2", 0.0f, level, level },
        { "output6Target", "NO_OUTPUT", 0.0f, level, 0.0f },
        { "output8Target", "MAIN_OUTPUT", level, level, 0.0f },
        { "output3Target", "NO_OUTPUT", level, 0.0f, 0.0f },
        { "output8Target", "NO_OUTPUT", 0.0f, 0.0f, 0.0f },
        { "output1Target", "MAIN_OUTPUT", level, 0.0f, 0.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.name) + "=" + step.value);
        // The property is set on the loaded preset without reloading it, so the change has to
        // reach the note that is already playing.
        preset.sampleNode (0, 0).setProperty (step.name, step.value, nullptr);
        render (*player, blockSize);

        EXPECT_NEAR (mainLevel(), step.main, 1.0e-6f);
        EXPECT_NEAR (renderedBuses[2].getSample (0, blockSize - 1), step.bus2, 1.0e-6f);
        EXPECT_NEAR (renderedBuses[5].getSample (0, blockSize - 1), step.bus5, 1.0e-6f);
    }
}

TEST_F (WavePlayerTest, APlayerAddsIntoSoundingDestinationsExactlyWhatItPlaysIntoSilentOnes)
{
    // Where it can, the player adds its samples straight into its route, into cleared
    // destinations as into sounding ones; otherwise it stores the block and adds it in
    // passes, which copy into silence. Sounding or silent, the sums must agree to the bit.
    struct Case
    {
        const char* name;
        const char* zoneAttributes;
        const char* groupAttributes;
        const char* effects;
    };

    // Gains such as 0.3 and 0.7 have no exact binary form, so applying them in another order can
    // round differently and show in the last bit. Route volumes 0.5 and 2 are powers of two and
    // scale exactly.
    const Case cases[] = {
        { "memory, main output", "playbackMode=\"memory\"", "volume=\"0.3\"", "" },
        { "streamed, one auxiliary route", "playbackMode=\"auto\" output1Target=\"AUX_STEREO_OUTPUT_2\" output1Volume=\"0.5\"",
          "volume=\"0.7\" pan=\"20\"", "" },
        { "two routes", "playbackMode=\"memory\" output2Target=\"BUS_3\" output2Volume=\"2\"", "volume=\"0.3\"", "" },
        { "a group effect", "playbackMode=\"memory\"", "volume=\"0.3\"",
          "<effects><effect type=\"lowpass\" frequency=\"3000\"/></effects>" },
        // A group gain or route volume of exactly 1 is not multiplied in at all.
        { "memory, unit group gain and route volume", "playbackMode=\"memory\"", "volume=\"1\"", "" },
        { "streamed, unit group gain, route volume 0.5", "playbackMode=\"auto\" output1Volume=\"0.5\"", "volume=\"1\" pan=\"-30\"", "" },
    };

    constexpr float sounding = 0.25f;
    constexpr int numSamples = 4 * blockSize;
    writeSample ("tone.wav", 44100, 2, 48000, vltest::sineSignal (330.0, 44100));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadZones (juce::String (c.effects) + "<sample path=\"tone.wav\" rootNote=\"60\" loopEnabled=\"1\" loopStart=\"100\" "
                       "loopEnd=\"40000\" " + c.zoneAttributes + "/>",
                   c.groupAttributes);

        // This player renders into silence and supplies the reference. The second one gets the
        // same zone, note, velocity and read buffer size, so only the contents of the destinations
        // differ.
        auto alone = makePlayer (1);
        alone->getLoader().setReadBufferSize (8192);
        start (*alone, zone(), 67, 0.8f);
        render (*alone, numSamples);

        auto player = makePlayer (2);
        player->getLoader().setReadBufferSize (8192);
        start (*player, zone(), 67, 0.8f);

        juce::AudioBuffer<float> output (outputChannels, blockSize);
        std::array<juce::AudioBuffer<float>, 17> buses;
        std::array<juce::AudioBuffer<float>*, 17> pointers {};

        for (size_t i = 0; i < buses.size(); ++i)
        {
            buses[i].setSize (2, blockSize);
            pointers[i] = &buses[i];
        }

        auto mismatches = 0;

        // The destinations are refilled before each block, because the previous block's sum is
        // still in them. The reference is one long render, hence the offset `done + i`.
        for (int done = 0; done < numSamples; done += blockSize)
        {
            for (int channel = 0; channel < outputChannels; ++channel)
                juce::FloatVectorOperations::fill (output.getWritePointer (channel), sounding, blockSize);

            for (auto& bus : buses)
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (bus.getWritePointer (channel), sounding, blockSize);

            player->render (output, { pointers.data(), pointers.size() }, 0, blockSize, nullptr);

            for (int i = 0; i < blockSize; ++i)
            {
                for (int channel = 0; channel < outputChannels; ++channel)
                    mismatches += output.getSample (channel, i) != sounding + renderedOutput.getSample (channel, done + i);

                // Destinations without a route are compared too: their reference is 0, so they
                // must still hold exactly 0.25. The exact comparison works because the expected
                // value is one float addition, as is the player's own; adding in two steps could
                // round differently.
                for (size_t b = 0; b < buses.size(); ++b)
                    for (int channel = 0; channel < 2; ++channel)
                        mismatches += buses[b].getSample (channel, i) != sounding + renderedBuses[b].getSample (channel, done + i);
            }
        }

        EXPECT_EQ (mismatches, 0);
        // Two silent renders would match as well, so some sound is required. The auxiliary case
        // sounds in the output channels and the others in bus 0, which is why both magnitudes are
        // summed.
        EXPECT_GT (renderedOutput.getMagnitude (0, numSamples) + renderedBuses[0].getMagnitude (0, numSamples), 0.01f);
    }
}

TEST_F (WavePlayerTest, IntoAClearedBusTheDirectAddAndTheSeparatePassesGiveTheSameSamples)
{
    // With one route the player adds straight into the cleared main bus; a second route
    // makes it store its block, scale it and copy it in with the separate passes. The
    // main bus must come out the same to the bit either way.
    const char* modes[] = { "playbackMode=\"memory\"", "playbackMode=\"auto\"" };
    writeSample ("tone.wav", 44100, 2, 48000, vltest::sineSignal (330.0, 44100));

    for (const auto* mode : modes)
    {
        SCOPED_TRACE (mode);
        // Starts empty for each mode, and its zero length marks the first pass of the inner loop.
        // That pass, with one route, fills it; the pass with two routes is compared against it.
        juce::AudioBuffer<float> direct;

        for (const auto* secondRoute : { "", "output2Target=\"BUS_3\" output2Volume=\"2\"" })
        {
            loadZones (juce::String ("<sample path=\"tone.wav\" rootNote=\"60\" loopEnabled=\"1\" loopStart=\"100\" "
                                     "loopEnd=\"40000\" output1Volume=\"0.5\" ") + mode + " " + secondRoute + "/>",
                       "volume=\"0.3\" pan=\"20\"");

            auto player = makePlayer();
            player->getLoader().setReadBufferSize (8192);
            start (*player, zone(), 67, 0.8f);
            render (*player, 4 * blockSize, 64);

            if (direct.getNumSamples() == 0)
            {
                // A copy is needed because the next pass renders into the fixture's buses again.
                direct.makeCopyOf (renderedBuses[0]);
                continue;
            }

            auto mismatches = 0;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < direct.getNumSamples(); ++i)
                    mismatches += renderedBuses[0].getSample (channel, i) != direct.getSample (channel, i);

            EXPECT_EQ (mismatches, 0);
            EXPECT_GT (renderedBuses[3].getMagnitude (0, 4 * blockSize), 0.01f) << "the second route plays";
        }

        EXPECT_GT (direct.getMagnitude (0, 4 * blockSize), 0.01f);
    }
}
