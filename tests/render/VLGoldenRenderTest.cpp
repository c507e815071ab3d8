// Renders of small generated presets, checked by analysing the audio: pitch from zero
// crossings, level from RMS against the level the engine's gain chain should give.

#include "VLRenderTestSupport.h"

#include <algorithm>
#include <numeric>

using namespace vltest;

namespace
{
juce::String preset (const juce::String& body, const juce::String& groupsAttributes = "attack=\"0\" release=\"0.02\"",
                     const juce::String& sections = {})
{
    return "<Vellichordium><groups " + groupsAttributes + ">" + body + "</groups>" + sections + "</Vellichordium>";
}

/** Relative closeness, for levels. */
::testing::AssertionResult near (double actual, double expected, double relativeTolerance = 0.02)
{
    if (std::abs (actual - expected) <= relativeTolerance * std::abs (expected))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual << " is not within " << relativeTolerance * 100.0 << "% of " << expected;
}

constexpr double hzTolerance = 0.5;
} // namespace

// Two layers on the same keys: the note's velocity, after the user's curve, picks one.
TEST (GoldenRender, VelocityLayersFollowTheCurvedVelocity)
{
    RenderFixture fixture;
    fixture.writeTone ("soft.wav", 440.0, 0.25f);
    fixture.writeTone ("loud.wav", 660.0, 0.5f);
    fixture.loadPreset (preset ("<group>"
                                "<sample path=\"soft.wav\" rootNote=\"69\" loVel=\"0\" hiVel=\"63\"/>"
                                "<sample path=\"loud.wav\" rootNote=\"69\" loVel=\"64\" hiVel=\"127\"/>"
                                "</group>"));

    const auto notes = makeSequence ({ { 0.0, 69, 40, 0.5 }, { 1.0, 69, 100, 0.5 } });
    const auto audio = fixture.render (notes, 1.6);
    const auto rate = fixture.sampleRate;

    EXPECT_NEAR (measureFrequency (audio, 0, 0.1, 0.45, rate), 440.0, hzTolerance);
    EXPECT_TRUE (near (measureSineAmplitude (audio, 0, 0.1, 0.45, rate), 0.25 * voiceVelocity (40) * centredPanGain));
    EXPECT_NEAR (measureFrequency (audio, 1, 1.1, 1.45, rate), 660.0, hzTolerance);
    EXPECT_TRUE (near (measureSineAmplitude (audio, 1, 1.1, 1.45, rate), 0.5 * voiceVelocity (100) * centredPanGain));
    EXPECT_LT (measurePeak (audio, 0, 0.6, 0.95, rate), 1.0e-4);

    // A curve that lifts soft notes to 80 and up moves velocity 40 into the loud layer.
    fixture.renderer->getProcessor().velocityPreprocessor.outLow = 80;
    const auto curved = fixture.render (makeSequence ({ { 0.0, 69, 40, 0.5 } }), 0.5);
    const auto lifted = fixture.renderer->getProcessor().velocityPreprocessor.process (40);
    EXPECT_GE (lifted, 80);
    EXPECT_NEAR (measureFrequency (curved, 0, 0.1, 0.45, rate), 660.0, hzTolerance);
    EXPECT_TRUE (near (measureSineAmplitude (curved, 0, 0.1, 0.45, rate), 0.5 * voiceVelocity (lifted) * centredPanGain));
}

