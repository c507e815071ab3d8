// Oscillator sounds played from MIDI through the engine: every kind sounds at its pitch
// and level, glide and key tracking, block slicing, the player pool with its stealing and
// tag limits, and presets or settings that go wrong.

#include "VLEngineBlockDriver.h"
#include "VLRenderTestSupport.h"
#include "engine/voices/VLMPESamplerVoice.h"
#include "engine/players/VLOscillatorPlayer.h"
#include "foundation/ids/VLIds.h"
#include "support/VLSnapshotFileWriter.h"

#include <cmath>

using namespace vltest;

namespace
{
juce::String presetWith (const juce::String& oscillators, const juce::String& groupAttributes = {},
                         const juce::String& extra = {})
{
    return "<Vellichordium><groups><group " + groupAttributes + ">" + oscillators + "</group></groups>" + extra
         + "</Vellichordium>";
}

/** The pitch of a periodic wave of any shape: the shortest lag whose autocorrelation
    comes close to the best one, refined between samples. 0 when nothing repeats. */
double measurePeriodicFrequency (const juce::AudioBuffer<float>& buffer, double fromSeconds, double toSeconds,
                                 double sampleRate)
{
    const auto from = (int) std::lround (fromSeconds * sampleRate);
    const auto to = juce::jmin (buffer.getNumSamples(), (int) std::lround (toSeconds * sampleRate));
    const auto* x = buffer.getReadPointer (0);
    constexpr int minLag = 8, maxLag = 1200;
    const auto length = to - from - maxLag;

    if (length <= 0)
        return 0.0;

    // A plucked string's excitation leaves an offset that decays with the tone; it
    // would correlate at every lag.
    double mean = 0.0;

    for (int i = from; i < to; ++i)
        mean += x[i];

    mean /= (double) (to - from);

    std::vector<double> correlation ((size_t) maxLag + 2, 0.0);
    double energy = 0.0;

    for (int i = from; i < from + length; ++i)
        energy += (x[i] - mean) * (x[i] - mean);

    if (energy <= 0.0)
        return 0.0;

    for (int lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;

        for (int i = from; i < from + length; ++i)
            sum += (x[i] - mean) * (x[i + lag] - mean);

        correlation[(size_t) lag] = sum / energy;
    }

    const auto best = *std::max_element (correlation.begin() + minLag, correlation.begin() + maxLag);

    if (best < 0.5)
        return 0.0;

    // Bright tones stay correlated over their first few lags; the period's peak comes
    // only after the correlation has once gone negative.
    auto firstLag = minLag + 1;

    while (firstLag < maxLag && correlation[(size_t) firstLag] >= 0.0)
        ++firstLag;

    for (int lag = firstLag; lag < maxLag; ++lag)
    {
        const auto c = correlation[(size_t) lag];

        if (c >= 0.9 * best && c >= correlation[(size_t) lag - 1] && c >= correlation[(size_t) lag + 1])
        {
            const auto a = correlation[(size_t) lag - 1], b = correlation[(size_t) lag + 1];
            const auto denominator = a - 2.0 * c + b;
            const auto offset = denominator != 0.0 ? 0.5 * (a - b) / denominator : 0.0;
            return sampleRate / (lag + offset);
        }
    }

    return 0.0;
}

using EngineDriver = vltest::EngineBlockDriver;

/** The notes the sounding oscillator players play, lowest first. */
juce::Array<int> playingOscillatorNotes (const VLMPESampler& sampler)
{
    juce::Array<int> notes;

    for (int i = 0; i < sampler.getNumOscillatorPlayers(); ++i)
        if (auto* player = sampler.getOscillatorPlayer (i); ! player->isFree())
            notes.add (player->note);

    notes.sort();
    return notes;
}

juce::File writeSineWavetable (const juce::File& file, int frameSize)
{
    juce::AudioBuffer<float> frame (1, frameSize);

    for (int i = 0; i < frameSize; ++i)
        frame.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * i / frameSize));

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 48000.0, 1, 32, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (frame, 0, frameSize);
    }

    return file;
}

