/*
 * Runs the processor's audio callback one block at a time and checks what leaves it: the MIDI
 * handed to the host, the limited audio, and the levels, clip counts and rings of the scope
 * buffer. The fixture loads a preset without samples and prepares for 48 kHz and 256 samples, so
 * any audio a test needs is written into the buffer by hand. MIDI, loading and play head tests go
 * through processBlock; the metering tests call meterAndLimitOutput directly on known samples.
 * Both work in place, so a buffer used again starts with what the last call left in it.
 */
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 256;

// Notes 60 to 64 are taken out of the MIDI stream, which lets a test tell swallowed notes from
// those passed on.
const char* const presetXml = R"(
<Vellichordium>
  <midi>
    <note note="60-64" swallowNotes="1"/>
  </midi>
</Vellichordium>)";

// Hands out a copy of info at each request, so a change made between two blocks counts from the
// next one.
struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// Writes each event as its sample position and its bytes in hex: a note-on for note 70 with
// velocity 100 at sample 6 becomes "6 90 46 64".
std::vector<juce::String> describe (const juce::MidiBuffer& midi)
{
    std::vector<juce::String> events;
    for (const auto metadata : midi)
        events.push_back (juce::String (metadata.samplePosition) + " " + juce::String::toHexString (metadata.data, metadata.numBytes));
    return events;
}

class AudioCallbackTest : public ::testing::Test
{
protected:
    AudioCallbackTest()
    {
        processor.instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (presetXml));
        processor.prepareToPlay (48000.0, blockSize);
    }

    // One step of the sequence is 240 samples; its one note sounds for a while.
    void startSequence (int note, int position)
    {
        // At 64 steps of 240 samples the note lasts 15360 samples, 60 blocks, so no note-off of
        // its own falls into a test. The position is the sample in the next block at which the
        // sequence starts.
        const auto xml = "<sequence rate=\"100\" length=\"64\"><note note=\"" + juce::String (note) + "\" position=\"0\" length=\"64\"/></sequence>";
        processor.sequenceManager.addSequence (std::make_shared<VLSequenceSource> (juce::ValueTree::fromXml (xml)), true,
                                               "sequence", 1.0f, 0, 1.0f, 1, position, true);
    }

    VLAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

TEST_F (AudioCallbackTest, TheHostGetsTheBlocksMidiOnlyWithMidiOutputOn)
{
    // One message of 4 bytes and one of 12: both must come through whole, whatever their length.
    const juce::uint8 sysex[] = { 0xf0, 0x7d, 0x10, 0xf7 };
    const juce::uint8 longSysex[] = { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 };

    for (const auto enabled : { false, true })
    {
        SCOPED_TRACE (enabled ? "MIDI output on" : "MIDI output off");
        processor.midiOutputEnabled = enabled;

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 5);   // swallowed
        midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 6);
        midi.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 0), 7);     // a note-off, swallowed too
        midi.addEvent (sysex, 4, 8);
        // 16383 is the top of the 14-bit range, sent as 7f 7f on channel 2 and read back as a bend
        // of 1.
        midi.addEvent (juce::MidiMessage::pitchWheel (2, 16383), 9);
        midi.addEvent (longSysex, (int) sizeof (longSysex), 9);
        // Notes from the on-screen keyboard state and the queued wheel carry no sample position
        // and appear at 0. Velocity 0.5 is sent as 64, hex 40.
        processor.keyboardState.noteOn (1, 48, 0.5f);
        processor.pitchBendModWheelState.queueModWheel (1.0f, juce::Time::getMillisecondCounter());
        startSequence (40, 100);

        processor.processBlock (buffer, midi);

        // Checked in both passes: the processor follows the wheel whether or not the host gets the
        // events.
        EXPECT_EQ (processor.pitchBendModWheelState.getPitchBend(), 1.0f);

        // Notes 62 and 63 are missing because the preset swallows them. The two events at sample 9
        // keep the order they were added in, and the sequence's note 40 comes at its start
        // position, 100.
        if (enabled)
            EXPECT_EQ (describe (midi), (std::vector<juce::String> { "0 90 30 40", "0 b0 01 7f", "6 90 46 64", "8 f0 7d 10 f7",
                                                                      "9 e1 7f 7f",
                                                                      "9 f0 7d 01 02 03 04 05 06 07 08 09 f7", "100 90 28 7f" }));
        else
            EXPECT_TRUE (midi.isEmpty()) << describe (midi).size() << " events reached the host";

        // Both passes share one processor, so the held note and the sequence are ended and an
        // empty block takes up their note-offs before the next pass.
        processor.keyboardState.allNotesOff (1);
        processor.sequenceManager.stopAll();
        juce::MidiBuffer none;
        processor.processBlock (buffer, none);
    }
}

