// SFZ instruments written here, imported as the plug-in imports them and played: each
// opcode the import reads must sound as the file says, judged from the rendered audio.

#include "VLRenderTestSupport.h"

#include "foundation/ids/VLIds.h"

#include <cmath>

using namespace vltest;

namespace
{
// Must equal the fixture's default sampleRate: the renders use that member, while the measurements
// below convert times with this constant.
constexpr double rate = 48000.0;

/** Imports the SFZ text from the fixture's folder, with the default reverb's wet level
    at 0 so that what is measured is the zones alone. */
void importSfz (RenderFixture& fixture, const juce::String& sfzText, const juce::String& fileName = "Instrument.sfz")
{
    // The name may contain folders, as in "Programs/Piano.sfz", so the parent is created first. A
    // failed ASSERT leaves this helper only, and the calling test runs on.
    const auto file = fixture.folder.getChildFile (fileName);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (sfzText));

    fixture.options.sampleRate = fixture.sampleRate;
    fixture.renderer->applyEngineSettings (fixture.options);
    const auto error = fixture.renderer->loadPreset (file);
    ASSERT_TRUE (error.isEmpty()) << error;

    // The reverb can be silenced only after loading, because it is looked up in the state that the
    // import has produced. Its tail would otherwise blur the level and silence checks.
    auto& state = fixture.renderer->getProcessor().parameterTree.state;
    auto reverb = state.getChildWithName (VLIds::effects).getChildWithProperty (VLIds::type, "reverb");
    ASSERT_TRUE (reverb.isValid());
    reverb.setProperty ("wetLevel", 0.0, nullptr);
}

/** A tone without a loop in its file. */
void writeUnloopedTone (RenderFixture& fixture, const juce::String& name, double frequency, double seconds)
{
    VLFixtureAudio::ToneSpec spec;
    spec.frequency = frequency;
    spec.sampleRate = rate;
    // Half a second gives 24000 frames; explicit loop points in an SFZ text have to stay below
    // this count.
    spec.frames = (int) (seconds * rate);
    spec.bitsPerSample = 32;
    ASSERT_TRUE (VLFixtureAudio::writeTone (fixture.folder.getChildFile (name), spec));
}

double relativeError (double measured, double expected)
{
    // A measured 0, which measureFrequency returns when it finds no pitch, gives an error of 1 and
    // so fails every tolerance used here. The expected value must not be 0.
    return std::abs (measured / expected - 1.0);
}

/** Five cents as a ratio less one. */
const double fiveCents = std::pow (2.0, 5.0 / 1200.0) - 1.0;
} // namespace

TEST (SfzImportRender, KeyRangesAndVelocityLayersChooseTheirSamples)
{
    RenderFixture fixture;
    fixture.writeTone ("low.wav", 220.0);
    fixture.writeTone ("soft.wav", 330.0);
    fixture.writeTone ("loud.wav", 495.0);

    // The last region overrides the key range and root inherited from its group. The two layers
    // each give one velocity limit and leave the other end to its default.
    importSfz (fixture, "<global> ampeg_release=0.01\n"
                        "<group> lokey=60 hikey=72 pitch_keycenter=64\n"
                        "<region> sample=soft.wav hivel=63\n"
                        "<region> sample=loud.wav lovel=64\n"
                        "<region> sample=low.wav lokey=48 hikey=59 pitch_keycenter=57\n");

    struct Case { int note; int velocity; double frequency; };
    // Expected pitches follow the distance from the root: key 50 is 7 below 57, so 220 Hz becomes
    // about 146.8 Hz, and key 69 is 5 above 64. Velocity 63 is the last one of the soft layer.
    const Case cases[] { { 57, 100, 220.0 }, { 50, 100, 220.0 * std::pow (2.0, -7.0 / 12.0) }, { 64, 40, 330.0 },
                         { 64, 100, 495.0 }, { 69, 63, 330.0 * std::pow (2.0, 5.0 / 12.0) }, { 69, 65, 495.0 * std::pow (2.0, 5.0 / 12.0) } };

    juce::MidiMessageSequence notes;

    for (int i = 0; i < (int) std::size (cases); ++i)
        notes.addSequence (makeSequence ({ { i * 0.5, cases[i].note, cases[i].velocity, 0.4 } }), 0.0);

    const auto audio = fixture.render (notes, 0.5 * (double) std::size (cases));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE ("note " + juce::String (cases[i].note) + " velocity " + juce::String (cases[i].velocity));
        // Each case owns half a second. The window starts 0.1 s in, after the onset, and ends
        // before the note-off at 0.4 s.
        EXPECT_LT (relativeError (measureFrequency (audio, 0, i * 0.5 + 0.1, i * 0.5 + 0.35, rate), cases[i].frequency), 0.002);
    }

    // No region covers the keys above 72.
    const auto silent = fixture.render (makeSequence ({ { 0.0, 80, 100, 0.3 } }), 0.4);
    // The whole render is checked, so sound left over from the previous render would fail here as
    // well.
    EXPECT_LT (measurePeak (silent, 0, 0.0, 0.4, rate), 1.0e-4);
}