juce::File writeSineSnapshot (const juce::File& file)
{
    SnapshotFileContents contents;
    contents.sampleRate = 48000.0f;
    contents.hopSize = 480;
    contents.frameCount = 200;
    contents.loopEnd = 199;
    const auto bytes = makeSnapshotFileBytes (contents);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace

// Each kind of oscillator plays from a MIDI note: pitched kinds at the note's pitch, the
// plain tables at the level of a centred sound (three constant-power pans, full velocity).
TEST (OscillatorRender, EveryKindPlaysFromMidiAtItsPitchAndLevel)
{
    struct Case
    {
        const char* name;
        juce::String attributes;
        int note;
        double expectedHz;          // 0: not pitched
        double minPeak, maxPeak;    // on the left channel, while the note holds
    };

    const auto centred = centredPanGain;
    const std::vector<Case> cases {
        { "sine", "waveform=\"sine\"", 69, 440.0, centred * 0.99, centred * 1.01 },
        { "formant", "waveform=\"formant\"", 69, 440.0, centred * 0.99, centred * 1.01 },
        { "saw", "waveform=\"saw\"", 57, 220.0, centred * 1.3, centred * 1.7 },
        { "square", "waveform=\"square\"", 57, 220.0, centred * 0.9, centred * 1.2 },
        { "triangle", "waveform=\"triangle\"", 57, 220.0, centred * 0.95, centred * 1.05 },
        { "stepped saw, high note", "waveform=\"saw\"", 96, noteFrequency (96), centred * 0.5, centred * 1.8 },
        { "user wavetable", "waveform=\"wavetable\" wavetableFile=\"table.wav\" wavetableFrameSize=\"2048\"", 69, 440.0,
          centred * 0.98, centred * 1.02 },
        { "noise", "waveform=\"noise\"", 69, 0.0, centred * 0.5, centred * 1.001 },
        { "fm", "waveform=\"fm6op\" fmAlgorithm=\"1\" fmOp2Level=\"0.3\" fmOp3Level=\"0\" fmOp4Level=\"0\""
                " fmOp5Level=\"0\" fmOp6Level=\"0\"", 69, 440.0, 0.01, 1.0 },
        { "harmonic", "waveform=\"harmonic\" numPartials=\"3\"", 57, 220.0, 0.01, 1.0 },
        { "snapshot", "waveform=\"harmonic_snapshot\" snapshotFile=\"sine.sshot\"", 69, 440.0, 0.01, 1.0 },
        { "pluck", "waveform=\"pluck\" damping=\"0.1\"", 57, 220.0, 0.001, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderFixture fixture;
        writeSineWavetable (fixture.folder.getChildFile ("table.wav"), 2048);
        writeSineSnapshot (fixture.folder.getChildFile ("sine.sshot"));
        fixture.loadPreset (presetWith ("<oscillator " + c.attributes + "/>"));

        const auto out = fixture.render (makeSequence ({ { 0.0, c.note, 127, 0.5 } }), 0.7);
        const auto peak = measurePeak (out, 0, 0.05, 0.4, fixture.sampleRate);

        EXPECT_GE (peak, c.minPeak);
        EXPECT_LE (peak, c.maxPeak);
        EXPECT_TRUE (std::isfinite (out.getRMSLevel (0, 0, out.getNumSamples())));

        if (c.expectedHz > 0.0)
        {
            EXPECT_NEAR (measurePeriodicFrequency (out, 0.1, 0.3, fixture.sampleRate), c.expectedHz, c.expectedHz * 0.01);
        }

        // Nothing sounds once the key is up and the (zero-length) release has passed.
        EXPECT_LT (measurePeak (out, 0, 0.55, 0.7, fixture.sampleRate), 1.0e-6);
    }
}

// The plain sine's exact level follows velocity tracking, as the player's gain is set up.
TEST (OscillatorRender, ASineIsAsLoudAsItsVelocityAndPansSay)
{
    RenderFixture fixture;
    fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" ampVelTrack=\"1\"/>"));

    const auto out = fixture.render (makeSequence ({ { 0.0, 69, 64, 0.5 } }), 0.5);
    EXPECT_NEAR (measureSineAmplitude (out, 0, 0.1, 0.4, fixture.sampleRate), centredPanGain * voiceVelocity (64), 0.002);
    EXPECT_NEAR (measureSineAmplitude (out, 1, 0.1, 0.4, fixture.sampleRate), centredPanGain * voiceVelocity (64), 0.002);
    EXPECT_NEAR (measureFrequency (out, 0, 0.1, 0.4, fixture.sampleRate), 440.0, 0.2);
}