TEST_F (AudioCallbackTest, WhileAPresetLoadsTheBlockIsSilentTheMetersHoldAndSequencesGoOn)
{
    auto& scope = processor.scopeBuffer;
    // Values that a metered silent block would overwrite, so that a skipped metering shows.
    scope.levelLeft = 0.7f;
    scope.levelRight = 0.6f;
    scope.clipCountLeft = 3;
    scope.writePosition = 17;

    processor.midiOutputEnabled = true;
    processor.fileManager.progress.loading = true;

    // Starts from a non-zero signal, so the silence must have been written by the callback.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, blockSize);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 3);
    startSequence (41, 50);
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (scope.levelLeft.load(), 0.7f);
    EXPECT_EQ (scope.levelRight.load(), 0.6f);
    EXPECT_EQ (scope.clipCountLeft.load(), 3);
    EXPECT_EQ (scope.writePosition, 17);
    // The incoming note and the sequence's note 41, hex 29, both go out although the audio is
    // muted.
    EXPECT_EQ (describe (midi), (std::vector<juce::String> { "3 90 46 64", "50 90 29 7f" }));

    processor.fileManager.progress.loading = false;
    processor.processBlock (buffer, midi);
    // With loading over, metering resumes: the level drops to the silence of an empty preset and
    // the ring moves on by one block, from 17 to 273, wrapped at the ring's size.
    EXPECT_EQ (scope.levelLeft.load(), 0.0f);
    EXPECT_EQ (scope.writePosition, (17 + blockSize) % VLScopeBuffer::ringSize);
}

TEST_F (AudioCallbackTest, APeakAboveOneCountsOneClipWhileTheLimitedOutputStaysWithinOne)
{
    auto& scope = processor.scopeBuffer;

    for (int i = 0; i < blockSize; ++i)
    {
        // The left side passes 1 in each of its roughly eight cycles, the right side peaks at 0.5.
        buffer.setSample (0, i, 1.5f * std::sin ((float) i * 0.2f));
        buffer.setSample (1, i, 0.5f * std::sin ((float) i * 0.2f));
    }

    processor.meterAndLimitOutput (buffer);

    // One clip for the whole block, not one per sample or cycle. It is judged on the signal before
    // the limiter, as the output itself stays within 1.
    EXPECT_EQ (scope.clipCountLeft.load(), 1);
    EXPECT_EQ (scope.clipCountRight.load(), 0);
    EXPECT_LE (buffer.getMagnitude (0, 0, blockSize), 1.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, blockSize), 0.5f);
    // The levels, unlike the clip count, are taken after the limiter.
    EXPECT_EQ (scope.levelLeft.load(), buffer.getMagnitude (0, 0, blockSize));
    EXPECT_EQ (scope.levelRight.load(), buffer.getMagnitude (1, 0, blockSize));

    // The rings hold what left the limiter.
    std::vector<float> left (blockSize), right (blockSize);
    // Asking for exactly one block gives it oldest sample first, so index 10 matches sample 10 of
    // the buffer.
    ASSERT_EQ (scope.copyRecentSamples (left.data(), right.data(), blockSize), blockSize);
    EXPECT_EQ (left[10], buffer.getSample (0, 10));
    EXPECT_EQ (right[10], buffer.getSample (1, 10));
}