TEST (SfzImportRender, TuneVolumeAndEnvelopeOpcodesChangePitchAndLevel)
{
    struct Case
    {
        const char* opcodes;
        double frequencyFactor;
        // Both factors are ratios to the plain note, so pan and other gains common to the two
        // regions cancel. With amp_veltrack=0 the tested note ignores its velocity while the plain
        // one is scaled by about 0.5 at velocity 64, so a ratio near 2 is expected; volume=-6
        // gives about 0.501.
        double levelFactor;
    };

    // The tested region plays beside a plain one of the same sample, note 62 against note 60.
    const Case cases[] {
        { "tune=-25", std::pow (2.0, -0.25 / 12.0), 1.0 },
        { "tune=100", std::pow (2.0, 1.0 / 12.0), 1.0 },
        { "volume=-6", 1.0, std::pow (10.0, -6.0 / 20.0) },
        { "ampeg_decay=0.05 ampeg_sustain=50", 1.0, 0.5 },
        { "amp_veltrack=0", 1.0, 1.0 / voiceVelocity (64) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opcodes);
        RenderFixture fixture;
        fixture.writeTone ("tone.wav", 440.0);
        // The case's opcodes land at the end of the second region's line and so affect key 62
        // alone. Each region's root is its own key, which leaves both at the sample's pitch
        // without a tune opcode.
        importSfz (fixture, juce::String ("<global> ampeg_release=0.01\n<region> sample=tone.wav key=60\n"
                                          "<region> sample=tone.wav key=62 pitch_keycenter=62 ")
                                + c.opcodes + "\n");

        // Both notes are measured from 0.2 s after their start, when the 0.05 s decay has reached
        // its sustain level. The 0.01 s release lets the first note end before the second begins
        // at 0.7 s.
        const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 64, 0.6 }, { 0.7, 62, 64, 0.6 } }), 1.4);
        const auto plainFrequency = measureFrequency (audio, 0, 0.2, 0.55, rate);
        const auto plainLevel = measureSineAmplitude (audio, 0, 0.2, 0.55, rate);

        EXPECT_LT (relativeError (plainFrequency, 440.0), 0.002);
        EXPECT_LT (relativeError (measureFrequency (audio, 0, 0.9, 1.25, rate) / plainFrequency, c.frequencyFactor), 0.001);
        EXPECT_LT (relativeError (measureSineAmplitude (audio, 0, 0.9, 1.25, rate) / plainLevel, c.levelFactor), 0.02);
    }
}