// A release zone starts at note-off with the note-on velocity, quieter the longer the key was held.
TEST (GoldenRender, ReleaseZonesStartAtNoteOffAndFadeWithTheHeldTime)
{
    RenderFixture fixture;
    fixture.writeTone ("attack.wav", 440.0, 0.4f);
    fixture.writeTone ("release.wav", 880.0, 0.4f);
    fixture.loadPreset (preset ("<group>"
                                "<sample path=\"attack.wav\" rootNote=\"69\"/>"
                                "<sample path=\"release.wav\" rootNote=\"69\" trigger=\"release\" releaseTriggerDecay=\"0.5\"/>"
                                "</group>"));

    const auto rate = fixture.sampleRate;
    const auto audio = fixture.render (makeSequence ({ { 0.0, 69, 100, 2.0 }, { 3.0, 69, 50, 0.5 } }), 4.2);

    EXPECT_NEAR (measureFrequency (audio, 0, 0.5, 1.9, rate), 440.0, hzTolerance);
    EXPECT_NEAR (measureFrequency (audio, 0, 2.1, 2.9, rate), 880.0, hzTolerance);

    // Held two seconds at a decay of 0.5 per second: a quarter of the level.
    EXPECT_TRUE (near (measureSineAmplitude (audio, 0, 2.1, 2.9, rate), 0.4 * voiceVelocity (100) * centredPanGain * 0.25));

    // Half a second: the square root of a half, at the second note's own velocity.
    EXPECT_NEAR (measureFrequency (audio, 0, 3.6, 4.2, rate), 880.0, hzTolerance);
    EXPECT_TRUE (near (measureSineAmplitude (audio, 0, 3.6, 4.2, rate), 0.4 * voiceVelocity (50) * centredPanGain * std::sqrt (0.5)));
}

// A lone note plays the "first" zones, a note played while another key is held the
// "legato" zones; "attack" zones play either way.
TEST (GoldenRender, FirstAndLegatoZonesDependOnHeldKeys)
{
    RenderFixture fixture;
    fixture.writeTone ("first.wav", 440.0, 0.4f);
    fixture.writeTone ("legato.wav", 660.0, 0.4f);
    fixture.writeTone ("attack.wav", 550.0, 0.4f);
    fixture.loadPreset (preset ("<group>"
                                "<sample path=\"first.wav\" rootNote=\"69\" loNote=\"60\" hiNote=\"71\" trigger=\"first\"/>"
                                "<sample path=\"legato.wav\" rootNote=\"69\" loNote=\"60\" hiNote=\"71\" trigger=\"legato\"/>"
                                "<sample path=\"attack.wav\" rootNote=\"72\" loNote=\"72\" hiNote=\"72\"/>"
                                "</group>"));

    const auto rate = fixture.sampleRate;

    // 60 alone; then 71 while 60 is held; then 72 while 60 is held; then 71 alone.
    const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 100, 3.0 }, { 1.0, 71, 100, 0.5 },
                                                       { 2.0, 72, 100, 0.5 }, { 3.5, 71, 100, 0.5 } }), 4.2, 256, 2);

    EXPECT_NEAR (measureFrequency (audio, 0, 0.1, 0.9, rate), 440.0 * std::pow (2.0, -9.0 / 12.0), hzTolerance);
    EXPECT_NEAR (measureFrequency (audio, 0, 3.6, 4.0, rate), 440.0 * std::pow (2.0, 2.0 / 12.0), hzTolerance);

    // While 60 sounds the mix is not one sine: compare the levels of the two answers instead.
    const auto legatoOnly = [&]
    {
        RenderFixture alone;
        alone.writeTone ("legato.wav", 660.0, 0.4f);
        alone.loadPreset (preset ("<group><sample path=\"legato.wav\" rootNote=\"69\" loNote=\"60\" hiNote=\"71\" trigger=\"legato\"/>"
                                  "<sample path=\"legato.wav\" rootNote=\"60\" loNote=\"60\" hiNote=\"60\" trigger=\"first\" volume=\"0\"/>"
                                  "</group>"));
        return alone.render (makeSequence ({ { 0.0, 60, 100, 3.0 }, { 1.0, 71, 100, 0.5 } }), 1.6);
    }();

    EXPECT_NEAR (measureFrequency (legatoOnly, 0, 1.1, 1.45, rate), 660.0 * std::pow (2.0, 2.0 / 12.0), hzTolerance);
    EXPECT_TRUE (near (measureSineAmplitude (legatoOnly, 0, 1.1, 1.45, rate), 0.4 * voiceVelocity (100) * centredPanGain));

    // In the full render, 71 with 60 held adds the legato sine, and 72 (which only an attack
    // zone covers) adds that zone's sine: attack zones play whether a key is held or not.
    const auto held = measureSineAmplitude (audio, 0, 0.2, 0.9, rate);
    EXPECT_TRUE (near (measureSineAmplitude (audio, 0, 1.1, 1.45, rate), std::hypot (held, 0.4 * voiceVelocity (100) * centredPanGain)));
    EXPECT_TRUE (near (measureSineAmplitude (audio, 0, 2.1, 2.45, rate), std::hypot (held, 0.4 * voiceVelocity (100) * centredPanGain)));
}

