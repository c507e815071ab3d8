/*
 * Plays notes from small XML presets and checks their level, pitch, length, routing and memory
 * use. A test loads its oscillators, makes a player, starts a note and renders; results are then
 * read from the buses or from the player's own state. The player works in slices of at most 64
 * samples and sets the pitch at the start of each, and many of the expected numbers rest on that.
 */
#include "VLOscillatorPlayerFixture.h"

#include <engine/oscillators/FM6OperatorOscillator.h>
#include <engine/voices/VLGroup.h>
#include <foundation/ids/VLIds.h>
#include <processor/instrument/VLInstrument.h>
#include <support/VLAllocationCounter.h>

#include <cmath>

using vltest::OscillatorPlayerTest;
using vltest::peakOf;

namespace
{
constexpr float centred = 0.70710678f; // cos 45 degrees, one stage of a centred pan

// Equal temperament around note 69 at 440 Hz: note 81 gives 880. Fractions count too, so 60.5 lies
// a quarter tone above 60.
double hertzOf (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// Accepts every note and channel, so when a player refuses it, only its type can be the reason.
struct OtherSound final : juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};
} // namespace

TEST_F (OscillatorPlayerTest, LevelsFollowThePanStagesVelocityAndVolumes)
{
    // A level is the product of three pan stages: oscillator, group and global. A hard stage gives
    // 1 to its own side and 0 to the other, so pan -100 leaves 0.707 * 0.707 = 0.5 on the left.
    // With velocity tracking 0.5, velocity 0.2 gives 1 - 0.5 * (1 - 0.2) = 0.6.
    const struct
    {
        const char* attributes;
        float velocity, globalPan, left, right;
    } cases[] = {
        { "", 1.0f, 0.0f, centred * centred * centred, centred * centred * centred }, // about 0.354 a side
        { R"(pan="-100")", 1.0f, 0.0f, centred * centred, 0.0f },
        { R"(pan="100" groupPan="-100")", 1.0f, 0.0f, 0.0f, 0.0f },
        { "", 1.0f, 1.0f, 0.0f, centred * centred },
        { R"(volume="0.5")", 1.0f, 0.0f, 0.5f * centred * centred * centred, 0.5f * centred * centred * centred },
        { R"(ampVelTrack="0.5")", 0.2f, 0.0f, 0.6f * centred * centred * centred, 0.6f * centred * centred * centred },
        { R"(ampVelTrack="0")", 0.2f, 0.0f, centred * centred * centred, centred * centred * centred },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const juce::String attributes (c.attributes);

        // The group's pan lives on the group node; everything else on the oscillator.
        const auto groupPan = attributes.fromFirstOccurrenceOf ("groupPan=", true, false);
        const auto own = attributes.upToFirstOccurrenceOf ("groupPan=", false, false);
        loadOscillators ("<oscillator rootNote=\"69\" " + own + "/>", groupPan);
        // Written in every case, so that the hard right pan of one case cannot reach the next.
        preset.processor->instrument.globalPan = c.globalPan;

        auto player = makePlayer();
        player->startNote (69, c.velocity, &sound(), 1, 0.0f);
        const auto bus = render (*player, 4096);

        // Measuring starts at 256, well past the fade-in; the rest holds about 35 periods of 440
        // Hz, enough for samples to land close to the peak.
        EXPECT_NEAR (peakOf (bus, 0, 256, 4096), c.left, 1.0e-3f);
        EXPECT_NEAR (peakOf (bus, 1, 256, 4096), c.right, 1.0e-3f);

        // Every note fades in over its first 64 samples.
        EXPECT_EQ (bus.getSample (0, 0), 0.0f);
    }
}