TEST (SfzImportRender, AContinuousLoopKeepsASampleSoundingThatOtherwiseEnds)
{
    RenderFixture fixture;
    // The loop from 4800 to 19199, end included, is 14400 frames or 144 whole cycles, so it
    // repeats without a phase jump. All three layers start together from the same sample and
    // therefore add in phase.
    writeUnloopedTone (fixture, "short.wav", 480.0, 0.5);  // 100 frames a cycle

    // Three layers of one note: looped, one-shot and without a loop mode.
    importSfz (fixture, "<global> ampeg_release=0.01 sample=short.wav key=60\n"
                        "<region> loop_mode=loop_continuous loop_start=4800 loop_end=19199\n"
                        "<region> loop_mode=one_shot\n"
                        "<region>\n");

    const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 100, 1.5 } }), 1.6);
    // This window lies inside the half second of the file, where every layer still has samples to
    // play.
    const auto whileAllPlay = measureSineAmplitude (audio, 0, 0.1, 0.4, rate);

    // Past the file's end only the looped layer sounds.
    EXPECT_GT (whileAllPlay, 0.1);
    // Three equal layers in phase have three times the level of one, so a third must remain. The
    // note is held until 1.5 s, which keeps its release out of the window.
    EXPECT_LT (relativeError (measureSineAmplitude (audio, 0, 0.8, 1.4, rate), whileAllPlay / 3.0), 0.05);
    EXPECT_LT (relativeError (measureFrequency (audio, 0, 0.8, 1.4, rate), 480.0), 0.002);
}

TEST (SfzImportRender, ExclusiveGroupsSilenceOnlyTheRegionsTheyAreNamedIn)
{
    RenderFixture fixture;
    fixture.writeTone ("hat closed.wav", 500.0);
    fixture.writeTone ("hat open.wav", 300.0);
    fixture.writeTone ("other.wav", 700.0);

    // The 2 s release and the long notes matter: no note-off falls within the 1.2 s render, so the
    // open hat can fade only because group 2 started. The file names also contain spaces, which
    // must not end the sample value.
    importSfz (fixture, "<global> ampeg_release=2\n"
                        "<region> sample=hat open.wav key=60 group=1 off_by=2\n"
                        "<region> sample=hat closed.wav key=62 group=2\n"
                        "<region> sample=other.wav key=64 group=3\n");

    const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 100, 2.0 }, { 0.0, 64, 100, 2.0 }, { 0.5, 62, 100, 2.0 } }), 1.2);

    // Several notes sound together here, so zero crossings and RMS would mix them; partials 200 Hz
    // apart are well separated by a window of a quarter second.
    const auto before = measurePartial (audio, 0, 0.2, 0.45, 300.0, rate);
    EXPECT_GT (before, 0.05);
    // The window opens 0.3 s after the closed hat starts, and the open hat must have dropped by at
    // least 40 dB.
    EXPECT_LT (measurePartial (audio, 0, 0.8, 1.1, 300.0, rate), before * 0.01);

    // The closed hat sounds, and the region of another group plays on.
    EXPECT_GT (measurePartial (audio, 0, 0.8, 1.1, 500.0, rate), 0.05);
    EXPECT_LT (relativeError (measurePartial (audio, 0, 0.8, 1.1, 700.0, rate), measurePartial (audio, 0, 0.2, 0.45, 700.0, rate)),
               0.05);
}

TEST (SfzImportRender, RoundRobinRegionsPlayInTurn)
{
    RenderFixture fixture;
    const double frequencies[] { 300.0, 400.0, 500.0 };
    juce::String sfz ("<global> ampeg_release=0.01\n<group> key=60 seq_length=3\n");

    for (int i = 0; i < 3; ++i)
    {
        fixture.writeTone ("rr" + juce::String (i + 1) + ".wav", frequencies[i]);
        // Positions count from 1 while the array counts from 0, so rr1.wav with seq_position=1
        // carries frequencies[0].
        sfz << "<region> sample=rr" << (i + 1) << ".wav seq_position=" << (i + 1) << "\n";
    }

    importSfz (fixture, sfz);

    // One note more than there are regions shows the wrap: the fourth must play the first sample
    // again, as i % 3 expects below.
    const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 100, 0.3 }, { 0.4, 60, 100, 0.3 }, { 0.8, 60, 100, 0.3 },
                                                       { 1.2, 60, 100, 0.3 } }), 1.6);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_LT (relativeError (measureFrequency (audio, 0, i * 0.4 + 0.05, i * 0.4 + 0.25, rate), frequencies[i % 3]), 0.002);
    }
}

