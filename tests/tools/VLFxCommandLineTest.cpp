/*
 * Runs the effect renderer as a program of its own, with generated input files, and judges it by
 * its exit code, its printed text and the file it writes. One test feeds an impulse through a
 * tempo-based delay and looks for the echo at the exact frame each tempo implies. The other passes
 * inputs that must be refused and checks that each gives one line of text and no output file.
 */
#include "support/VLCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
constexpr int sampleRate = 44100;

// A failed assertion in here returns from this helper only; the calling test goes on.
void writeImpulse (const juce::File& file, int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    // A new AudioBuffer holds undefined samples, so it has to be cleared before the impulse is
    // set.
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);

    // A file output stream appends to an existing file, so an older file has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream and completes the header when it is destroyed at
    // the end of this function. At 32 bits JUCE writes floating-point WAV, so 0.5 is stored
    // exactly.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                          sampleRate, 1, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

int runEffectRenderer (const juce::StringArray& arguments, juce::String* errorText = nullptr)
{
    juce::StringArray command { VL_VLFX_PATH };
    command.addArray (arguments);
    const auto outcome = vltest::runCommand (command);

    if (errorText != nullptr)
        *errorText = outcome.output;

    return outcome.exitCode;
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

    // One beat lasts 60 / BPM seconds: 22050 frames at 120 BPM, 44100 at 60 and 29400 at 90.
    const struct { const char* bpm; int echoAt; } cases[] = {
        { "120", sampleRate / 2 },
        { "60", sampleRate },
        { "90", sampleRate * 2 / 3 },
    };

    for (const auto& c : cases)
    {
        const auto output = temp.getChildFile (juce::String ("out-") + c.bpm + ".wav");
        // The input is only 1000 frames long, so the tail must reach the latest echo, one second
        // in at 60 BPM; 1.2 s is 52920 frames.
        ASSERT_EQ (runEffectRenderer ({ chain.getFullPathName(), input.getFullPathName(), output.getFullPathName(),
                                        "--bpm", c.bpm, "--tail", "1.2" }), 0) << c.bpm;

        const auto decoded = vltest::decodeAudioFile (output);
        // The input is mono, but the renderer writes stereo, and the echo is expected in both
        // channels.
        ASSERT_EQ (decoded.channels, 2);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& samples = decoded.samples;
            // The echo arrives as tanh (0.5), about 0.462, and not as the 0.5 of the input.
            EXPECT_FLOAT_EQ (samples.getSample (channel, c.echoAt), std::tanh (0.5f)) << c.bpm << " BPM";
            // The second number is a start and the third a count: at 120 BPM this covers frames 1
            // to 22049, from just after the impulse to just before the echo.
            EXPECT_EQ (samples.getMagnitude (channel, 1, c.echoAt - 1), 0.0f) << c.bpm << " BPM";
        }
    }
}

// A tail or an input that would make the output absurdly long, a header that claims
// frames the file does not hold, a chain that is no file or nests without end: each
// ends with one line and exit status 1, before anything large is allocated.
TEST (FxCommandLineTest, HostileInputsAreRefusedWithOneLine)
{
    vltest::ScopedTempFolder temp;
    const auto chain = temp.getChildFile ("gain.xml");
    chain.replaceWithText ("<effects><effect type=\"gain\"/></effects>");
    const auto input = temp.getChildFile ("impulse.wav");
    writeImpulse (input, 1000);
    const auto out = temp.getChildFile ("out.wav").getFullPathName();

    // 46 bytes: a WAV header whose data chunk claims 2 GB.
    juce::MemoryOutputStream liar;
    // The integers are written in little-endian order, as WAV requires. The format chunk describes
    // 16-bit mono PCM, hence 2 bytes per frame and sampleRate * 2 bytes per second.
    liar.write ("RIFF", 4);
    liar.writeInt (42);
    liar.write ("WAVEfmt ", 8);
    liar.writeInt (16);
    liar.writeShort (1);
    liar.writeShort (1);
    liar.writeInt (sampleRate);
    liar.writeInt (sampleRate * 2);
    liar.writeShort (2);
    liar.writeShort (16);
    liar.write ("data", 4);
    // Claims 2147483392 bytes of samples, while only the two bytes written next follow.
    liar.writeInt (0x7fffff00);
    liar.writeShort (0);
    const auto claims = temp.getChildFile ("claims.wav");
    claims.replaceWithData (liar.getData(), liar.getDataSize());
    ASSERT_EQ (claims.getSize(), 46);

    juce::String deep;
    // The elements are never closed, so the text is 10000 levels deep, far past the limit of 256.
    for (int i = 0; i < 10000; ++i) deep << "<effects>";
    const auto deepChain = temp.getChildFile ("deep.xml");
    deepChain.replaceWithText (deep);

    const auto fifo = temp.getChildFile ("pipe.xml");
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so the
    // program has to check the kind of file before it opens it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The first two cases meet the same limit, once at its default of 3600 s and once lowered to 1
    // s by an option, which a tail of 2 s then exceeds.
    const struct { juce::StringArray arguments; const char* mention; } cases[] = {
        { { chain.getFullPathName(), input.getFullPathName(), out, "--tail", "1e9" }, "more than the limit of 3600 s" },
        { { chain.getFullPathName(), input.getFullPathName(), out, "--tail", "2", "--max-seconds", "1" }, "more than the limit of 1 s" },
        { { chain.getFullPathName(), claims.getFullPathName(), out }, "Cannot read the audio file" },
        { { chain.getFullPathName(), "/dev/zero", out }, "Cannot read the audio file" },
        { { deepChain.getFullPathName(), input.getFullPathName(), out }, "nested more than 256 levels deep" },
        { { fifo.getFullPathName(), input.getFullPathName(), out }, "not a regular file" },
    };

    for (const auto& c : cases)
    {
        const auto description = c.arguments.joinIntoString (" ");
        juce::String errorText;
        EXPECT_EQ (runEffectRenderer (c.arguments, &errorText), 1) << description;

        // The trailing newline is trimmed so that it does not count as a second line.
        const auto lines = juce::StringArray::fromLines (errorText.trimEnd());
        EXPECT_EQ (lines.size(), 1) << description << "\n" << errorText;
        EXPECT_TRUE (lines[0].contains (c.mention)) << description << "\n" << lines[0];
        // The cases share one output path, so a file written by one of them would also fail those
        // after it.
        EXPECT_FALSE (juce::File (out).exists()) << description;
    }
}
