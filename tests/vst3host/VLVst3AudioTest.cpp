// MIDI in, audio out: the instrument inside a VST3 host loads its default library after
// the start-up deferral and plays it at the usual rates and block sizes.

#include "VLPluginHost.h"
#include "support/VLTestAudioFiles.h"

#include <gtest/gtest.h>

namespace
{
using vltest::PluginHost;

/** The default library in this process's own user-data folder: one preset, one sample
    under every key. */
void writeDefaultLibrary()
{
    const auto bundle = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                            .getChildFile ("Hartwynne/Vellichordium/Sample Libraries/Quillmere.vlbundle");
    ASSERT_TRUE (bundle.createDirectory().wasOk());

    vltest::AudioFileSpec spec;
    spec.frames = 2 * 44100;
    ASSERT_TRUE (vltest::writeAudioFile (bundle.getChildFile ("tone.wav"), spec));
    ASSERT_TRUE (bundle.getChildFile ("Tone.vlpreset")
                     .replaceWithText ("<Vellichordium><groups><group>"
                                       "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
                                       "</group></groups></Vellichordium>"));
}

/** Plays a note for a fifth of a second in blocks of the given size; the loudest sample out. */
float playNote (juce::AudioPluginInstance& instance, int blockSize, double sampleRate)
{
    const auto blocks = juce::jmax (1, (int) (0.2 * sampleRate) / blockSize);
    auto buffer = PluginHost::makeOutputBuffer (instance, blockSize);
    float peak = 0.0f;

    for (int block = 0; block <= blocks; ++block)
    {
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        else if (block == blocks)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        buffer.clear();
        instance.processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return -1.0f;

        peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
    }

    return peak;
}

TEST (Vst3Audio, MidiInGivesSoundAtEveryUsualRateAndBlockSize)
{
    writeDefaultLibrary();

    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        auto instance = PluginHost::createInstance (sampleRate, 512);
        ASSERT_NE (instance, nullptr);

        // The default library loads after the start-up deferral; the first notes may find it still loading.
        ASSERT_TRUE (PluginHost::pumpUntil ([&] { return playNote (*instance, 512, sampleRate) > 0.01f; }, 20000))
            << "no sound at " << sampleRate << " Hz";

        for (const auto blockSize : { 32, 64, 128, 256, 512, 1024 })
        {
            instance->releaseResources();
            instance->prepareToPlay (sampleRate, blockSize);

            const auto peak = playNote (*instance, blockSize, sampleRate);
            EXPECT_GT (peak, 0.01f) << sampleRate << " Hz, " << blockSize << " samples";
            EXPECT_LE (peak, 4.0f);
        }

        instance->releaseResources();
    }
}
} // namespace
