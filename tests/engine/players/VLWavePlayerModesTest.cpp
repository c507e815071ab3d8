#include "VLWavePlayerFixture.h"

#include <engine/samples/VLSamplerSound.h>

#include <cmath>

namespace
{
using vltest::WavePlayerTest;

/** A tone rich enough that any misplaced frame shows: two partials and a slow sweep. */
float richTone (int channel, int frame)
{
    const auto t = (double) frame / 44100.0;
    return (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t)
                    + 0.2 * std::sin (juce::MathConstants<double>::twoPi * (1210.0 + 300.0 * t) * t + channel))
         * (channel == 0 ? 1.0f : -0.7f);
}

class WavePlayerModesTest : public WavePlayerTest
{
protected:
    /** Renders the zone's note once in memory mode and once streamed, on fresh players. */
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderBothWays (int note, int numSamples, int readBufferSize = 0)
    {
        auto& z = zone();

        z.setPlaybackMode (VLWavePlayer::memoryMode);
        auto memoryPlayer = makePlayer (1);
        start (*memoryPlayer, z, note);
        const auto fromMemory = render (*memoryPlayer, numSamples, 200);

        z.setPlaybackMode (0);
        auto streamingPlayer = makePlayer (2);
        streamingPlayer->getLoader().setReadBufferSize (readBufferSize);
        start (*streamingPlayer, z, note);
        EXPECT_EQ (streamingPlayer->engineMode, VLWavePlayer::streamingMode);

        const auto streamed = renderWaitingForFills (*streamingPlayer, numSamples, 200);
        EXPECT_EQ (streamingPlayer->getLoader().getFramesMissed(), 0);
        return { fromMemory, streamed };
    }

    /** Like render, but lets each background fill finish first, as a deterministic host
        would; the fills a block queues start at its end, as in the sampler's blocks. */
    juce::AudioBuffer<float> renderWaitingForFills (VLWavePlayer& player, int numSamples, int block)
    {
        juce::AudioBuffer<float> result (2, numSamples);

        for (int done = 0; done < numSamples; done += block)
        {
            const auto length = juce::jmin (block, numSamples - done);

            for (int i = 0; i < 2000 && player.getLoader().isFillPending(); ++i)
                juce::Thread::sleep (1);

            const auto piece = [&]
            {
                const VLJobPool::WakeBatch fillWakes (*pool);
                return render (player, length, length);
            }();

            for (int channel = 0; channel < 2; ++channel)
                result.copyFrom (channel, done, piece, channel, 0, length);
        }

        return result;
    }

    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        auto largest = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }

    static float peak (const juce::AudioBuffer<float>& buffer)
    {
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }
};
} // namespace

TEST_F (WavePlayerModesTest, MemoryAndStreamingRenderTheSameNote)
{
    struct Case
    {
        const char* attributes;
        int channels;
        int note;
        int numSamples;
    };

    const Case cases[] = {
        { "", 1, 67, 30000 },                                                     // to the end and past it
        { "", 2, 55, 20000 },
        { "loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"2999\"", 2, 72, 30000 },
        { "loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"2999\" loopCrossfade=\"300\"", 1, 66, 30000 },
        { "loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"2999\" loopCrossfade=\"300\" loopCrossfadeMode=\"linear\"", 2, 61, 30000 },
        { "loopEnabled=\"1\" loopStart=\"500\" loopEnd=\"530\"", 1, 79, 20000 },  // a loop shorter than a step of some blocks
        { "start=\"700\" end=\"9000\"", 1, 48, 30000 },
        // Far above the file's pitch, a block needs more frames than the stream scratch holds.
        { "tuning=\"60\" loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"18999\"", 2, 67, 6000 },
        { "tuning=\"200\" loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"18999\" loopCrossfade=\"300\"", 1, 60, 3000 },
        { "tuning=\"60\"", 2, 66, 3000 },                                      // to the end within a block
    };

    for (const auto& c : cases)
    {
        writeSample ("tone.wav", 44100, c.channels, 20000, richTone);
        loadZones ("<sample path=\"tone.wav\" rootNote=\"60\" " + juce::String (c.attributes) + "/>");

        for (const auto readBufferSize : { 0, 4096 })
        {
            const auto [fromMemory, streamed] = renderBothWays (c.note, c.numSamples, readBufferSize);
            EXPECT_GT (peak (fromMemory), 0.05f) << c.attributes;
            EXPECT_LT (largestDifference (fromMemory, streamed), 1.0e-5f)
                << c.attributes << ", note " << c.note << ", read buffers of " << readBufferSize;
        }
    }
}