// A legato note glides from the previous note over the zone's glide time; without glide it jumps.
TEST (GoldenRender, LegatoNotesGlideFromThePreviousNote)
{
    for (const auto* mode : { "legato", "always", "off" })
    {
        RenderFixture fixture;
        fixture.writeTone ("sine.wav", 440.0, 0.4f);
        fixture.loadPreset (preset ("<group glideMode=\"" + juce::String (mode) + "\" glideTime=\"0.2\">"
                                    "<sample path=\"sine.wav\" rootNote=\"69\"/></group>",
                                    "attack=\"0\" release=\"0.002\""));

        const auto rate = fixture.sampleRate;
        // 81 starts while 69 is still held; 69 lets go a millisecond later and dies at once.
        const auto audio = fixture.render (makeSequence ({ { 0.0, 69, 100, 1.001 }, { 1.0, 81, 100, 1.0 } }), 1.6);
        const auto glides = juce::String (mode) != "off";
        const auto mid = measureFrequency (audio, 0, 1.09, 1.11, rate);

        EXPECT_NEAR (measureFrequency (audio, 0, 0.5, 0.95, rate), 440.0, hzTolerance) << mode;
        EXPECT_NEAR (mid, glides ? noteFrequency (75.0) : 880.0, glides ? 12.0 : 2.0) << mode;
        EXPECT_NEAR (measureFrequency (audio, 0, 1.25, 1.55, rate), 880.0, hzTolerance) << mode;
    }
}

// A bus routed to the main output passes its own effects and then the main bus's; a bus
// routed to an auxiliary output reaches its host pair after its own effects only.
TEST (GoldenRender, AuxBusesPassTheirEffectsOnTheWayToTheirRoutes)
{
    const auto buses = juce::String ("<effects><effect type=\"gain\" levelUnit=\"linear\" level=\"0.5\"/></effects>"
                                     "<buses>"
                                     "<bus busVolume=\"0.8\" output1Target=\"MAIN_OUTPUT\"><effects><effect type=\"gain\" levelUnit=\"linear\" level=\"0.5\"/></effects></bus>"
                                     "<bus output1Target=\"AUX_STEREO_OUTPUT_3\" output1Volume=\"0.5\"><effects><effect type=\"gain\" levelUnit=\"linear\" level=\"0.5\"/></effects></bus>"
                                     "</buses>");
    const auto groups = juce::String ("<group><sample path=\"a.wav\" rootNote=\"60\" loNote=\"60\" hiNote=\"60\" output1Target=\"BUS_1\"/>"
                                      "<sample path=\"b.wav\" rootNote=\"62\" loNote=\"62\" hiNote=\"62\" output1Target=\"BUS_2\"/>"
                                      "<sample path=\"a.wav\" rootNote=\"64\" loNote=\"64\" hiNote=\"64\" output1Target=\"AUX_STEREO_OUTPUT_1\"/>"
                                      "</group>");

    for (const auto globalEffects : { true, false })
    {
        RenderFixture fixture;
        fixture.writeTone ("a.wav", 440.0, 0.4f);
        fixture.writeTone ("b.wav", 660.0, 0.4f);
        fixture.options.disableGlobalEffects = ! globalEffects;
        fixture.loadPreset (preset (groups, "attack=\"0\" release=\"0.02\"", buses));

        const auto rate = fixture.sampleRate;
        const auto audio = fixture.render (makeSequence ({ { 0.0, 60, 127, 1.0 }, { 0.0, 62, 127, 1.0 }, { 0.0, 64, 127, 1.0 } }),
                                           1.0, 256, 8);
        const auto zoneLevel = 0.4 * centredPanGain;
        const auto effects = globalEffects ? 0.5 : 1.0;
        const juce::String label = globalEffects ? "with bus effects" : "without bus effects";

        for (int channel : { 0, 1 })
        {
            EXPECT_NEAR (measureFrequency (audio, channel, 0.3, 0.9, rate), 440.0, hzTolerance) << label;
            EXPECT_TRUE (near (measureSineAmplitude (audio, channel, 0.3, 0.9, rate), zoneLevel * 0.8 * effects * effects)) << label;

            // A zone routed straight to an auxiliary output passes no bus at all.
            EXPECT_NEAR (measureFrequency (audio, 2 + channel, 0.3, 0.9, rate), 440.0, hzTolerance) << label;
            EXPECT_TRUE (near (measureSineAmplitude (audio, 2 + channel, 0.3, 0.9, rate), zoneLevel)) << label;

            EXPECT_LT (measurePeak (audio, 4 + channel, 0.0, 1.0, rate), 1.0e-6) << label;

            EXPECT_NEAR (measureFrequency (audio, 6 + channel, 0.3, 0.9, rate), 660.0, hzTolerance) << label;
            EXPECT_TRUE (near (measureSineAmplitude (audio, 6 + channel, 0.3, 0.9, rate), zoneLevel * 0.5 * effects)) << label;
        }
    }
}

