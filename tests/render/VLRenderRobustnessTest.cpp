// Inputs a host or a MIDI file may throw at the renderer: empty presets, unusual MIDI
// streams, block sizes that change, a sample rate that changes.

#include "VLFixturePresets.h"
#include "VLRenderTestSupport.h"
#include "support/VLStandardMidiFile.h"

using namespace vltest;

namespace
{
const juce::String onePreset = "<Vellichordium><groups attack=\"0\" release=\"0.02\"><group>"
                               "<sample path=\"sine.wav\" rootNote=\"69\"/></group></groups></Vellichordium>";
} // namespace

TEST (RenderRobustness, AnEmptyPresetRendersSilence)
{
    RenderFixture fixture;
    fixture.loadPreset ("<Vellichordium/>");
    const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 100, 0.5 }, { 0.2, 64, 100, 0.5 } }), 1.0, 256, 4);

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (audio.getMagnitude (channel, 0, audio.getNumSamples()), 0.0f);
}

// Running status, a system-exclusive message and program changes between the notes:
// the notes still play at their pitch and time.
TEST (RenderRobustness, MidiWithSysexProgramChangesAndRunningStatusPlays)
{
    RenderFixture fixture;
    fixture.writeTone ("sine.wav", 440.0, 0.4f);
    fixture.loadPreset (onePreset);

    // At 120 BPM, 96 ticks are half a second.
    const auto bytes = makeStandardMidiFile ({
        0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,           // tempo 500000 us per quarter note
        0x00, 0xf0, 0x05, 0x7e, 0x7f, 0x09, 0x01, 0xf7,     // sysex: General MIDI on
        0x00, 0xc0, 0x05,                                    // program change
        0x00, 0x90, 69, 100,                                 // note on 69
        0x60, 69, 0,                                         // running status: note on, velocity 0 = off, at 0.5 s
        0x00, 0xc0, 0x07,                                    // program change
        0x60, 0x90, 81, 100,                                 // note on 81 at 1.0 s
        0x00, 0xb0, 0x07, 0x64,                              // controller
        0x60, 0x80, 81, 0x40,                                // note off at 1.5 s
        0x00, 0xff, 0x2f, 0x00 });                           // end of track

    const auto file = fixture.folder.getChildFile ("quirks.mid");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_EQ (fixture.renderer->loadMidiFile (file), juce::String());
    EXPECT_NEAR (fixture.renderer->getLastEventTime(), 1.5, 1.0e-9);

    fixture.renderer->prepare (fixture.sampleRate, 512);
    const auto audio = fixture.renderer->renderAll (2, 0.2);
    const auto rate = fixture.sampleRate;

    EXPECT_NEAR (measureFrequency (audio, 0, 0.05, 0.45, rate), 440.0, 0.5);
    EXPECT_LT (measurePeak (audio, 0, 0.6, 0.95, rate), 1.0e-6);
    EXPECT_NEAR (measureFrequency (audio, 0, 1.05, 1.45, rate), 880.0, 0.5);
    EXPECT_LT (measurePeak (audio, 0, 1.6, 1.7, rate), 1.0e-6);
}

// The same notes rendered in blocks of 512, of 1 sample, and of sizes that change with every
// call, sound the same: same pitch, same level.
TEST (RenderRobustness, ChangingAndOneSampleBlocksSoundLikeRegularBlocks)
{
    const auto notes = makeSequence ({ { 0.0, 69, 100, 0.4 }, { 0.25, 76, 80, 0.3 } });
    const std::vector<std::vector<int>> blockPatterns { { 512 }, { 1 }, { 7, 300, 1, 64, 1023, 33 } };
    std::vector<juce::AudioBuffer<float>> renders;

    for (const auto& pattern : blockPatterns)
    {
        RenderFixture fixture;
        fixture.writeTone ("sine.wav", 440.0, 0.4f);
        fixture.loadPreset (onePreset);
        renders.push_back (fixture.renderInBlocks (notes, 0.7, pattern));
    }

    const auto rate = 48000.0;

    for (size_t i = 1; i < renders.size(); ++i)
    {
        EXPECT_NEAR (measureFrequency (renders[i], 0, 0.05, 0.24, rate), measureFrequency (renders[0], 0, 0.05, 0.24, rate), 0.01) << i;

        for (const auto& window : { std::pair { 0.05, 0.24 }, std::pair { 0.3, 0.39 }, std::pair { 0.45, 0.54 } })
        {
            const auto expected = measureSineAmplitude (renders[0], 1, window.first, window.second, rate);
            EXPECT_NEAR (measureSineAmplitude (renders[i], 1, window.first, window.second, rate), expected, 0.005 * expected)
                << "pattern " << i << " at " << window.first;
        }
    }
}