// With glide always on and 0.1 s, the second note starts at the first one's pitch and
// reaches its own 4800 samples (at 48 kHz) after it starts.
TEST (OscillatorRender, GlideCompletesAfterItsTimeCountedFromTheNoteStart)
{
    RenderFixture fixture;
    ASSERT_EQ (fixture.sampleRate, 48000.0);
    fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" glideMode=\"always\" glideTime=\"0.1\"/>"));

    const auto out = fixture.render (makeSequence ({ { 0.0, 60, 127, 0.3 }, { 0.5, 72, 127, 0.5 } }), 1.0);
    const auto from = 0.5, glideEnd = from + 4800.0 / 48000.0;

    // The first note had nothing to glide from.
    EXPECT_NEAR (measureFrequency (out, 0, 0.02, 0.25, fixture.sampleRate), noteFrequency (60), 0.3);

    // Early in the glide the pitch is between the notes; in its last 25 ms it is still below.
    const auto early = measureFrequency (out, 0, from + 0.01, from + 0.03, fixture.sampleRate);
    EXPECT_GT (early, noteFrequency (60) * 1.02);
    EXPECT_LT (early, noteFrequency (72) * 0.9);
    EXPECT_LT (measureFrequency (out, 0, glideEnd - 0.025, glideEnd, fixture.sampleRate), noteFrequency (72) * 0.995);

    // From the 4800th sample on it is the new note.
    EXPECT_NEAR (measureFrequency (out, 0, glideEnd, glideEnd + 0.05, fixture.sampleRate), noteFrequency (72), 0.5);
    EXPECT_NEAR (measureFrequency (out, 0, glideEnd + 0.05, from + 0.45, fixture.sampleRate), noteFrequency (72), 0.3);
}

// Glide "legato" glides only while another key is held; "off" never glides.
TEST (OscillatorRender, LegatoGlideNeedsAHeldKey)
{
    struct Case
    {
        const char* mode;
        bool overlapping, glides;
    };

    for (const auto& c : { Case { "legato", true, true }, Case { "legato", false, false }, Case { "off", true, false } })
    {
        SCOPED_TRACE (juce::String (c.mode) + (c.overlapping ? ", overlapping" : ", detached"));
        RenderFixture fixture;

        // A silent sound on 60 gives the glide its source; the audible one answers 72 only.
        fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" loNote=\"60\" hiNote=\"60\" volume=\"0\"/>"
                                        "<oscillator waveform=\"sine\" loNote=\"72\" hiNote=\"72\" glideTime=\"0.2\" glideMode=\""
                                        + juce::String (c.mode) + "\"/>"));

        const auto out = fixture.render (makeSequence ({ { 0.0, 60, 127, c.overlapping ? 0.6 : 0.2 },
                                                         { 0.3, 72, 127, 0.3 } }), 0.6);
        const auto early = measureFrequency (out, 0, 0.31, 0.35, fixture.sampleRate);

        if (c.glides)
        {
            EXPECT_LT (early, noteFrequency (72) * 0.9);
        }
        else
        {
            EXPECT_NEAR (early, noteFrequency (72), 1.0);
        }

        EXPECT_NEAR (measureFrequency (out, 0, 0.51, 0.59, fixture.sampleRate), noteFrequency (72), 0.5);
    }
}