// With no main-bus effects and nothing mixed into the main bus, the players add straight
// into the output's first pair; a silent bus routed to the main output keeps the main bus
// in the path. Both ways give equal samples, in both engine modes, at block sizes that do
// and do not fall on the engine's slices.
TEST (GoldenRender, TheOutputSumsTheSameWithOrWithoutTheMainBusInThePath)
{
    const auto groups = juce::String ("<group volume=\"0.7\">"
                                      "<sample path=\"stereo.wav\" rootNote=\"60\" loNote=\"48\" hiNote=\"72\"/>"
                                      "<sample path=\"mono.wav\" rootNote=\"64\" loNote=\"48\" hiNote=\"72\" pan=\"0.3\"/>"
                                      "</group>");
    const auto silentBusIntoMain = juce::String ("<buses><bus output1Target=\"MAIN_OUTPUT\"/></buses>");
    const auto notes = makeSequence ({ { 0.0, 60, 100, 0.3 }, { 0.05, 64, 70, 0.4 }, { 0.1, 69, 127, 0.2 } });

    for (const auto engineMode : { 1, 2 })
    {
        for (const auto blockSize : { 64, 100 })
        {
            std::vector<juce::AudioBuffer<float>> renders;

            for (const auto& sections : { juce::String(), silentBusIntoMain })
            {
                RenderFixture fixture;
                auto stereo = VLFixtureAudio::loopedTone (VLFixtureAudio::Waveform::saw, 220.0, 1.0, 0.5, 0.4f, 48000.0);
                stereo.channels = 2;
                stereo.bitsPerSample = 32;
                ASSERT_TRUE (VLFixtureAudio::writeTone (fixture.folder.getChildFile ("stereo.wav"), stereo));
                fixture.writeTone ("mono.wav", 330.0, 0.3f);
                fixture.options.engineMode = engineMode;
                fixture.loadPreset (preset (groups, "attack=\"0\" release=\"0.02\"", sections));
                renders.push_back (fixture.render (notes, 0.6, blockSize));
            }

            const auto label = "engine mode " + juce::String (engineMode) + ", block " + juce::String (blockSize);
            ASSERT_EQ (renders[0].getNumSamples(), renders[1].getNumSamples()) << label;
            EXPECT_GT (renders[0].getMagnitude (0, renders[0].getNumSamples()), 0.1f) << label;

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_TRUE (std::equal (renders[0].getReadPointer (channel), renders[0].getReadPointer (channel) + renders[0].getNumSamples(),
                                         renders[1].getReadPointer (channel)))
                    << label << ", channel " << channel;
        }
    }
}

