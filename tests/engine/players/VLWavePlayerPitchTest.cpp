/*
 * Checks pitch by playing a sine of known frequency, counting the cycles in the output and
 * comparing the result with the expected frequency in cents. An expected transposition of n
 * semitones multiplies the tone by 2^(n/12). Output is at 48 kHz whatever the file's rate, so
 * files at other rates test the rate conversion too. Measurements of a steady pitch skip the start
 * of the note, or the glide.
 */
#include "VLWavePlayerFixture.h"

#include <engine/samples/VLSamplerSound.h>
#include <foundation/bindings/VLBindingParameterIds.h>
#include <foundation/bindings/VLBindingSettings.h>

namespace
{
using vltest::WavePlayerTest;

constexpr double toneHz = 1000.0;

struct PitchCase
{
    const char* mode;       // playbackMode attribute: "memory" or "auto" (streaming)
    int fileRate;
    int note;
    const char* extraAttributes;
    // Relative to the tone in the file, with key tracking and tuning both included.
    double expectedSemitones;
};

// The expected value is (note - 60) * pitchKeyTrack + tuning, with tracking 1 and tuning 0 when
// not given. Note 72 at a tracking of 0.5 gives 6, and note 64 with a tuning of -4 gives 0.
const PitchCase pitchCases[] = {
    { "memory", 44100, 60, "", 0.0 },
    { "auto", 44100, 60, "", 0.0 },
    { "memory", 96000, 67, "", 7.0 },
    { "auto", 96000, 67, "", 7.0 },
    { "auto", 22050, 48, "", -12.0 },
    { "memory", 22050, 53, "", -7.0 },
    { "memory", 48000, 61, "tuning=\"0.5\"", 1.5 },
    { "auto", 32000, 59, "tuning=\"-0.25\"", -1.25 },
    { "auto", 44100, 72, "pitchKeyTrack=\"0.5\"", 6.0 },
    { "memory", 44100, 84, "pitchKeyTrack=\"0\"", 0.0 },
    { "auto", 44100, 64, "pitchKeyTrack=\"1\" tuning=\"-4\"", 0.0 },
};
} // namespace

TEST_F (WavePlayerTest, PlaysWithinOneCentAtEveryTranspositionAndRate)
{
    juce::String elements;

    // The zones are added in table order, so zone i belongs to case i when the second loop plays
    // them.
    for (size_t i = 0; i < std::size (pitchCases); ++i)
    {
        const auto& c = pitchCases[i];
        const auto name = "tone" + juce::String ((int) i) + ".wav";
        // Three seconds last through the one-second render even at the highest transposition: 7
        // semitones up plays about 1.5 times as fast and still leaves two seconds.
        writeSample (name, c.fileRate, 1, c.fileRate * 3, vltest::sineSignal (toneHz, c.fileRate));
        elements << "<sample path=\"" << name << "\" rootNote=\"60\" playbackMode=\"" << c.mode << "\" "
                 << c.extraAttributes << "/>";
    }

    loadZones (elements);

    for (size_t i = 0; i < std::size (pitchCases); ++i)
    {
        const auto& c = pitchCases[i];
        auto player = makePlayer();
        start (*player, zone ((int) i), c.note);
        // Confirms that each case really runs in the mode it names; otherwise one playback path
        // could go unmeasured.
        EXPECT_EQ (player->engineMode, juce::String (c.mode) == "memory" ? VLWavePlayer::memoryMode : VLWavePlayer::streamingMode);

        const auto rendered = render (*player, 48000);
        const auto measured = vltest::measureFrequency (rendered.getReadPointer (0), rendered.getNumSamples(), sampleRate, 2048);
        // For 7 semitones this is 1000 * 1.498, about 1498 Hz. The tolerance of one cent is about
        // 0.6 Hz at 1000 Hz.
        const auto expected = toneHz * std::exp2 (c.expectedSemitones / 12.0);

        EXPECT_NEAR (vltest::centsBetween (measured, expected), 0.0, 1.0)
            << c.mode << ", " << c.fileRate << " Hz file, note " << c.note << " " << c.extraAttributes
            << ": measured " << measured << " Hz, expected " << expected;
    }
}