TEST_F (AudioCallbackTest, WithTheLimiterOffTheBlockPassesAsItIsAndTheMetersShowItsPeaksAndClips)
{
    auto& scope = processor.scopeBuffer;
    processor.masterLimiter.setEnabled (false);

    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, 0.25f * std::sin ((float) i * 0.2f));
        // Inverted and above 1, so the peaks have to be measured by magnitude.
        buffer.setSample (1, i, -1.25f * std::sin ((float) i * 0.3f));
    }

    // The call works in place, so the input is copied first for the comparison.
    juce::AudioBuffer<float> before (buffer);
    processor.meterAndLimitOutput (buffer);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), before.getSample (channel, i));

    EXPECT_EQ (scope.clipCountLeft.load(), 0);
    EXPECT_EQ (scope.clipCountRight.load(), 1);
    EXPECT_EQ (scope.levelLeft.load(), before.getMagnitude (0, 0, blockSize));
    EXPECT_EQ (scope.levelRight.load(), before.getMagnitude (1, 0, blockSize));
    // A level is not cut off at 1: with the limiter off it shows the true peak, near 1.25.
    EXPECT_GT (scope.levelRight.load(), 1.0f);
}

TEST_F (AudioCallbackTest, AMonoMainOutputMetersOneSideAndFeedsBothRings)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo()); // "Aux Output 1"
    // The layout has to name every output bus, the main one and numAuxOutputs more, so the unused
    // ones are added as disabled.
    for (int bus = 2; bus <= VLAudioProcessor::numAuxOutputs; ++bus)
        layout.outputBuses.add (juce::AudioChannelSet::disabled());
    ASSERT_TRUE (processor.setBusesLayout (layout));

    // Channel 0 is the mono main output, channels 1 and 2 the first auxiliary pair.
    juce::AudioBuffer<float> block (3, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        block.setSample (0, i, 0.25f);
        block.setSample (1, i, 0.9f); // the auxiliary output: not the main's right side
        block.setSample (2, i, 0.9f);
    }

    processor.meterAndLimitOutput (block);

    auto& scope = processor.scopeBuffer;
    EXPECT_GT (scope.levelLeft.load(), 0.2f);
    EXPECT_EQ (scope.levelLeft.load(), block.getMagnitude (0, 0, blockSize));
    // The 0.9 next door must not be taken for a right side, so this level stays at 0 while the
    // rings get the mono signal twice.
    EXPECT_EQ (scope.levelRight.load(), 0.0f);
    std::vector<float> left (4), right (4);
    scope.copyRecentSamples (left.data(), right.data(), 4);
    EXPECT_EQ (left, right);
    EXPECT_EQ (block.getSample (1, 5), 0.9f); // the limiter leaves the auxiliary output alone
}

TEST_F (AudioCallbackTest, TheHostsPlayHeadSetsTheTempoAndItsStopEndsTheSequences)
{
    HostPlayHead playHead;
    playHead.info.setBpm (90.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.midiOutputEnabled = true;

    juce::MidiBuffer midi;
    startSequence (45, 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.tempoManager.getBpm(), 90.0f);
    EXPECT_EQ (describe (midi), (std::vector<juce::String> { "0 90 2d 7f" }));

    playHead.info.setIsPlaying (false);
    playHead.info.setBpm (5000.0); // out of range: 120
    // The buffer still holds the first block's output, which would otherwise go in again as input.
    midi.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.tempoManager.getBpm(), 120.0f);
    // The host's stop releases the sounding note at the start of the block, long before its own
    // end.
    EXPECT_EQ (describe (midi), (std::vector<juce::String> { "0 80 2d 00" }));
    EXPECT_EQ (processor.sequenceManager.getPlayer (0).getState(), VLSequencePlayer::stopped);

    // The play head is local to this test while the processor belongs to the fixture and outlives
    // it, so the pointer is taken back.
    processor.setPlayHead (nullptr);
}
} // namespace