// Changing the instrument's volume between blocks ramps the output linearly over 64 samples.
TEST (GoldenRender, InstrumentVolumeChangesRampOverSixtyFourSamples)
{
    RenderFixture steady, changed;

    for (auto* fixture : { &steady, &changed })
    {
        fixture->writeTone ("sine.wav", 440.0, 0.4f);
        fixture->loadPreset (preset ("<group><sample path=\"sine.wav\" rootNote=\"69\"/></group>",
                                     "attack=\"0\" release=\"0.02\" volume=\"1\""));
        fixture->renderer->setMidiSequence (makeSequence ({ { 0.0, 69, 127, 2.0 } }));
        fixture->renderer->prepare (fixture->sampleRate, 256);
    }

    juce::AudioBuffer<float> a (2, 256), b (2, 256);

    for (int block = 0; block < 40; ++block)
    {
        steady.renderer->renderBlock (a, 256);
        changed.renderer->renderBlock (b, 256);
    }

    changed.renderer->getProcessor().instrument.groupsTree.setProperty ("volume", "0.5", nullptr);
    steady.renderer->renderBlock (a, 256);
    changed.renderer->renderBlock (b, 256);

    for (int i = 0; i < 100; ++i)
    {
        const auto reference = a.getSample (0, i);

        if (std::abs (reference) < 0.01f)
            continue;

        const auto expected = i < 64 ? 1.0f - 0.5f * (float) (i + 1) / 64.0f : 0.5f;
        EXPECT_NEAR (b.getSample (0, i) / reference, expected, 1.0e-4f) << "sample " << i;
    }
}

// An LFO in musical time follows the renderer's tempo: a quarter note at 90 BPM lasts
// 0.667 s (at 120 BPM, 0.5 s). The LFO scales a steady tone; its gain over time is the
// modulated render projected onto the same render without the LFO, window by window.
TEST (GoldenRender, AMusicalTimeLfoFollowsTheTempo)
{
    for (const double bpm : { 90.0, 120.0 })
    {
        SCOPED_TRACE (bpm);
        const auto renderWith = [bpm] (const juce::String& modulators)
        {
            RenderFixture fixture;
            fixture.options.bpm = bpm;
            fixture.writeTone ("tone.wav", 440.0, 0.5f);
            fixture.loadPreset (preset ("<group><sample path=\"tone.wav\" rootNote=\"69\"/></group>",
                                        "attack=\"0\" release=\"0.02\" ampVelTrack=\"0\"", modulators));
            return fixture.render (makeSequence ({ { 0.0, 69, 100, 3.0 } }), 3.0);
        };

        const auto reference = renderWith ({});
        const auto modulated = renderWith ("<modulators><lfo shape=\"sine\" frequencyFormat=\"musical_time\" frequency=\"13\">"
                                           "<binding level=\"instrument\" type=\"amp\" parameter=\"AMP_VOLUME\" modBehavior=\"multiply\"/>"
                                           "</lfo></modulators>");

        // The signed gain every 5 ms from 0.2 s on, over windows of 10 ms.
        constexpr double rate = 48000.0;
        std::vector<double> gain;
        for (double t = 0.2; t + 0.01 < 2.9; t += 0.005)
        {
            double cross = 0.0, power = 0.0;
            for (auto i = (int) (t * rate); i < (int) ((t + 0.01) * rate); ++i)
            {
                cross += (double) modulated.getSample (0, i) * reference.getSample (0, i);
                power += (double) reference.getSample (0, i) * reference.getSample (0, i);
            }

            ASSERT_GT (power, 0.0);
            gain.push_back (cross / power);
        }

        const auto mean = std::accumulate (gain.begin(), gain.end(), 0.0) / (double) gain.size();
        ASSERT_GT (*std::max_element (gain.begin(), gain.end()) - *std::min_element (gain.begin(), gain.end()), 0.05)
            << "the LFO does not move the gain";

        // The lag at which the gain best repeats itself, between 0.3 s and 1 s.
        int bestLag = 0;
        double bestScore = -1.0e30;
        for (int lag = 60; lag < 200; ++lag)
        {
            double score = 0.0;
            for (size_t i = 0; i + (size_t) lag < gain.size(); ++i)
                score += (gain[i] - mean) * (gain[i + (size_t) lag] - mean);

            score /= (double) (gain.size() - (size_t) lag);

            if (score > bestScore)
                bestScore = score, bestLag = lag;
        }

        EXPECT_NEAR (bestLag * 0.005, 60.0 / bpm, 0.011);
    }
}