TEST (SfzImportRender, AProgramOfIncludesAndDefinitionsFindsItsSamplesInTheSiblingFolder)
{
    RenderFixture fixture;
    ASSERT_TRUE (fixture.folder.getChildFile ("Samples").createDirectory());
    fixture.writeTone ("Samples/c4.wav", noteFrequency (60));
    fixture.writeTone ("Samples/g4.wav", noteFrequency (67));

    // The layout of a shared instrument: a program in its own folder, its mapping and
    // its names in included files, its samples beside the program folder.
    ASSERT_TRUE (fixture.folder.getChildFile ("Programs/include").createDirectory());
    // These names are used only in the other included file, so definitions must carry over from
    // one include to the next.
    ASSERT_TRUE (fixture.folder.getChildFile ("Programs/include/names.sfz").replaceWithText ("#define $LOW c4\n#define $HIGH g4\n"));
    // $HIGH is also the beginning of $HIGHKEY. The longer name has to win, or the root would read
    // "g4KEY" instead of 67. The first region gives no root and relies on the default of 60.
    ASSERT_TRUE (fixture.folder.getChildFile ("Programs/include/mapping.sfz").replaceWithText (
        "<region> sample=$LOW.wav lokey=48 hikey=63\n/* no root: middle C */\n"
        "<region> sample=$HIGH.wav lokey=64 hikey=80 pitch_keycenter=$HIGHKEY\n"));

    // The include paths and default_path are written relative to the Programs folder, where this
    // file is placed, so ../Samples/ leads to the sibling folder.
    importSfz (fixture, "#include \"include/names.sfz\"\n#define $HIGHKEY 67\n"
                        "<control> default_path=../Samples/\n<global> ampeg_release=0.01\n"
                        "#include \"include/mapping.sfz\"\n",
               "Programs/Piano.sfz");

    const auto& groups = fixture.renderer->getProcessor().parameterTree.state.getChildWithName (VLIds::groups);
    ASSERT_EQ (groups.getChild (0).getNumChildren(), 2);
    // The child count above shows that both included regions were read; this count shows that
    // their samples were found and loaded.
    EXPECT_EQ (fixture.renderer->getProcessor().fileManager.getProgress().loadedSamples.load(), 2);

    struct Case { int note; };
    // Two keys are the roots themselves; 55 lies five below the first and 72 five above the
    // second, so transposition is covered both ways.
    const Case cases[] { { 60 }, { 55 }, { 67 }, { 72 } };
    juce::MidiMessageSequence notes;

    for (int i = 0; i < (int) std::size (cases); ++i)
        notes.addSequence (makeSequence ({ { i * 0.5, cases[i].note, 100, 0.4 } }), 0.0);

    const auto audio = fixture.render (notes, 0.5 * (double) std::size (cases));

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE ("note " + juce::String (cases[i].note));
        // These tones are not whole numbers of hertz, so the fixture's one-second loop cannot hold
        // whole cycles at exactly their pitch. The limit is therefore five cents, about 0.29
        // percent, rather than 0.2.
        EXPECT_LT (relativeError (measureFrequency (audio, 0, i * 0.5 + 0.1, i * 0.5 + 0.35, rate), noteFrequency (cases[i].note)),
                   fiveCents);
    }
}