// A new sample rate between blocks stops what plays; later notes play at their pitch at the new rate.
TEST (RenderRobustness, ASampleRateChangeBetweenBlocksKeepsPitchAndTime)
{
    RenderFixture fixture;
    fixture.writeTone ("sine.wav", 440.0, 0.4f, VLFixtureAudio::Waveform::sine, 3.0, 44100.0);
    fixture.loadPreset (onePreset);
    fixture.renderer->setMidiSequence (makeSequence ({ { 0.0, 69, 100, 0.4 }, { 0.6, 81, 100, 0.3 } }));

    fixture.renderer->prepare (44100.0, 256);
    juce::AudioBuffer<float> first (2, 22050);
    fixture.renderer->renderBlock (first, 22050);

    fixture.renderer->prepare (96000.0, 1024);
    EXPECT_NEAR (fixture.renderer->getCurrentTime(), 0.5, 1.0e-9);
    juce::AudioBuffer<float> second (2, 48000);
    fixture.renderer->renderBlock (second, 48000);

    EXPECT_NEAR (measureFrequency (first, 0, 0.05, 0.35, 44100.0), 440.0, 0.5);
    // The second buffer starts at 0.5 s: its note starts 0.1 s in.
    EXPECT_NEAR (measureFrequency (second, 0, 0.15, 0.35, 96000.0), 880.0, 0.5);
    EXPECT_LT (measurePeak (second, 0, 0.0, 0.09, 96000.0), 1.0e-6);
}

// Real General MIDI files (drums, many channels, program changes, dense chords) through a
// preset that covers every key: every file renders, sounds and stays finite.
TEST (RenderRobustness, RealMidiFilesPlayThroughTheMultiSamplePreset)
{
    const juce::File midiFolder ("/usr/share/planetblupi/music");
    const auto files = midiFolder.findChildFiles (juce::File::findFiles, false, "*.mid");

    if (files.isEmpty())
        GTEST_SKIP() << "planetblupi-music-midi is not installed (scripts/install-deps.sh installs it)";

    ScopedTempFolder presetFolder;
    juce::String error;
    ASSERT_TRUE (VLFixturePresets::writeMultiSample (presetFolder.getFolder(), error)) << error;

    VLOfflineRenderer renderer;
    VLRenderOptions options;
    options.autoEngineMode = false;
    renderer.applyEngineSettings (options);
    ASSERT_EQ (renderer.loadPreset (presetFolder.getChildFile ("multi.vlpreset")), juce::String());

    // The first 20 seconds of each file keep the test quick; vlrender plays them whole.
    constexpr double sampleRate = 22050.0;
    constexpr int blockSize = 512;
    constexpr double secondsPerFile = 20.0;

    for (const auto& file : files)
    {
        ASSERT_EQ (renderer.loadMidiFile (file), juce::String()) << file.getFileName();
        renderer.prepare (sampleRate, blockSize);

        const auto total = (int) (juce::jmin (secondsPerFile, renderer.getLastEventTime() + 0.5) * sampleRate);
        juce::AudioBuffer<float> audio (2, total), block (2, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, total - start);
            renderer.renderBlock (block, length);

            for (int c = 0; c < 2; ++c)
                audio.copyFrom (c, start, block, c, 0, length);
        }

        EXPECT_GT (renderer.getLastEventTime(), 1.0) << file.getFileName();
        EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.001f) << file.getFileName();

        bool finite = true;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                finite = finite && std::isfinite (audio.getSample (c, i));

        EXPECT_TRUE (finite) << file.getFileName();
        EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 4.0f) << file.getFileName();
    }
}

// An SMPTE division counts ticks per frame: at 25 frames per second and 40 ticks a
// frame, 1000 ticks are one second, whatever tempo the file sets.
TEST (RenderRobustness, SmpteTimedMidiPlacesEventsInSeconds)
{
    RenderFixture fixture;
    fixture.writeTone ("sine.wav", 440.0, 0.4f);
    fixture.loadPreset (onePreset);

    const auto bytes = makeStandardMidiFile ({
        0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40,           // tempo 1000000 us per quarter note: ignored
        0x87, 0x68, 0x90, 69, 100,                           // note on at 1000 ticks
        0x87, 0x68, 0x80, 69, 0,                             // note off at 2000 ticks
        0x00, 0xff, 0x2f, 0x00 }, 0xe728);                   // -25 frames per second, 40 ticks per frame

    const auto file = fixture.folder.getChildFile ("smpte.mid");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_EQ (fixture.renderer->loadMidiFile (file), juce::String());
    EXPECT_NEAR (fixture.renderer->getLastEventTime(), 2.0, 1.0e-9);
}
