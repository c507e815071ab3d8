// What a played note carries into its players: per-note pitch bend with MPE, and the
// controller, velocity, pressure and timbre modulators of the voice writing their
// values slice by slice into what the players render.

#include "VLEngineBlockDriver.h"

using namespace vltest;

namespace
{
// Tests give event times and measuring windows in blocks of this size, so messages can only fall
// on multiples of 64 samples: block 20 starts at sample 1280. Changing it moves every event and
// window with it.
constexpr int blockSize = 64;

/** Renders blocks, each with its messages at its start, into one buffer. */
juce::AudioBuffer<float> play (EngineBlockDriver& engine, const std::vector<std::pair<int, std::vector<juce::MidiMessage>>>& events,
                               int numBlocks)
{
    // The buffer starts with undefined contents. The loop below overwrites all of it, since each
    // block fills its own stretch of both channels.
    juce::AudioBuffer<float> result (2, numBlocks * engine.blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        std::vector<juce::MidiMessage> messages;

        // The whole list is scanned for every block, so entries need not be sorted. Entries for
        // the same block are joined in list order, and one numbered numBlocks or higher is never
        // sent.
        for (const auto& [when, list] : events)
            if (when == block)
                messages.insert (messages.end(), list.begin(), list.end());

        // Called for blocks without messages too, because each call moves the engine on by one
        // block. The output is copied out before the next call.
        engine.block (messages);

        for (int channel = 0; channel < 2; ++channel)
            result.copyFrom (channel, block * engine.blockSize, engine.output, channel, 0, engine.blockSize);
    }

    return result;
}

void enableMpe (VLAudioProcessor& processor, bool enabled)
{
    // The flag and the input configuration both receive the same value here, so tests switch MPE
    // through this helper to keep the two in step. The 48 is the per-note bend range in semitones
    // that the pitch bend test divides by.
    processor.mpeEnabled = enabled;
    processor.configureMidiInput ({ enabled, 15, 48, 2, 0 });
}

// Takes the channel last, while JUCE takes it first. The cast picks the JUCE overload with
// velocities from 0 to 127 instead of the float one from 0 to 1.
juce::MidiMessage on (int note, int velocity, int channel)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}
} // namespace

//==============================================================================
// With MPE on, a member channel's pitch bend moves only the note on that channel.
TEST (PerformanceExpression, PerNotePitchBendMovesOnlyItsNote)
{
    RenderFixture fixture;
    fixture.writeTone ("left.wav", noteFrequency (60), 0.2f);
    fixture.writeTone ("right.wav", noteFrequency (64), 0.2f);
    // Each sample answers to a single key and is panned hard to one side, so the left output
    // carries note 60 alone and the right one note 64. That lets the two pitches be measured
    // apart.
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"1\"><group>"
                        "<sample path=\"left.wav\" rootNote=\"60\" loNote=\"60\" hiNote=\"60\" pan=\"-100\"/>"
                        "<sample path=\"right.wav\" rootNote=\"64\" loNote=\"64\" hiNote=\"64\" pan=\"100\"/>"
                        "</group></groups></Vellichordium>");
    enableMpe (fixture.renderer->getProcessor(), true);
    EngineBlockDriver engine (fixture, blockSize);

    // One semitone up of the per-note range of 48.
    const auto bend = juce::MidiMessage::pitchWheel (2, 8192 + (int) std::lround (8192.0 / 48.0));
    // The wheel value is 8192 + 171 = 8363, which gives 171 / 8192 * 48, or about 1.002 semitones.
    // The notes sit on channels 2 and 3 and the bend goes to channel 2 at block 10, while both
    // sound.
    const auto out = play (engine, { { 0, { on (60, 100, 2), on (64, 100, 3) } }, { 10, { bend } } }, 400);

    const auto seconds = [&] (int block) { return block * blockSize / fixture.sampleRate; };
    // Blocks 2 to 9 end one block before the bend arrives. The later windows start 50 blocks after
    // it, so no window holds two pitches.
    EXPECT_NEAR (measureFrequency (out, 0, seconds (2), seconds (9), fixture.sampleRate), noteFrequency (60), 0.5);
    EXPECT_NEAR (measureFrequency (out, 0, seconds (60), seconds (400), fixture.sampleRate), noteFrequency (61), 0.5);
    EXPECT_NEAR (measureFrequency (out, 1, seconds (60), seconds (400), fixture.sampleRate), noteFrequency (64), 0.5);

    // Checks the bend in semitones on the players themselves. The tolerance of 0.01 takes in the
    // 0.002 that comes from rounding the wheel value.
    for (auto* player : engine.playersOf ({}))
        EXPECT_NEAR (player->pitchBend, player->note == 60 ? 1.0 : 0.0, 0.01) << player->note;
}