TEST_F (WavePlayerTest, GlidesFromTheSourceNoteOverTheGlideTime)
{
    writeSample ("tone.wav", 48000, 1, 48000 * 3, vltest::sineSignal (toneHz, 48000));
    loadZones ("<sample path=\"tone.wav\" rootNote=\"60\" playbackMode=\"memory\"/>");

    auto player = makePlayer();
    // The glide is set before the note starts. It runs from note 48, which sounds at 500 Hz, to
    // note 60 at 1000 Hz, over 0.5 s or 24000 samples.
    player->glideSourceNote = 48;
    player->glideTime = 0.5f;
    start (*player, zone(), 60);

    const auto rendered = render (*player, 72000);
    const auto* samples = rendered.getReadPointer (0);

    // The pitch moves linearly in notes, a slice at a time: halfway through the
    // glide (12000 samples) it has moved half the octave.
    const auto halfway = vltest::measureFrequency (samples + 11400, 1200, sampleRate);
    // The window runs from 11400 to 12600, centred on the middle of the glide. The pitch moves 60
    // cents within it, so the measurement is an average, which is why 10 cents are allowed.
    EXPECT_NEAR (vltest::centsBetween (halfway, toneHz / 2.0), 600.0, 10.0);

    // Around sample 730 it has moved 730 / 24000 of the octave, about 36 cents.
    const auto early = vltest::measureFrequency (samples, 1330, sampleRate, 128);
    // The window from 128 to 1330 is centred on 729, which gives 729 / 24000 * 1200, about 36
    // cents.
    EXPECT_NEAR (vltest::centsBetween (early, toneHz / 2.0), 36.0, 10.0);

    // Measuring starts 2400 samples after the glide ends, so the pitch is steady and the one-cent
    // tolerance applies again.
    const auto afterwards = vltest::measureFrequency (samples + 26400, 45600, sampleRate);
    EXPECT_NEAR (vltest::centsBetween (afterwards, toneHz), 0.0, 1.0);
}

TEST_F (WavePlayerTest, PitchBendMovesThePitch)
{
    writeSample ("tone.wav", 44100, 1, 44100 * 3, vltest::sineSignal (toneHz, 44100));
    loadZones ("<sample path=\"tone.wav\" rootNote=\"60\" playbackMode=\"memory\"/>");

    auto player = makePlayer();
    start (*player, zone(), 60);
    // The bend is in semitones: -2 takes 1000 Hz down to about 891 Hz.
    player->setPitchBend (-2.0);

    const auto rendered = render (*player, 48000);
    const auto measured = vltest::measureFrequency (rendered.getReadPointer (0), rendered.getNumSamples(), sampleRate, 2048);
    EXPECT_NEAR (vltest::centsBetween (measured, toneHz * std::exp2 (-2.0 / 12.0)), 0.0, 1.0);
}

TEST_F (WavePlayerTest, GroupAndInstrumentTuningsAndTheirModulationAddUp)
{
    struct Case
    {
        const char* groupsAttributes;
        const char* groupAttributes;
        int modulatedParameter;     // 0: none; else a tuning modulated by +5 semitones
        int modulatedLevel;
        double expectedSemitones;
    };

    // The tunings add in semitones: 2 + 0.5 = 2.5, and a group tuning of 1 with an instrument
    // modulation of 5 gives 6.
    const Case cases[] = {
        { "", "groupTuning=\"7\"", 0, 0, 7.0 },
        { "globalTuning=\"-12\"", "", 0, 0, -12.0 },
        { "globalTuning=\"2\"", "groupTuning=\"0.5\"", 0, 0, 2.5 },
        { "", "", VLBindingParameter::GROUP_TUNING, VLBindingLevel::group, 5.0 },
        { "", "groupTuning=\"1\"", VLBindingParameter::GLOBAL_TUNING, VLBindingLevel::instrument, 6.0 },
    };

    for (const auto& c : cases)
    {
        writeSample ("tone.wav", 48000, 1, 48000 * 2, vltest::sineSignal (toneHz, 48000));
        // Loaded directly rather than through loadZones, which has no way to put attributes on the
        // groups element.
        ASSERT_TRUE (preset.load (juce::String ("<Vellichordium><groups ") + c.groupsAttributes + "><group " + c.groupAttributes
                                  + "><sample path=\"tone.wav\" rootNote=\"60\" playbackMode=\"memory\"/></group></groups></Vellichordium>"));

        std::shared_ptr<VLModulationData> modulation;

        if (c.modulatedParameter != 0)
        {
            // Four slices cover one block of 256 samples. All four get the same value, so the
            // added tuning holds steady through the render.
            modulation = std::make_shared<VLModulationData> (4, 1);
            VLModulationValue value;
            value.target.type = VLBindingType::amp;
            value.target.level = c.modulatedLevel;
            value.target.parameter = c.modulatedParameter;
            // Index 0 is the preset's only group; an instrument-level target names no group and
            // takes -1.
            value.target.groupIndex = c.modulatedLevel == VLBindingLevel::group ? 0 : -1;
            value.mode = VLModulationMode::add;
            value.value = 5.0;

            for (int slice = 0; slice < 4; ++slice)
                modulation->addValue (slice, value);
        }

        auto player = makePlayer();
        start (*player, zone(), 60);
        const auto rendered = render (*player, 24000, 256, modulation);
        // Even at the lowest pitch, 500 Hz, the samples after 2048 hold over 200 periods, enough
        // to resolve one cent.
        const auto measured = vltest::measureFrequency (rendered.getReadPointer (0), rendered.getNumSamples(), sampleRate, 2048);

        EXPECT_NEAR (vltest::centsBetween (measured, toneHz * std::exp2 (c.expectedSemitones / 12.0)), 0.0, 1.0)
            << c.groupsAttributes << " " << c.groupAttributes << " modulated " << c.modulatedParameter;
    }
}
