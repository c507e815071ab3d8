/*
 * Checks when a note begins, ends, repeats and is released, and when its player becomes free
 * again. Most tests play a constant 0.5 at 48000 Hz on its root note, so one file frame gives one
 * output sample and a time can be read as the index of the first or last sound. Many cases run
 * once from memory and once in the "auto" mode, and both must give the same indices. A test loads
 * its zone, makes a player, starts it and renders; stopping a note comes between two renders, and
 * the indices of the second count from the stop.
 */
#include "VLWavePlayerFixture.h"

#include <engine/samples/VLSamplerSound.h>

#include <limits>

namespace
{
using vltest::WavePlayerTest;

/** Index of the first sample whose magnitude exceeds a hair, or -1. */
int firstSound (const juce::AudioBuffer<float>& buffer, int from = 0)
{
    // Looks at channel 0 only. The result counts from the start of the buffer, not from `from`, so
    // it compares directly with absolute sample times.
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) > 1.0e-7f)
            return i;

    return -1;
}

/** Index of the last sample with sound, or -1. */
int lastSound (const juce::AudioBuffer<float>& buffer)
{
    // The decrement happens in the condition, so the scan starts at the last sample and an empty
    // buffer gives -1.
    for (int i = buffer.getNumSamples(); --i >= 0;)
        if (std::abs (buffer.getSample (0, i)) > 1.0e-7f)
            return i;

    return -1;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

class WavePlayerTimingTest : public WavePlayerTest
{
protected:
    // The default length of two seconds outlasts the notes that are stopped early; tests about the
    // sample's end pass a short length instead.
    void loadConstant (const juce::String& attributes, int frames = 48000 * 2)
    {
        writeSample ("dc.wav", 48000, 1, frames, [] (int, int) { return 0.5f; });
        loadZones ("<sample path=\"dc.wav\" rootNote=\"60\" " + attributes + "/>");
    }
};
} // namespace

TEST_F (WavePlayerTimingTest, StartDelaysCountInSecondsBeatsOrSamples)
{
    struct Case
    {
        const char* attributes;
        float bpm;
        int delaySamples;
    };

    // Half a beat at 120 bpm is 0.25 s, or 12000 samples, and one beat at 90 bpm is 0.667 s, or
    // 32000. Seconds and samples do not depend on the tempo.
    const Case cases[] = {
        { "delay=\"0.5\" delayUnit=\"beats\"", 120.0f, 12000 },
        { "delay=\"1\" delayUnit=\"beats\"", 90.0f, 32000 },
        { "delay=\"0.1\" delayUnit=\"seconds\"", 120.0f, 4800 },
        { "delay=\"300\" delayUnit=\"samples\"", 120.0f, 300 },
        { "delay=\"0\" delayUnit=\"beats\"", 120.0f, 0 },
    };

    for (const auto& c : cases)
    {
        for (const auto* mode : { "memory", "auto" })
        {
            loadConstant (c.attributes + juce::String (" playbackMode=\"") + mode + "\"");
            tempo.setBpm (c.bpm);
            auto player = makePlayer();
            start (*player, zone());

            // The first sample after the delay is silent too: the note's gains start from 0.
            const auto rendered = render (*player, c.delaySamples + 2000, 500);
            // With blocks of 500, the delays of 12000 and 32000 end on a block edge, while 4800
            // and 300 end inside a block.
            EXPECT_EQ (firstSound (rendered), c.delaySamples + 1) << c.attributes << ", " << mode;
        }
    }
}

TEST_F (WavePlayerTimingTest, ANoteStoppedDuringItsDelayNeverSounds)
{
    loadConstant ("delay=\"0.5\" delayUnit=\"beats\" release=\"1\"");
    tempo.setBpm (120.0f);

    for (const auto allowTailOff : { true, false })
    {
        auto player = makePlayer();
        start (*player, zone());
        // The delay is 12000 samples, so the stop comes halfway through it. The next 12000 samples
        // run past the point where the note would have begun, and even the one-second release must
        // not let it through.
        render (*player, 6000);
        player->stopNote (allowTailOff, 0.0f);

        EXPECT_EQ (player->note, -1);
        EXPECT_EQ (firstSound (render (*player, 12000)), -1);
    }
}

TEST_F (WavePlayerTimingTest, ANoteWithoutLoopStopsAtItsEnd)
{
    for (const auto* mode : { "memory", "auto" })
    {
        loadConstant (juce::String ("playbackMode=\"") + mode + "\"", 1000);
        auto player = makePlayer();
        start (*player, zone());

        // The 1000 frames end exactly on an edge between blocks of 100, and rendering goes on to
        // show that nothing follows. Index 999 is the file's last frame.
        const auto rendered = render (*player, 2048, 100);
        EXPECT_EQ (lastSound (rendered), 999) << mode;
        EXPECT_EQ (player->note, -1) << mode;
        EXPECT_EQ (player->sound, nullptr) << mode;
    }
}

TEST_F (WavePlayerTimingTest, RetriggerRestartsAfterTheIntervalWithItsDelay)
{
    for (const auto* mode : { "memory", "auto" })
    {
        loadConstant (juce::String ("playbackMode=\"") + mode + "\" retriggerEnabled=\"1\" retriggerInterval=\"2400\" "
                      "retriggerIntervalUnit=\"samples\" delay=\"100\" delayUnit=\"samples\"", 1000);
        auto player = makePlayer();
        start (*player, zone());

        const auto rendered = render (*player, 4800, 240);
        // The first pass sounds from 101 to 1099, so the second search starts at 1200. The
        // interval counts from the note's start: the restart is at 2400 and its delay of 100 moves
        // the sound to 2500, inside a block of 240.
        EXPECT_EQ (firstSound (rendered), 101) << mode;
        // The restart keeps the note's gains, so it sounds from its first sample.
        EXPECT_EQ (firstSound (rendered, 1200), 2400 + 100) << mode << ": silent while waiting, then delayed again";
        EXPECT_FALSE (player->isFree (true)) << mode;

        // A player waiting between passes is silent but still taken, even when releasing players
        // may be used. Stopping has to cancel the repeats, or the player would not come free.
        player->stopNote (true, 0.0f);
        EXPECT_FALSE (player->retriggerEnabled);
        render (*player, 4800, 240);
        EXPECT_TRUE (player->isFree (false)) << mode;
    }
}