TEST_F (WavePlayerModesTest, ShortLoopsPlayInTuneAtAnyIncrement)
{
    // One period of a 1200 Hz sine is exactly 40 frames at 48 kHz: a 40-frame loop
    // of it is seamless, and played at 3.5 times its speed it must sound at 4200 Hz.
    writeSample ("cycle.wav", 48000, 1, 4000, vltest::sineSignal (1200.0, 48000));
    const auto semitones = 12.0 * std::log2 (3.5);
    loadZones ("<sample path=\"cycle.wav\" rootNote=\"60\" loopEnabled=\"1\" loopStart=\"400\" loopEnd=\"439\" tuning=\""
               + juce::String (semitones, 10) + "\"/>");

    const auto [fromMemory, streamed] = renderBothWays (60, 48000);

    for (const auto* rendered : { &fromMemory, &streamed })
    {
        const auto measured = vltest::measureFrequency (rendered->getReadPointer (0), rendered->getNumSamples(), sampleRate, 4800);
        EXPECT_NEAR (vltest::centsBetween (measured, 4200.0), 0.0, 1.0) << measured;
    }
}

TEST_F (WavePlayerModesTest, ABlockLongerThanPreparedPlaysAsShortBlocksDo)
{
    // The players are prepared for blocks of 256; a host may still send a longer one, and the
    // slice storage the players share then grows on the audio thread. Every block here is a
    // whole number of slices, so the note must come out the same to the bit either way.
    writeSample ("tone.wav", 44100, 2, 20000, richTone);
    loadZones ("<sample path=\"tone.wav\" rootNote=\"60\" playbackMode=\"memory\" "
               "loopEnabled=\"1\" loopStart=\"1000\" loopEnd=\"2999\" loopCrossfade=\"300\"/>");

    const int blocks[] = { 64, 4096, 128, 2048, 64 };
    const auto total = 64 + 4096 + 128 + 2048 + 64;

    auto shortBlocks = makePlayer (1);
    start (*shortBlocks, zone(), 64);
    const auto expected = render (*shortBlocks, total, 64);

    auto mixedBlocks = makePlayer (2);
    start (*mixedBlocks, zone(), 64);
    juce::AudioBuffer<float> rendered (2, total);

    for (int done = 0; const auto block : blocks)
    {
        const auto piece = render (*mixedBlocks, block, block);

        for (int channel = 0; channel < 2; ++channel)
            rendered.copyFrom (channel, done, piece, channel, 0, block);

        done += block;
    }

    EXPECT_GT (peak (expected), 0.05f);
    EXPECT_EQ (largestDifference (expected, rendered), 0.0f);
}

TEST_F (WavePlayerModesTest, AnEndMovedWhileANotePlaysEndsItThereAtTheNextBlock)
{
    // A note keeps what it worked out of its zone's settings from block to block; an edit
    // must still reach the very next block, in either mode.
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    loadZones ("<sample path=\"dc.wav\" rootNote=\"60\"/>");
    constexpr int block = 200, newEnd = 700;

    for (const auto mode : { (int) VLWavePlayer::memoryMode, 0 })
    {
        SCOPED_TRACE (mode);
        zone().setPlaybackMode (mode);
        zone().setEnd (-1);
        auto player = makePlayer (mode + 1);
        start (*player, zone());

        const auto before = renderWaitingForFills (*player, 2 * block, block);
        ASSERT_GT (before.getSample (0, 2 * block - 1), 0.1f);

        // Frames 400 on are played after the edit: up to the new end, then nothing.
        zone().setEnd (newEnd);
        const auto after = renderWaitingForFills (*player, 3 * block, block);
        const auto lastPlayed = newEnd - 2 * block;

        EXPECT_GT (after.getSample (0, lastPlayed), 0.1f);
        EXPECT_EQ (after.getMagnitude (0, lastPlayed + 1, 3 * block - lastPlayed - 1), 0.0f);
        EXPECT_FALSE (player->isBoundToNote());
    }
}