//==============================================================================
// Each voice-scope modulator scales the group volume of its note's players: the level
// against the same note without modulators is the modulator's value.
TEST (PerformanceExpression, VoiceModulatorsReachThePlayersOfTheirNote)
{
    struct Case
    {
        const char* name;
        // Must begin with the element name, followed by a space if there are attributes, because
        // the closing tag is cut from the text before the first space.
        juce::String modulator;     // element name and attributes
        bool mpe;
        std::vector<juce::MidiMessage> before;  // the block before the note
        int velocity;
        // Takes the processor because the MPE cases run their value through its curve settings;
        // the other cases ignore it.
        std::function<double (VLAudioProcessor&)> expected;
    };

    // The note always plays on channel 2. The controller rows with two messages put 127 on channel
    // 3 and 32 on channel 2, so the ratio shows which channel was read: 1.0 for channel 3, about
    // 0.252 for channel 2.
    const std::vector<Case> cases {
        { "velocity", "midiVelocity", false, {}, 64, [] (auto&) { return voiceVelocity (64); } },
        { "controller on the note's channel", "midiCC number=\"11\"", false,
          { juce::MidiMessage::controllerEvent (3, 11, 127), juce::MidiMessage::controllerEvent (2, 11, 32) }, 100,
          [] (auto&) { return 32.0 / 127.0; } },
        { "controller on its own channel", "midiCC number=\"11\" channel=\"3\"", false,
          { juce::MidiMessage::controllerEvent (3, 11, 127), juce::MidiMessage::controllerEvent (2, 11, 32) }, 100,
          [] (auto&) { return 1.0; } },
        { "channel 17 is the note's", "midiCC number=\"11\" channel=\"17\"", false,
          { juce::MidiMessage::controllerEvent (3, 11, 127), juce::MidiMessage::controllerEvent (2, 11, 32) }, 100,
          [] (auto&) { return 32.0 / 127.0; } },
        { "channel 0 is the note's", "midiCC number=\"11\" channel=\"0\"", false,
          { juce::MidiMessage::controllerEvent (3, 11, 127), juce::MidiMessage::controllerEvent (2, 11, 32) }, 100,
          [] (auto&) { return 32.0 / 127.0; } },
        { "controller number out of range", "midiCC number=\"130\"", false,
          { juce::MidiMessage::controllerEvent (2, 11, 32) }, 100, [] (auto&) { return 0.0; } },
        { "timbre through the curve", "mpeTimbre", true, { juce::MidiMessage::controllerEvent (2, 74, 96) }, 100,
          [] (VLAudioProcessor& p) { return p.mpeCurveSettings.applyTimbreCurve (juce::MPEValue::from7BitInt (96).as14BitInt()) / 16383.0; } },
        { "pressure through the curve", "mpePressure", true, { juce::MidiMessage::channelPressureChange (2, 80) }, 100,
          [] (VLAudioProcessor& p) { return p.mpeCurveSettings.applyPressureCurve (juce::MPEValue::from7BitInt (80).as14BitInt()) / 16383.0; } },
        { "pressure without MPE writes nothing", "mpePressure", false, { juce::MidiMessage::channelPressureChange (2, 10) }, 100,
          [] (auto&) { return 1.0; } },
    };

    // Renders one case in a fixture of its own, so no controller state carries over between calls.
    // It returns the level of the tone and hands the predicted ratio back through expected.
    const auto level = [] (const juce::String& modulators, const Case& c, double& expected)
    {
        RenderFixture fixture;
        fixture.writeTone ("tone.wav", 440.0, 0.25f);
        fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"1\" ampVelTrack=\"0\"><group>"
                            "<sample path=\"tone.wav\" rootNote=\"69\"/></group></groups><modulators>" + modulators
                            + "</modulators></Vellichordium>");
        auto& processor = fixture.renderer->getProcessor();
        enableMpe (processor, c.mpe);
        // Has to be set before expected is worked out on the next line, so that the prediction and
        // the rendered note use the same pressure curve.
        processor.mpeCurveSettings.pressureSensitivity = 30.0f;
        expected = c.expected (processor);

        EngineBlockDriver engine (fixture, blockSize);
        // The controller messages go out one block ahead of the note, so their values are in place
        // when it starts. The level is taken from blocks 20 to 60, about 23 cycles of the 440 Hz
        // tone.
        const auto out = play (engine, { { 0, c.before }, { 1, { on (69, c.velocity, 2) } } }, 60);
        return measureSineAmplitude (out, 0, 20 * blockSize / fixture.sampleRate, 60 * blockSize / fixture.sampleRate,
                                     fixture.sampleRate);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double expected = 0.0;
        const auto reference = level ({}, c, expected);
        // The text up to the first space names the closing tag: midiCC number="11" closes as
        // midiCC. Without a space JUCE returns the whole text, which suits mpeTimbre and
        // mpePressure.
        const auto modulated = level ("<" + c.modulator + " scope=\"voice\"><binding level=\"group\" type=\"amp\""
                                      " parameter=\"AMP_VOLUME\" groupIndex=\"0\" modBehavior=\"multiply\"/></"
                                      + c.modulator.upToFirstOccurrenceOf (" ", false, false) + ">", c, expected);
        // Guards the division below, as a silent reference would make the ratio meaningless. A
        // failure here ends the whole test, including the cases still to come.
        ASSERT_GT (reference, 0.01);
        EXPECT_NEAR (modulated / reference, expected, 0.01);
    }
}