TEST_F (WavePlayerTimingTest, ReleaseWithoutAnEnvelope)
{
    struct Case
    {
        const char* attributes;
        int silentFrom;     // -1: keeps sounding to the sample's end
    };

    const Case cases[] = {
        // A loop without an envelope fades out over 10 ms rather than looping on.
        { "ampEnvEnabled=\"0\" loopEnabled=\"1\" loopStart=\"0\" loopEnd=\"999\"", 480 + 64 },
        // A one-shot still plays to its end.
        { "ampEnvEnabled=\"0\"", -1 },
    };

    for (const auto& c : cases)
    {
        for (const auto* mode : { "memory", "auto" })
        {
            // The file has 4000 frames and 1000 are played before the stop. A one-shot therefore
            // has 3000 left and last sounds at index 2999 of the second render.
            loadConstant (c.attributes + juce::String (" playbackMode=\"") + mode + "\"", 4000);
            auto player = makePlayer();
            start (*player, zone());
            render (*player, 1000);
            player->stopNote (true, 0.0f);

            const auto rendered = render (*player, 4000, 64);
            const auto where = juce::String (c.attributes) + ", " + mode;

            if (c.silentFrom >= 0)
            {
                // The fade takes 480 samples, 10 ms at 48000 Hz. Sample 300 must be quieter than
                // sample 100, which rules out a hard cut at the end; the extra 64 samples allow
                // for one block.
                EXPECT_LT (std::abs (rendered.getSample (0, 300)), std::abs (rendered.getSample (0, 100))) << where;
                EXPECT_EQ (firstSound (rendered, c.silentFrom), -1) << where;
                EXPECT_EQ (player->note, -1) << where;
            }
            else
            {
                EXPECT_EQ (lastSound (rendered), 2999) << where;
                EXPECT_EQ (player->note, -1) << where;
            }
        }
    }
}

TEST_F (WavePlayerTimingTest, StoppingWithoutTailOffFreesAtOnce)
{
    loadConstant ("release=\"2\"");
    auto player = makePlayer();
    start (*player, zone());
    render (*player, 512);

    player->stopNote (true, 0.0f);
    EXPECT_FALSE (player->isFree (false));
    EXPECT_TRUE (player->isFree (true)) << "a releasing player counts as free when releasing players may be taken";

    // The second stop must cut short a release already under way, not be ignored because the note
    // was stopped before.
    player->stopNote (false, 0.0f);
    EXPECT_TRUE (player->isFree (false));
    EXPECT_EQ (firstSound (render (*player, 512)), -1);
}

TEST_F (WavePlayerTimingTest, AShorterReleaseTimeOverridesTheZones)
{
    loadConstant ("release=\"2\" releaseCurve=\"0\"");
    auto player = makePlayer();
    start (*player, zone());
    render (*player, 512);

    player->stopNote (true, 0.01f);
    // The override of 0.01 s is 480 samples, with 128 more as a margin. The zone's own two seconds
    // would be 96000, so the note could not have ended by now.
    render (*player, 480 + 128);
    EXPECT_EQ (player->note, -1);
}

TEST_F (WavePlayerTimingTest, UnplayableZonesRenderSilenceAndFreeThePlayer)
{
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    loadZones ("<sample path=\"missing.wav\" rootNote=\"60\"/><sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\"/>");

    auto player = makePlayer();
    start (*player, zone (0));
    EXPECT_EQ (firstSound (render (*player, 512)), -1);
    EXPECT_TRUE (player->isFree (false));

    // A sound that is not a zone.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override    { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    juce::SynthesiserSound::Ptr other (new OtherSound());
    EXPECT_FALSE (player->canPlaySound (other.get()));
    EXPECT_TRUE (player->canPlaySound (&zone (1)));
    // Starts the note despite the refusal above: the player itself has to cope with a foreign
    // sound and free itself.
    player->startNote (60, 1.0f, other.get(), 0.0f, 2, 0.0f);
    EXPECT_EQ (firstSound (render (*player, 512)), -1);
    EXPECT_TRUE (player->isFree (false));
}

TEST_F (WavePlayerTimingTest, AbsurdTuningGivesNoNaN)
{
    for (const auto tuning : { std::numeric_limits<double>::quiet_NaN(), 1.0e9, -1.0e9, std::numeric_limits<double>::infinity() })
    {
        for (const auto* mode : { "memory", "auto" })
        {
            writeSample ("tone.wav", 48000, 1, 48000, vltest::sineSignal (440.0, 48000));
            loadZones (juce::String ("<sample path=\"tone.wav\" rootNote=\"60\" playbackMode=\"") + mode + "\"/>");
            // Set on the zone directly, so the value does not pass through the preset's text. Used
            // as an exponent for pitch, 1.0e9 overflows to infinity and -1.0e9 underflows to zero,
            // so both extremes of playback speed are covered besides NaN.
            zone().setTuning (tuning);

            auto player = makePlayer();
            start (*player, zone());
            const auto rendered = render (*player, 4096);
            EXPECT_TRUE (allFinite (renderedOutput) && allFinite (rendered)) << tuning << ", " << mode;
        }
    }
}