TEST (SfzImportRender, ADrumKitsOneShotsPlayToTheirEndAndItsTomsAtTheirTransposedPitch)
{
    RenderFixture fixture;
    writeUnloopedTone (fixture, "crash.wav", 600.0, 0.6);
    fixture.writeTone ("tom.wav", 200.0);

    importSfz (fixture, "<global> ampeg_release=0.01\n"
                        "<region> sample=crash.wav key=49 loop_mode=one_shot\n"
                        "<group> sample=tom.wav pitch_keycenter=45\n"
                        "<region> key=45\n<region> key=47 transpose=3\n<region> key=48 transpose=7 tune=-50\n");

    // A 50 ms hit of the crash, then the toms.
    const auto audio = fixture.render (makeSequence ({ { 0.0, 49, 100, 0.05 }, { 1.0, 45, 100, 0.3 }, { 1.5, 47, 100, 0.3 },
                                                       { 2.0, 48, 100, 0.3 } }), 2.5);

    // Taken while the key is still down, as the reference for the level after its release.
    const auto crashEarly = measureSineAmplitude (audio, 0, 0.02, 0.04, rate);
    EXPECT_GT (crashEarly, 0.05);
    // The key went up at 0.05 s, so with a 0.01 s release only a one-shot that ignores the
    // note-off can still be at full level here.
    EXPECT_LT (relativeError (measureSineAmplitude (audio, 0, 0.4, 0.55, rate), crashEarly), 0.05);
    // Between the end of the 0.6 s file and the first tom at 1.0 s nothing may sound.
    EXPECT_LT (measurePeak (audio, 0, 0.65, 0.95, rate), 1.0e-4);

    // Each region's key also moves the root away from the group's 45, so only transpose and tune
    // count: key 48 gives 7 - 0.5 = 6.5. With the root left at 45 it would be 9.5.
    const double semitones[] { 0.0, 3.0, 6.5 };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (semitones[i]);
        EXPECT_LT (relativeError (measureFrequency (audio, 0, 1.05 + i * 0.5, 1.28 + i * 0.5, rate),
                                  200.0 * std::pow (2.0, semitones[i] / 12.0)),
                   fiveCents);
    }
}

TEST (SfzImportRender, AWaveWithBytesAfterItsRiffSizePlays)
{
    RenderFixture fixture;
    const auto sample = fixture.writeTone ("tone.wav", 440.0);
    {
        // Opening an existing file this way continues at its end. The inner scope closes the
        // stream, so the bytes are on disk before the import reads the file.
        juce::FileOutputStream out (sample);
        // The length is given because the data starts with zeros; 7 covers two zeros, four letters
        // and the literal's own terminator. The size in the RIFF header stays as it was.
        out.write ("\0\0tail", 7);
    }

    importSfz (fixture, "<region> sample=tone.wav pitch_keycenter=69 ampeg_release=0.01\n");
    EXPECT_EQ (fixture.renderer->getProcessor().fileManager.getProgress().loadedSamples.load(), 1);

    const auto audio = fixture.render (makeSequence ({ { 0.0, 69, 100, 0.4 } }), 0.5);
    EXPECT_GT (measureSineAmplitude (audio, 0, 0.1, 0.35, rate), 0.05);
    EXPECT_LT (relativeError (measureFrequency (audio, 0, 0.1, 0.35, rate), 440.0), fiveCents);
}

