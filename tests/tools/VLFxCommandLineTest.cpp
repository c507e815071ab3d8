#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
constexpr int sampleRate = 44100;

void writeImpulse (const juce::File& file, int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          sampleRate, 1, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

int runEffectRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { VL_VLFX_PATH };
    command.addArray (arguments);

    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return -1;

    process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}
} // namespace

// One echo of an impulse through a delay set to one beat: the tempo given on
// the command line places it.
TEST (FxCommandLineTest, TheTempoOptionReachesAMusicalTimeDelay)
{
    vltest::ScopedTempFolder temp;
    const auto chain = temp.getChildFile ("delay.xml");
    chain.replaceWithText ("<effects><effect type=\"delay\" delayTimeFormat=\"musical_time\" delayTime=\"13\""
                           " stereoOffset=\"0\" feedback=\"0\" wetLevel=\"1\"/></effects>");
    const auto input = temp.getChildFile ("impulse.wav");
    writeImpulse (input, 1000);

    const struct { const char* bpm; int echoAt; } cases[] = {
        { "120", sampleRate / 2 },
        { "60", sampleRate },
        { "90", sampleRate * 2 / 3 },
    };

    for (const auto& c : cases)
    {
        const auto output = temp.getChildFile (juce::String ("out-") + c.bpm + ".wav");
        ASSERT_EQ (runEffectRenderer ({ chain.getFullPathName(), input.getFullPathName(), output.getFullPathName(),
                                        "--bpm", c.bpm, "--tail", "1.2" }), 0) << c.bpm;

        const auto decoded = vltest::decodeAudioFile (output);
        ASSERT_EQ (decoded.channels, 2);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& samples = decoded.samples;
            EXPECT_FLOAT_EQ (samples.getSample (channel, c.echoAt), std::tanh (0.5f)) << c.bpm << " BPM";
            EXPECT_EQ (samples.getMagnitude (channel, 1, c.echoAt - 1), 0.0f) << c.bpm << " BPM";
        }
    }
}