// Key tracking 0 pins every key to the root note's pitch; 0.5 moves half a semitone per key.
TEST (OscillatorRender, KeyTrackingScalesTheStepsBetweenKeys)
{
    struct Case
    {
        const char* keyTrack;
        int note;
        double expectedNote;
    };

    for (const auto& c : { Case { "0", 72, 60.0 }, Case { "0", 48, 60.0 }, Case { "0.5", 72, 66.0 },
                           Case { "0.5", 48, 54.0 }, Case { "1", 72, 72.0 } })
    {
        SCOPED_TRACE (juce::String (c.keyTrack) + " at " + juce::String (c.note));
        RenderFixture fixture;
        fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" rootNote=\"60\" pitchKeyTrack=\"" + juce::String (c.keyTrack)
                                        + "\"/>"));

        const auto out = fixture.render (makeSequence ({ { 0.0, c.note, 127, 0.4 } }), 0.4);
        EXPECT_NEAR (measureFrequency (out, 0, 0.05, 0.35, fixture.sampleRate), noteFrequency (c.expectedNote),
                     noteFrequency (c.expectedNote) * 0.001);
    }
}

// A 100-sample block is worked out as slices of 64 and 36: the envelope moves exactly 100
// samples per block, and the sound matches a render in blocks of 64.
TEST (OscillatorRender, AHundredSampleBlockIsSlicedIn64And36)
{
    const auto preset = presetWith ("<oscillator waveform=\"sine\" attack=\"0.05\" release=\"0.02\"/>");

    RenderFixture hundreds, sixtyFours;
    hundreds.loadPreset (preset);
    sixtyFours.loadPreset (preset);

    const auto notes = makeSequence ({ { 0.0, 69, 127, 0.3 } });
    const auto a = hundreds.render (notes, 0.4, 100);
    const auto b = sixtyFours.render (notes, 0.4, 64);

    // Once the attack is over, slices agree whatever their boundaries.
    const auto steady = hundreds.getSampleIndex (0.06);
    const auto length = hundreds.getSampleIndex (0.29) - steady;
    double difference = 0.0;

    for (int i = steady; i < steady + length; ++i)
        difference = juce::jmax (difference, (double) std::abs (a.getSample (0, i) - b.getSample (0, i)));

    EXPECT_LT (difference, 1.0e-4);
    EXPECT_NEAR (measureSineAmplitude (a, 0, 0.1, 0.28, hundreds.sampleRate), centredPanGain, 0.002);

    // In the attack the note grows by the same amount per block, and the player has counted 100 samples a block.
    RenderFixture driven;
    driven.loadPreset (preset);
    EngineDriver engine (driven, 100);
    engine.block ({ juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) });

    VLOscillatorPlayer* player = nullptr;

    for (int i = 0; i < engine.sampler.getNumOscillatorPlayers(); ++i)
        if (! engine.sampler.getOscillatorPlayer (i)->isFree())
            player = engine.sampler.getOscillatorPlayer (i);

    ASSERT_NE (player, nullptr);
    const auto attackLength = player->ampEnvelope.getSamplesLeft() + 100;

    for (int block = 2; block <= 5; ++block)
    {
        engine.block();
        EXPECT_EQ (player->getSamplesSinceStart(), 100 * block);
        EXPECT_EQ (attackLength - player->ampEnvelope.getSamplesLeft(), 100 * block);
    }
}

