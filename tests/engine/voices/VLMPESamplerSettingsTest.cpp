/*
 * Drives the sampler inside an audio processor, through its render call for MIDI controllers and
 * through its setters for the engine settings. Controller messages go in as a MIDI buffer and come
 * out as listener calls and stored values per channel. The controller tests prepare the sampler
 * before they render, and they take their listener off before it is destroyed.
 */
#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
struct ControllerLog : public VLMPESampler::Listener
{
    void samplerControllerChanged (int channel, int controller, int value) override
    {
        // The array has no lock, so it relies on the calls arriving on the thread that reads it.
        seen.add ({ channel, controller, value });
    }

    juce::Array<std::array<int, 3>> seen;
};

// Each message gets the next sample position, 0, 1, 2 and so on, which keeps the order of the
// list. A list must not be longer than the block it is rendered with.
juce::MidiBuffer controllerMessages (std::initializer_list<std::array<int, 3>> messages)
{
    juce::MidiBuffer midi;
    int position = 0;

    for (const auto& m : messages)
        midi.addEvent (juce::MidiMessage::controllerEvent (m[0], m[1], m[2]), position++);

    return midi;
}
} // namespace

TEST (MPESamplerControllerTest, ListenersHearEveryMessageButARepeatedValueChangesNothing)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;
    sampler.prepare (48000.0, 256);
    ControllerLog log;
    sampler.addListener (&log);

    juce::AudioBuffer<float> output (2, 256);
    output.clear();
    // Channel 3 sets CC 7 to 90; channel 5 repeats 90, which equals the last value on any channel.
    sampler.renderNextBlockWithBuses (output, controllerMessages ({ { 3, 7, 90 }, { 5, 7, 90 }, { 5, 1, 20 } }), 256);

    // The repeated 90 still reaches the listener, hence three calls. Channel 5 also stores it, and
    // channel 0 reads the value last set on any channel.
    EXPECT_EQ (log.seen.size(), 3);
    EXPECT_EQ (sampler.getControllerValue (0, 7), 90);
    EXPECT_EQ (sampler.getControllerValue (3, 7), 90);
    EXPECT_EQ (sampler.getControllerValue (5, 7), 90);
    EXPECT_EQ (sampler.getControllerValue (5, 1), 20);

    // The log is destroyed before the processor, so the sampler must forget it first.
    sampler.removeListener (&log);
}

TEST (MPESamplerControllerTest, MessagesFromAnotherThreadArriveOnTheMessageThreadInOrder)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;
    sampler.prepare (48000.0, 64);
    ControllerLog log;
    sampler.addListener (&log);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> output (2, 64);
        output.clear();
        sampler.renderNextBlockWithBuses (output, controllerMessages ({ { 1, 10, 5 }, { 2, 11, 6 } }), 64);
    });
    // Joining first makes the next check certain: rendering is over, yet the listener has heard
    // nothing until messages are pumped.
    audio.join();

    EXPECT_TRUE (log.seen.isEmpty());
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return log.seen.size() == 2; }));
    EXPECT_EQ (log.seen[0], (std::array<int, 3> { 1, 10, 5 }));
    EXPECT_EQ (log.seen[1], (std::array<int, 3> { 2, 11, 6 }));

    sampler.removeListener (&log);
}

TEST (MPESamplerSettingsTest, AutomaticModeStreamsWithSixteenThousandFrameBuffers)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;
    sampler.setEngineMode (VLMPESampler::memoryMode);
    sampler.setPreloadBufferSize (100000);
    sampler.setReadBufferSize (20000);
    // The setters above may have set the flag. Clearing it ties the later check to switching the
    // automatic mode on.
    sampler.buffersDirty = false;

    sampler.setAutoEngineMode (true);
    EXPECT_EQ (sampler.getEngineMode(), VLMPESampler::streamingMode);
    EXPECT_EQ (sampler.getPreloadBufferSize(), 16384);
    EXPECT_EQ (sampler.getReadBufferSize(), 16384);
    EXPECT_TRUE (sampler.buffersDirty);

    // While automatic, a stored mode does not survive the next prepare.
    sampler.setEngineMode (VLMPESampler::memoryMode);
    sampler.prepare (44100.0, 128);
    EXPECT_EQ (sampler.getEngineMode(), VLMPESampler::streamingMode);

    sampler.setAutoEngineMode (false);
    sampler.buffersDirty = false;
    // The automatic mode left 16384 behind, so this sets the value already there.
    sampler.setReadBufferSize (16384);
    EXPECT_FALSE (sampler.buffersDirty);  // unchanged values mark nothing
    sampler.setReadBufferSize (8000);
    EXPECT_TRUE (sampler.buffersDirty);
}