TEST_F (OscillatorPlayerTest, KeyTrackingTuningAndBendSetThePitch)
{
    // The expected note is root + (note - root) * tracking + tuning + bend: key 72 over root 60 at
    // tracking 0.5 gives 60 + 12 * 0.5 = 66. With tracking 0 the bend has no effect either, hence
    // 60 for key 40 bent by 2.
    const struct
    {
        const char* attributes;
        int note;
        double bend, expectedNote;
    } cases[] = {
        { R"(rootNote="60")", 72, 0.0, 72.0 },
        { R"(rootNote="60" pitchKeyTrack="0")", 72, 0.0, 60.0 },  // every key plays the root
        { R"(rootNote="60" pitchKeyTrack="0")", 40, 2.0, 60.0 },
        { R"(rootNote="60" pitchKeyTrack="0.5")", 72, 0.0, 66.0 }, // half a semitone per key
        { R"(rootNote="60" pitchKeyTrack="0.5")", 61, 0.0, 60.5 },
        { R"(rootNote="60" tuning="0.5")", 60, 0.0, 60.5 },
        { R"(rootNote="60")", 60, -2.0, 58.0 },
        { R"(rootNote="60" waveform="no such wave")", 67, 0.0, 67.0 },  // unknown waveform: sine
        { R"(rootNote="60" waveform="formant")", 67, 0.0, 67.0 },
        { R"(rootNote="60" waveform="wavetable" wavetableFile="/no/such/table.wav")", 67, 0.0, 67.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        loadOscillators (juce::String ("<oscillator ") + c.attributes + "/>");
        auto player = makePlayer();
        player->setPitchBend (c.bend);
        player->startNote (c.note, 1.0f, &sound(), 1, 0.0f);
        const auto bus = render (*player, 64);

        // sineFrequency gives -1 for other oscillator types, so the last three rows also show that
        // the player ends up with a WavetableOscillator.
        EXPECT_NEAR (sineFrequency (*player), hertzOf (c.expectedNote), hertzOf (c.expectedNote) * 1.0e-5);
        EXPECT_GT (peakOf (bus, 0, 0, 64), 0.0f);
    }
}

TEST_F (OscillatorPlayerTest, PitchBendMovesTheOscillatorAtOnceOrFromTheNextSlice)
{
    loadOscillators (R"(<oscillator rootNote="60"/>)");
    auto player = makePlayer();
    player->startNote (60, 1.0f, &sound(), 1, 0.0f);
    render (*player, 64);

    player->applyPitchBend (2.0);
    EXPECT_NEAR (sineFrequency (*player), hertzOf (62.0), 1.0e-3);

    player->setPitchBend (-1.0);
    // Unlike applyPitchBend, setPitchBend leaves the increment alone until a slice is rendered. A
    // bend replaces the one before: 60 - 1 = 59, not 62 - 1.
    EXPECT_NEAR (sineFrequency (*player), hertzOf (62.0), 1.0e-3);
    render (*player, 64);
    EXPECT_NEAR (sineFrequency (*player), hertzOf (59.0), 1.0e-3);
}

TEST_F (OscillatorPlayerTest, GlideReachesTheNoteAfterItsTime)
{
    loadOscillators (R"(<oscillator rootNote="60"/>)");

    // 0.1 s at 48 kHz: 4800 samples counted from the note's start, 75 slices.
    auto player = makePlayer();
    player->glideSourceNote = 48;
    player->glideTime = 0.1f;
    player->startNote (60, 1.0f, &sound(), 1, 0.0f);

    // Slice n takes its pitch from its first sample, n * 64: slice 1 plays 48 + 12 * 64 / 4800 =
    // 48.16. Slice 75 starts at 4800 and is the first at the full note; slice 76 shows that the
    // pitch stays there.
    for (int slice = 0; slice <= 76; ++slice)
    {
        render (*player, 64, 64);
        const auto expected = 48.0 + 12.0 * juce::jmin (1.0, slice * 64.0 / 4800.0);
        ASSERT_NEAR (sineFrequency (*player), hertzOf (expected), 1.0e-3) << "slice " << slice;
    }

    EXPECT_EQ (player->getSamplesSinceStart(), 77 * 64);

    // No glide time, or no note to come from: the pitch jumps.
    for (const auto& [source, time] : { std::pair { 48, 0.0f }, std::pair { -1, 0.1f }, std::pair { 60, 0.1f } })
    {
        player->reset();
        player->glideSourceNote = source;
        player->glideTime = time;
        player->startNote (60, 1.0f, &sound(), 2, 0.0f);
        render (*player, 64);
        EXPECT_NEAR (sineFrequency (*player), hertzOf (60.0), 1.0e-3) << source << " " << time;
    }
}

TEST_F (OscillatorPlayerTest, AHundredSampleBlockIsSlicedIn64And36)
{
    loadOscillators (R"(<oscillator rootNote="60" attack="1"/>)");
    auto player = makePlayer();
    player->glideSourceNote = 48;
    player->glideTime = 0.01f; // 480 samples
    player->startNote (60, 1.0f, &sound(), 1, 0.0f);
    // Read before the first render, so the differences below count the samples the envelope has
    // used; the one-second attack, 48000 samples, is far from over.
    const auto attackLength = player->ampEnvelope.getSamplesLeft();

    render (*player, 100, 100);

    // The envelope moved exactly 100 samples; the pitch last changed at the second slice, sample 64.
    EXPECT_EQ (attackLength - player->ampEnvelope.getSamplesLeft(), 100);
    EXPECT_EQ (player->getSamplesSinceStart(), 100);
    EXPECT_NEAR (sineFrequency (*player), hertzOf (48.0 + 12.0 * 64.0 / 480.0), 1.0e-3);

    render (*player, 100, 100);
    EXPECT_EQ (attackLength - player->ampEnvelope.getSamplesLeft(), 200);
    // The second block is sliced anew from sample 100, so its last slice starts at 164, not at a
    // multiple of 64: 48 + 12 * 164 / 480 = 52.1.
    EXPECT_NEAR (sineFrequency (*player), hertzOf (48.0 + 12.0 * 164.0 / 480.0), 1.0e-3);
}

TEST_F (OscillatorPlayerTest, AReleaseThatEndsInsideABlockRendersUpToItsEnd)
{
    // A linear release of 96 samples.
    loadOscillators (R"(<oscillator rootNote="69" release="0.002" releaseCurve="0"/>
                        <oscillator rootNote="69"/>)");
    auto player = makePlayer();

    // The first sound must last until index 80 at least and be silent from 100, which brackets its
    // 96 samples. The second has no release: -1 and 0 together demand a silent block.
    for (const auto& [index, lastSoundingAtLeast, firstSilentAtMost] : { std::tuple { 0, 80, 100 }, std::tuple { 1, -1, 0 } })
    {
        SCOPED_TRACE (index);
        player->reset();
        player->startNote (69, 1.0f, &sound (index), 1, 0.0f);
        render (*player, 1024);
        player->stopNote (true);

        const auto bus = render (*player, 512, 512);
        int lastSounding = -1;

        for (int i = 0; i < 512; ++i)
            if (bus.getSample (0, i) != 0.0f)
                lastSounding = i;

        // Not the whole block dropped: the release plays to its end, then silence.
        EXPECT_GE (lastSounding, lastSoundingAtLeast);
        EXPECT_LE (lastSounding + 1, firstSilentAtMost);
        EXPECT_TRUE (player->isFree());
        EXPECT_EQ (player->sound, nullptr);
    }
}

TEST_F (OscillatorPlayerTest, AnFmNoteEndsWhenItsOperatorsFallSilent)
{
    juce::String operators;

    for (int op = 1; op <= 6; ++op)
        operators << " fmOp" << op << "Release=\"0.01\"";

    loadOscillators ("<oscillator waveform=\"fm6op\" release=\"2\"" + operators + "/>");
    auto player = makePlayer();
    player->startNote (60, 1.0f, &sound(), 1, 0.0f);
    render (*player, 512);
    player->stopNote (true);

    // The operators release over 480 samples while the amplitude envelope would take two seconds.
    const auto bus = render (*player, 2048, 2048);
    int lastSounding = -1;

    for (int i = 0; i < 2048; ++i)
        if (bus.getSample (0, i) != 0.0f)
            lastSounding = i;

    EXPECT_GT (lastSounding, 400);
    EXPECT_LT (lastSounding, 600);
    EXPECT_TRUE (player->isFree());
    // Still in release: the amplitude envelope needs 96000 samples, so it was the silent operators
    // that freed the player.
    EXPECT_EQ (player->ampEnvelope.getState(), VLCurveEnvelope::release);
}

TEST_F (OscillatorPlayerTest, StoppingWithoutTailFreesAtOnce)
{
    loadOscillators (R"(<oscillator release="2"/>)");
    auto player = makePlayer();
    player->startNote (60, 1.0f, &sound(), 1, 0.0f);
    render (*player, 256);

    player->stopNote (true);
    EXPECT_FALSE (player->isFree());
    EXPECT_GT (peakOf (render (*player, 256), 0, 0, 256), 0.0f);

    // This cuts off the running release; the player is free before any further render, and the
    // next one adds nothing.
    player->stopNote (false);
    EXPECT_TRUE (player->isFree());
    EXPECT_FALSE (player->ampEnvelope.isActive());
    EXPECT_EQ (peakOf (render (*player, 256), 0, 0, 256), 0.0f);
}

TEST_F (OscillatorPlayerTest, ReleaseTriggerAttenuationBelongsToEachNote)
{
    // Tracking 0 and full velocity keep velocity out of the gains, so they equal the attenuation
    // alone.
    loadOscillators (R"(<oscillator releaseTriggerDecay="0.5" ampVelTrack="0"/>
                        <oscillator ampVelTrack="0"/>)");
    auto player = makePlayer();

    // Held for two seconds, losing half each second: a quarter.
    player->startNote (60, 1.0f, &sound (0), 1, 2.0f);
    EXPECT_FLOAT_EQ (player->getReleaseAttenuation(), 0.25f);
    EXPECT_FLOAT_EQ (player->velocityGainLeft, 0.25f);

    // A sound without decay plays at full level, whatever the player played before.
    player->startNote (60, 1.0f, &sound (1), 2, 2.0f);
    EXPECT_EQ (player->getReleaseAttenuation(), 1.0f);
    EXPECT_EQ (player->velocityGainRight, 1.0f);
}

TEST_F (OscillatorPlayerTest, RoutesReachOutputsAndBusesThatExist)
{
    // Auxiliary pair n starts at output channel 2 * n, so pair 16 needs channels 32 and 33. The
    // three routes carry about 0.354, 0.177 and nothing, the last because its volume is 0.
    loadOscillators (R"(<oscillator rootNote="69" output1Target="AUX_STEREO_OUTPUT_16" output2Target="BUS_3" output2Volume="0.5"
                                    output3Target="MAIN_OUTPUT" output3Volume="0"/>)");
    auto player = makePlayer();
    player->startNote (69, 1.0f, &sound(), 1, 0.0f);
    const auto main = render (*player, 2048);

    const auto level = centred * centred * centred;
    EXPECT_NEAR (peakOf (renderedOutput, 32, 256, 2048), level, 1.0e-3f);
    EXPECT_NEAR (peakOf (renderedOutput, 33, 256, 2048), level, 1.0e-3f);
    EXPECT_NEAR (peakOf (renderedBuses[3], 0, 256, 2048), 0.5f * level, 1.0e-3f);
    EXPECT_EQ (peakOf (main, 0, 0, 2048), 0.0f);

    // An output of 32 channels has no room for the sixteenth auxiliary pair.
    juce::AudioBuffer<float> narrow (32, 256);
    narrow.clear();
    juce::AudioBuffer<float> bus3 (2, 256);
    bus3.clear();
    // Only bus 3 exists here; the empty pointers must be passed over, and a route without a
    // destination must not stop those after it.
    std::array<juce::AudioBuffer<float>*, 4> buses { nullptr, nullptr, nullptr, &bus3 };
    player->render (narrow, { buses.data(), buses.size() }, 0, 256, nullptr);
    EXPECT_EQ (narrow.getMagnitude (0, 256), 0.0f);
    EXPECT_GT (bus3.getMagnitude (0, 256), 0.0f);
}

TEST_F (OscillatorPlayerTest, GroupEffectsProcessTheNote)
{
    loadOscillators (R"(<oscillator rootNote="69"/><effects><effect type="gain" level="-12"/></effects>)");
    auto player = makePlayer();
    player->startNote (69, 1.0f, &sound(), 1, 0.0f);
    const auto minus12dB = std::pow (10.0f, -12.0f / 20.0f);
    EXPECT_NEAR (peakOf (render (*player, 4096), 0, 2048, 4096), minus12dB * centred * centred * centred, 1.0e-3f);
}

TEST_F (OscillatorPlayerTest, SoundsThatCannotPlayAreHandledQuietly)
{
    loadOscillators (R"(<oscillator rootNote="69"/>)");
    auto player = makePlayer();

    // Not an oscillator sound: nothing starts.
    OtherSound other;
    player->startNote (60, 1.0f, &other, 1, 0.0f);
    EXPECT_TRUE (player->isFree());
    EXPECT_EQ (peakOf (render (*player, 256), 0, 0, 256), 0.0f);

    // A sound without a group (its node went while a note may hold it): a centred group pan, no effects.
    VLOscillatorSound::Ptr loose (new VLOscillatorSound (nullptr, nullptr, nullptr,
                                                         juce::ValueTree::fromXml (R"(<oscillator rootNote="69"/>)"),
                                                         nullptr, {}));
    // loose owns the sound throughout the render. The missing group still counts as a centred pan
    // stage: leaving it out would give 0.5 instead of 0.354.
    player->startNote (69, 1.0f, loose.get(), 2, 0.0f);
    EXPECT_NEAR (peakOf (render (*player, 2048), 0, 256, 2048), centred * centred * centred, 1.0e-3f);
}

TEST_F (OscillatorPlayerTest, NotesOfEveryKindAllocateNothing)
{
    juce::String oscillators;

    for (const auto* waveform : { "sine", "saw", "square", "triangle", "white_noise", "pluck1", "wavetable", "fm6op", "harmonic",
                                  "harmonic_snapshot", "formant" })
        oscillators << "<oscillator waveform=\"" << waveform << "\" release=\"0.01\"/>";

    loadOscillators (oscillators + R"(<effects><effect type="gain" level="0.5"/></effects>)");
    auto player = makePlayer();

    // Made before any counter runs. The fixture's own render is not used, as it takes fresh
    // buffers.
    juce::AudioBuffer<float> output (2, blockSize);
    juce::AudioBuffer<float> main (2, blockSize);
    std::array<juce::AudioBuffer<float>*, 1> buses { &main };
    auto modulation = std::make_shared<VLModulationData> (4, 4);

    // In round one each sound follows a different kind of oscillator; round two starts them again
    // on a player that has played them all. Neither may allocate, so makePlayer has to prepare
    // whatever the notes need.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < preset.group (0).oscillatorSounds.size(); ++i)
        {
            auto& oscillatorSound = sound (i);
            SCOPED_TRACE (oscillatorSound.getOscillatorTree().toXmlString());

            // Declared after the trace, whose XML string allocates; from here to the check only
            // the player is at work.
            vltest::ScopedAllocationCounter counter;
            player->glideSourceNote = 50;
            player->glideTime = 0.01f;
            player->startNote (60, 0.8f, &oscillatorSound, i, 0.5f);

            for (int block = 0; block < 6; ++block)
            {
                // Three blocks sound and three follow the stop: 768 samples, more than the release
                // of 480, so the end of a note is counted as well.
                if (block == 3)
                    player->stopNote (true);

                player->render (output, { buses.data(), buses.size() }, 0, blockSize, modulation);
            }

            player->stopNote (false);
            EXPECT_EQ (counter.getAllocations(), 0u);
        }
    }
}