// Pressure rising with a 50 ms rise time reaches its new value after 2400 samples at
// 48 kHz, slice by slice; with a fall time of 0 it drops at once.
TEST (PerformanceExpression, PressureGlidesThroughTheSlicesOfItsRiseTime)
{
    RenderFixture fixture;
    fixture.writeTone ("tone.wav", 440.0, 0.25f);
    fixture.loadPreset ("<Vellichordium><groups attack=\"0\" release=\"1\" ampVelTrack=\"0\"><group>"
                        "<sample path=\"tone.wav\" rootNote=\"69\"/></group></groups><modulators>"
                        "<mpePressure scope=\"voice\" risingSmoothingTime=\"50\" fallingSmoothingTime=\"0\">"
                        "<binding level=\"group\" type=\"amp\" parameter=\"AMP_VOLUME\" groupIndex=\"0\" modBehavior=\"multiply\"/>"
                        "</mpePressure></modulators></Vellichordium>");
    auto& processor = fixture.renderer->getProcessor();
    enableMpe (processor, true);
    EngineBlockDriver engine (fixture, blockSize);

    // The note starts without pressure; full pressure arrives at block 20 and leaves at block 120.
    const auto out = play (engine, { { 0, { juce::MidiMessage::channelPressureChange (2, 0), on (69, 100, 2) } },
                                     { 20, { juce::MidiMessage::channelPressureChange (2, 127) } },
                                     { 120, { juce::MidiMessage::channelPressureChange (2, 0) } } }, 160);

    const auto rate = fixture.sampleRate;
    const auto full = processor.mpeCurveSettings.applyPressureCurve (16383) / 16383.0;
    // Measures 320 samples centred on the given one, nearly three cycles of 440 Hz. On a straight
    // ramp the average over such a window matches the level at its centre.
    const auto levelAround = [&] (int sample) { return measureSineAmplitude (out, 0, (sample - 160) / rate, (sample + 160) / rate, rate); };
    const auto rise = 20 * blockSize;

    // This window covers samples 720 to 1040 and so ends before the pressure arrives at 1280.
    EXPECT_LT (levelAround (rise - 400), 0.002) << "no pressure yet";
    // Sample 5280 lies 1600 samples after the ramp's end at 3680 and well before the fall at 7680,
    // so it gives the settled level the other measurements are divided by.
    const auto top = levelAround (rise + 4000);
    ASSERT_GT (top, 0.01);

    // Linear over 2400 samples (the group gain follows a slice later at most).
    for (const auto fraction : { 0.25, 0.5, 0.75 })
        EXPECT_NEAR (levelAround (rise + (int) (2400 * fraction)) / top, fraction, 0.06) << fraction;

    // The window starts 40 samples after the ramp's end, so it holds only the settled level.
    EXPECT_NEAR (levelAround (rise + 2400 + 200) / top, 1.0, 0.02);
    EXPECT_NEAR (full, 1.0, 0.02) << "the default curve passes full pressure";
    // The window starts 240 samples after the pressure drops. A fall as slow as the rise would
    // still be near nine tenths of the top there.
    EXPECT_LT (levelAround (120 * blockSize + 400) / top, 0.02) << "falls at once";
}