// The pool bounds the notes: with two players a third note takes over the oldest one, which
// stops at once, without allocating; with none, nothing sounds.
TEST (OscillatorRender, ThePoolSizeBoundsTheNotesAndTheOldestIsTakenOver)
{
    RenderFixture fixture;
    fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" release=\"5\"/>"));
    auto& sampler = fixture.renderer->getProcessor().sampler;

    sampler.setMaxOscillatorVoices (0);
    EngineDriver engine (fixture);
    engine.block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_EQ (sampler.getNumOscillatorPlayers(), 0);
    EXPECT_EQ (engine.output.getMagnitude (0, 256), 0.0f);

    sampler.setMaxOscillatorVoices (2);
    EXPECT_EQ (sampler.getNumOscillatorPlayers(), 2);

    // Warm up: every player has played once.
    engine.block ({ juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::allNotesOff (1) });
    sampler.turnOffAllVoices (false);
    engine.block();

    engine.block ({ juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) });

    const auto allocationsBefore = engine.audioAllocations;
    engine.block ({ juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100) });
    engine.block();
    EXPECT_EQ (engine.audioAllocations - allocationsBefore, 0u);

    EXPECT_EQ (playingOscillatorNotes (engine.sampler), juce::Array<int> ({ 62, 63 }));

    // The voice that lost its player lets go of it: only two voices are still busy.
    int activeVoices = 0;

    for (int i = 0; i < sampler.getNumVoices(); ++i)
        if (sampler.getVoice (i)->isActive())
            ++activeVoices;

    EXPECT_EQ (activeVoices, 2);

    // Releasing the note whose player was taken leaves the new owner's note alone.
    engine.block ({ juce::MidiMessage::noteOff (1, 61) });
    EXPECT_EQ (playingOscillatorNotes (engine.sampler), juce::Array<int> ({ 62, 63 }));

    // Growing the pool again keeps everything playable.
    sampler.setMaxOscillatorVoices (4);
    engine.block ({ juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 65, (juce::uint8) 100) });
    EXPECT_EQ (playingOscillatorNotes (engine.sampler), juce::Array<int> ({ 64, 65 }));
}

// Playing a sound again on its note releases the previous player; a tag's polyphony frees
// the players over its limit at once.
TEST (OscillatorRender, RepeatedNotesReleaseAndTagPolyphonyFreesThePlayersOverIt)
{
    RenderFixture fixture;
    fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" release=\"5\"/>", "tags=\"lead\"",
                                    "<tags><tag name=\"lead\" polyphony=\"2\"/></tags>"));
    EngineDriver engine (fixture);

    engine.block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    engine.block ({ juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100) });

    int releasing = 0;

    for (int i = 0; i < engine.sampler.getNumOscillatorPlayers(); ++i)
        if (auto* player = engine.sampler.getOscillatorPlayer (i); ! player->isFree()
                                                                   && player->ampEnvelope.getState() == VLCurveEnvelope::release)
            ++releasing;

    EXPECT_EQ (playingOscillatorNotes (engine.sampler), juce::Array<int> ({ 60, 60 }));
    EXPECT_EQ (releasing, 1);

    // The new note counts itself: with polyphony 2 only the first other player of the tag
    // in pool order survives each new note.
    engine.block ({ juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) });
    EXPECT_EQ (playingOscillatorNotes (engine.sampler), juce::Array<int> ({ 60, 64 }));
    engine.block ({ juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) });
    EXPECT_EQ (playingOscillatorNotes (engine.sampler), juce::Array<int> ({ 60, 67 }));
}

// Pitch bend moves sounding oscillator notes.
TEST (OscillatorRender, PitchBendMovesTheNotes)
{
    RenderFixture fixture;
    fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\"/>"));

    auto notes = makeSequence ({ { 0.0, 69, 127, 0.6 } });
    notes.addEvent (juce::MidiMessage::pitchWheel (1, 16383).withTimeStamp (0.3));
    notes.sort();
    const auto out = fixture.render (notes, 0.6);

    EXPECT_NEAR (measureFrequency (out, 0, 0.05, 0.28, fixture.sampleRate), 440.0, 0.3);
    EXPECT_NEAR (measureFrequency (out, 0, 0.32, 0.58, fixture.sampleRate), noteFrequency (69.0 + 2.0 * 8191.0 / 8192.0), 1.0);
}