TEST (SfzImportRender, EachKeySwitchPlaysExactlyItsOwnArticulationAndTheSwitchKeysAreSilent)
{
    RenderFixture fixture;
    fixture.writeTone ("sustain.wav", 300.0);
    fixture.writeTone ("staccato.wav", 200.0);
    fixture.writeTone ("pizzicato.wav", 700.0);

    // One master per articulation, as programs are written; the regions cover every key,
    // the switch keys too.
    importSfz (fixture, "<global> ampeg_release=0.01 pitch_keycenter=60 sw_lokey=24 sw_hikey=27 sw_default=24\n"
                        "<master> sw_last=24\n<group>\n<region> sample=sustain.wav\n"
                        "<master> sw_last=25 transpose=12\n<group>\n<region> sample=staccato.wav\n"
                        "<master> sw_last=26\n<region> sample=pizzicato.wav\n");

    // Before any switch the default plays; 27 switches to no articulation at all.
    const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 100, 0.3 },
                                                       { 0.5, 25, 100, 0.3 }, { 1.0, 60, 100, 0.3 },
                                                       { 1.5, 26, 100, 0.3 }, { 2.0, 60, 100, 0.3 },
                                                       { 2.5, 24, 100, 0.3 }, { 3.0, 60, 100, 0.3 },
                                                       { 3.5, 27, 100, 0.3 }, { 4.0, 60, 100, 0.3 } }), 4.5);

    // The 200 Hz staccato sample is expected at 400 Hz because its master transposes by 12. The
    // pizzicato stays at 700 Hz, which shows that a new master drops the previous one's
    // transposition.
    const double frequencies[] { 300.0, 400.0, 700.0 };
    struct Case { double start; int sounding; };
    // The second number is an index into frequencies. -1 matches none of them, so after key 27 all
    // three must be silent.
    const Case cases[] { { 0.0, 0 }, { 1.0, 1 }, { 2.0, 2 }, { 3.0, 0 }, { 4.0, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);

        for (int articulation = 0; articulation < 3; ++articulation)
        {
            const auto level = measurePartial (audio, 0, c.start + 0.05, c.start + 0.25, frequencies[articulation], rate);

            if (articulation == c.sounding)
                EXPECT_GT (level, 0.05) << articulation;
            else
                EXPECT_LT (level, 1.0e-3) << articulation;
        }
    }

    // The note before each switch ended 0.2 s earlier, so anything heard while the switch key is
    // held would come from that key itself.
    for (const auto switchTime : { 0.5, 1.5, 2.5, 3.5 })
        EXPECT_LT (measurePeak (audio, 0, switchTime + 0.02, switchTime + 0.3, rate), 1.0e-4) << switchTime;
}

TEST (SfzImportRender, OverlappingVelocityLayersWithCrossfadesSoundOneAtATime)
{
    RenderFixture fixture;
    fixture.writeTone ("soft.wav", 300.0);
    fixture.writeTone ("loud.wav", 500.0);

    importSfz (fixture, "<global> ampeg_release=0.01 key=60\n"
                        "<region> sample=soft.wav hivel=90 xfout_lovel=50 xfout_hivel=90\n"
                        "<region> sample=loud.wav lovel=50 xfin_lovel=50 xfin_hivel=90\n");

    struct Case { int velocity; double sounding; double silent; };
    // The fades span velocities 50 to 90 and a single switch is expected at their middle, (50 +
    // 90) / 2 = 70. So 69 still plays the soft sample alone and 70 the loud one alone.
    const Case cases[] { { 40, 300.0, 500.0 }, { 69, 300.0, 500.0 }, { 70, 500.0, 300.0 }, { 110, 500.0, 300.0 } };
    juce::MidiMessageSequence notes;

    for (int i = 0; i < (int) std::size (cases); ++i)
        notes.addSequence (makeSequence ({ { i * 0.5, 60, cases[i].velocity, 0.4 } }), 0.0);

    const auto audio = fixture.render (notes, 0.5 * (double) std::size (cases));
    // Works because the cases are listed by rising velocity and both samples are written at the
    // same amplitude, so the level must also rise across the change from 69 to 70.
    double previousLevel = 0.0;

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].velocity);
        const auto level = measurePartial (audio, 0, i * 0.5 + 0.1, i * 0.5 + 0.35, cases[i].sounding, rate);
        EXPECT_GT (level, 0.02);
        // The limit is relative to the sounding layer, 60 dB below it, so quiet velocities are
        // judged as strictly as loud ones.
        EXPECT_LT (measurePartial (audio, 0, i * 0.5 + 0.1, i * 0.5 + 0.35, cases[i].silent, rate), level * 1.0e-3);

        // Within the layers the level still follows the velocity.
        EXPECT_GT (level, previousLevel);
        previousLevel = level;
    }
}