// Faulty presets and settings: a wavetable that did not load and an unknown waveform play
// the sine; a pool of 0 starts nothing; a sound whose group goes while it plays finishes
// its note, and a later note finds no sound.
TEST (OscillatorRender, FaultyInputPlaysTheSineOrNothingWithoutHarm)
{
    for (const auto* attributes : { "waveform=\"wavetable\" wavetableFile=\"missing.wav\"", "waveform=\"wobble\"",
                                    "waveform=\"wavetable\"" })
    {
        SCOPED_TRACE (attributes);
        RenderFixture fixture;
        fixture.loadPreset (presetWith ("<oscillator " + juce::String (attributes) + "/>"));

        const auto out = fixture.render (makeSequence ({ { 0.0, 69, 127, 0.4 } }), 0.4);
        EXPECT_NEAR (measureSineAmplitude (out, 0, 0.05, 0.35, fixture.sampleRate), centredPanGain, 0.002);
        EXPECT_NEAR (measureFrequency (out, 0, 0.05, 0.35, fixture.sampleRate), 440.0, 0.2);
    }

    {
        RenderFixture fixture;
        fixture.options.maxOscillatorVoices = 0;
        fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\"/>"));
        const auto out = fixture.render (makeSequence ({ { 0.0, 69, 127, 0.2 } }), 0.3);
        EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    }

    RenderFixture fixture;
    fixture.loadPreset (presetWith ("<oscillator waveform=\"sine\" release=\"0.05\"/>"));
    EngineDriver engine (fixture);
    auto& instrument = fixture.renderer->getProcessor().instrument;

    engine.block ({ juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) });
    engine.block();
    instrument.groupsTree.removeChild (0, nullptr);

    // The note plays on without its group (whose pan counts as centred).
    engine.block();
    engine.block();
    EXPECT_NEAR (engine.output.getMagnitude (0, 0, 256), centredPanGain, 0.01);

    engine.block ({ juce::MidiMessage::noteOff (1, 69) });

    for (int i = 0; i < 20; ++i)
        engine.block();

    EXPECT_EQ (playingOscillatorNotes (engine.sampler).size(), 0);
    engine.block ({ juce::MidiMessage::noteOn (1, 70, (juce::uint8) 127) });
    engine.block();
    EXPECT_EQ (playingOscillatorNotes (engine.sampler).size(), 0);
    EXPECT_EQ (engine.output.getMagnitude (0, 0, 256), 0.0f);
}

// Oscillator groups and sample zones play side by side from one note.
TEST (OscillatorRender, OscillatorsAndZonesPlayTogether)
{
    RenderFixture fixture;
    fixture.writeTone ("low.wav", 220.0, 0.5f);
    fixture.loadPreset ("<Vellichordium><groups><group><sample path=\"low.wav\" rootNote=\"69\"/></group>"
                        "<group><oscillator waveform=\"sine\" loNote=\"69\" hiNote=\"69\"/></group></groups></Vellichordium>");

    const auto both = fixture.render (makeSequence ({ { 0.0, 69, 127, 0.4 } }), 0.4);
    EXPECT_GT (measureSineAmplitude (both, 0, 0.1, 0.3, fixture.sampleRate), centredPanGain * 1.05);
}

// When JUCE steals a busy voice for a new note, the voice's oscillator players keep
// sounding next to the new note's; turning everything off without tail frees them all.
TEST (OscillatorRender, AStolenVoiceKeepsItsOscillatorsAndTurningOffFreesThem)
{
    RenderFixture fixture;
    fixture.loadPreset (presetWith ("<oscillator waveform=\"triangle\" release=\"5\"/>"));
    EngineDriver engine (fixture);

    for (int note = 40; note < 40 + VLMPESampler::numMpeVoices; ++note)
        engine.block ({ juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });

    const auto countReleasing = [&]
    {
        int releasing = 0;

        for (int i = 0; i < engine.sampler.getNumOscillatorPlayers(); ++i)
            if (auto* player = engine.sampler.getOscillatorPlayer (i); ! player->isFree()
                                                                       && player->ampEnvelope.getState() == VLCurveEnvelope::release)
                ++releasing;

        return releasing;
    };

    EXPECT_EQ (playingOscillatorNotes (engine.sampler).size(), 15);
    EXPECT_EQ (countReleasing(), 0);

    engine.block ({ juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100) });
    EXPECT_EQ (playingOscillatorNotes (engine.sampler).size(), 16);
    EXPECT_EQ (countReleasing(), 0);
    EXPECT_EQ (fixture.renderer->getProcessor().scopeBuffer.busyOscillatorPlayers.load(), 16);

    engine.sampler.turnOffAllVoices (false);
    EXPECT_EQ (playingOscillatorNotes (engine.sampler).size(), 0);
    EXPECT_EQ (fixture.renderer->getProcessor().scopeBuffer.busyOscillatorPlayers.load(), 0);

    for (int i = 0; i < engine.sampler.getNumVoices(); ++i)
        EXPECT_FALSE (engine.sampler.getVoice (i)->isActive());
}

// Oscillators and groups added or removed while the instrument plays (as the preset editor
// does) answer, or stop answering, the next note.
TEST (OscillatorRender, EditedOscillatorsAnswerTheNextNote)
{
    RenderFixture fixture;
    fixture.loadPreset ("<Vellichordium><groups><group/></groups></Vellichordium>");
    EngineDriver engine (fixture);
    auto& instrument = fixture.renderer->getProcessor().instrument;

    const auto playAndRelease = [&] (int note)
    {
        engine.block ({ juce::MidiMessage::noteOn (1, note, (juce::uint8) 127) });
        engine.block();
        const auto level = engine.output.getMagnitude (0, 0, 256);
        engine.block ({ juce::MidiMessage::noteOff (1, note) });
        engine.block();
        return level;
    };

    EXPECT_EQ (playAndRelease (60), 0.0f);

    auto group = instrument.groupsTree.getChild (0);
    group.appendChild (juce::ValueTree (VLIds::oscillator, { { VLIds::waveform, "sine" } }), nullptr);
    EXPECT_NEAR (playAndRelease (61), centredPanGain, 0.01);

    // A second group with its own oscillator doubles the level.
    instrument.groupsTree.appendChild (juce::ValueTree::fromXml ("<group><oscillator waveform=\"sine\"/></group>"), nullptr);
    EXPECT_NEAR (playAndRelease (62), 2.0 * centredPanGain, 0.02);

    instrument.groupsTree.removeChild (1, nullptr);
    group.removeChild (0, nullptr);
    EXPECT_EQ (playAndRelease (63), 0.0f);
}

// Noise, plucks and random start phases draw from seeded generators: a render gives the
// same audio every time, however many renders ran in the process before.
TEST (OscillatorRender, RandomSoundingKindsRenderTheSameEveryTime)
{
    auto renderOnce = []
    {
        RenderFixture fixture;
        writeSineWavetable (fixture.folder.getChildFile ("table.wav"), 2048);
        fixture.loadPreset (presetWith ("<oscillator waveform=\"noise\"/><oscillator waveform=\"pluck\" pluckType=\"0.5\"/>"
                                        "<oscillator waveform=\"wavetable\" wavetableFile=\"table.wav\" randomPhase=\"1\"/>"));
        return fixture.render (makeSequence ({ { 0.0, 60, 100, 0.2 }, { 0.1, 64, 90, 0.2 } }), 0.4);
    };

    const auto first = renderOnce();
    const auto second = renderOnce();

    ASSERT_EQ (first.getNumSamples(), second.getNumSamples());
    ASSERT_GT (first.getMagnitude (0, 0, first.getNumSamples()), 0.0f);

    for (int channel = 0; channel < first.getNumChannels(); ++channel)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (channel, i), second.getSample (channel, i)) << channel << ", " << i;
}
