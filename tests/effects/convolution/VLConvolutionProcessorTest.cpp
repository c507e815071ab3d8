/*
 * Runs the convolution effect on real response files written to a temporary folder and compares
 * its output with simple formulas. Responses are mostly silence with a few samples of 1.0, each of
 * which returns the input delayed by its position and scaled by the wet gain, so expected values
 * need no second convolver. The fixture prepares a processor before a response is loaded, so
 * loading must set up the convolvers by itself; the chain test goes the other way round. Later
 * tests cover damaged files, reset, the idle gate and creation through the effects chain.
 */
#include "VLEffectTestSupport.h"

#include "effects/framework/VLEffectsChain.h"
#include "effects/convolution/VLConvolutionProcessor.h"
#include "support/VLAllocationCounter.h"
#include "support/VLLogCapture.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace
{
constexpr double rate = 44100.0;

/** A response of the given length with 1.0 at each of the given positions, per channel. */
juce::AudioBuffer<float> makeTaps (int numSamples, std::initializer_list<std::pair<int, int>> channelAndPosition, int numChannels = 1)
{
    // A 1.0 at position p turns the convolution into a delay of p samples; several of them add up
    // their delayed copies. Positions must lie within numSamples and channels within numChannels.
    juce::AudioBuffer<float> response (numChannels, numSamples);
    response.clear();

    for (const auto& [channel, position] : channelAndPosition)
        response.setSample (channel, position, 1.0f);

    return response;
}

void expectSamples (const juce::AudioBuffer<float>& actual, int channel, const std::function<float (int)>& expected,
                    const juce::String& what, float tolerance = 1.0e-5f)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next check and
    // one bad channel does not hide the other.
    for (int i = 0; i < actual.getNumSamples(); ++i)
        ASSERT_NEAR (actual.getSample (channel, i), expected (i), tolerance) << what << ", channel " << channel << ", sample " << i;
}

class ConvolutionTest : public vltest::EffectTest
{
protected:
    /** A processor with the given mix and no response yet, prepared for the rate. */
    std::unique_ptr<VLConvolutionProcessor> makeProcessor (float mix = 1.0f, int blockSize = 256)
    {
        auto effect = std::make_unique<VLConvolutionProcessor> (makeSetting ("type=\"convolution\" mix=\"" + juce::String (mix) + "\""));
        // The response is loaded after this call, so the convolvers are built for this rate and
        // block size at the time of loading.
        effect->prepareToPlay (rate, blockSize);
        return effect;
    }

    juce::String writeResponse (const juce::String& name, const juce::AudioBuffer<float>& samples, double sampleRate = rate)
    {
        const auto file = folder.getChildFile (name);
        // EXPECT, since a function that returns a value cannot use ASSERT. If the write fails, the
        // path is still returned and the test fails on both counts.
        EXPECT_TRUE (vltest::writeAudioFile (file, samples, (int) sampleRate));
        return file.getFullPathName();
    }

    static juce::AudioBuffer<float> run (VLConvolutionProcessor& effect, const juce::AudioBuffer<float>& input, int blockSize = 256)
    {
        juce::AudioBuffer<float> buffer;
        // The caller's input stays untouched, because the expected values are computed from it
        // afterwards. The copy allocates, so tests that count allocations process their buffer
        // directly.
        buffer.makeCopyOf (input);
        vltest::processInBlocks (buffer, blockSize, [&] (juce::AudioBuffer<float>& block)
        {
            effect.processRange (block, 0, block.getNumSamples());
        });
        return buffer;
    }

    vltest::ScopedTempFolder folder;
};
} // namespace

TEST_F (ConvolutionTest, AUnitResponseGivesAQuarterOfTheInputAtFullMixAndNothingChangesAtMixZero)
{
    const auto path = writeResponse ("unit.wav", makeTaps (1, { { 0, 0 } }));
    const auto input = vltest::makeNoise (2, 3000, 0.5f);

    for (const auto mix : { 1.0f, 0.0f, 0.5f })
    {
        auto effect = makeProcessor (mix);
        effect->loadImpulseResponse (path);
        const auto output = run (*effect, input);

        // The dry part has gain 1 - mix and the wet part a quarter of mix. A mix of 1 gives 0.25,
        // 0 gives 1, and 0.5 gives 0.5 + 0.125 = 0.625, the factor that returns in later tests
        // with a unit response.
        for (int channel = 0; channel < 2; ++channel)
            expectSamples (output, channel, [&] (int i) { return ((1.0f - mix) + 0.25f * mix) * input.getSample (channel, i); },
                           "mix " + juce::String (mix));
    }
}

TEST_F (ConvolutionTest, AResponseAtAnotherRateIsResampledWithItsGain)
{
    juce::AudioBuffer<float> flat (1, 48000);
    std::fill (flat.getWritePointer (0), flat.getWritePointer (0) + 48000, 0.5f);
    const auto path = writeResponse ("48k.wav", flat, 48000.0);

    auto effect = makeProcessor();
    effect->loadImpulseResponse (path);

    const auto resampled = effect->getResampledResponse();
    ASSERT_NE (resampled, nullptr);
    // One second stays one second: 48000 samples become 44100.
    EXPECT_EQ (resampled->samples.getNumSamples(), 44100);
    EXPECT_EQ (resampled->sampleRate, 44100);

    // Fewer samples have to carry the same total gain, so each grows by 48000 / 44100, from 0.5 to
    // about 0.544: 48000 * 0.5 and 44100 * 0.544 both come to about 24000. The positions checked
    // keep away from the very ends of the response.
    for (const auto i : { 10, 20000, 44000 })
        EXPECT_NEAR (resampled->samples.getSample (0, i), 0.5f * 48000.0f / 44100.0f, 1.0e-5f) << i;

    // Two effects of the same file and rate share one resampled response.
    auto second = makeProcessor (0.5f);
    second->loadImpulseResponse (path);
    // Compares pointers, not samples. The second effect has another mix, which must not keep it
    // from sharing.
    EXPECT_EQ (second->getResampledResponse(), resampled);
}

TEST_F (ConvolutionTest, MonoResponsesServeBothChannelsAndStereoOnesOneEach)
{
    const auto input = vltest::makeNoise (2, 2000, 0.5f);

    struct Case { const char* name; juce::AudioBuffer<float> response; int leftDelay, rightDelay; };
    // The mono response delays both channels by 3. The stereo one delays left by 2 and right by 7,
    // so swapped channels or one response used twice would fail.
    const Case cases[] = { { "mono.wav", makeTaps (10, { { 0, 3 } }), 3, 3 },
                           { "stereo.wav", makeTaps (10, { { 0, 2 }, { 1, 7 } }, 2), 2, 7 } };

    for (const auto& c : cases)
    {
        auto effect = makeProcessor();
        effect->loadImpulseResponse (writeResponse (c.name, c.response));
        const auto output = run (*effect, input);

        // Before the delay has passed the output must be exactly silent, as a full mix leaves no
        // dry signal.
        for (const auto& [channel, delay] : { std::pair { 0, c.leftDelay }, std::pair { 1, c.rightDelay } })
            expectSamples (output, channel, [&] (int i) { return i >= delay ? 0.25f * input.getSample (channel, i - delay) : 0.0f; },
                           c.name);
    }

    // A one-channel buffer goes through the left convolver only.
    auto effect = makeProcessor();
    effect->loadImpulseResponse (writeResponse ("stereo.wav", makeTaps (10, { { 0, 2 }, { 1, 7 } }, 2)));
    juce::AudioBuffer<float> mono (1, 2000);
    mono.copyFrom (0, 0, input, 0, 0, 2000);
    const auto output = run (*effect, mono);
    expectSamples (output, 0, [&] (int i) { return i >= 2 ? 0.25f * input.getSample (0, i - 2) : 0.0f; }, "one channel");
}

TEST_F (ConvolutionTest, StageSizesFollowTheBlockAndTheResponse)
{
    struct Case { int blockSize, responseLength, head, tail; };

    // A block of 100 is raised to a head of 128, and 2000 samples to a tail of 2048. Other rows
    // show the limits: 300000 samples stop at a tail of 8192 and a block of 32768 at a head of
    // 16384. A response of 10 samples still gets a tail of 8192 beside that large head, and a
    // block of 0 keeps a head of 0.
    for (const auto& c : { Case { 512, 2000, 512, 2048 }, Case { 512, 400, 512, 512 }, Case { 100, 2000, 128, 2048 },
                           Case { 64, 300000, 64, 8192 }, Case { 32768, 10, 16384, 8192 }, Case { 0, 2000, 0, 2048 } })
    {
        const auto sizes = VLConvolutionProcessor::getStageSizes (c.blockSize, c.responseLength);
        EXPECT_EQ (sizes.head, c.head) << c.blockSize << ", " << c.responseLength;
        EXPECT_EQ (sizes.tail, c.tail) << c.blockSize << ", " << c.responseLength;
    }

    auto effect = makeProcessor (1.0f, 512);
    juce::AudioBuffer<float> response (1, 2000);
    response.clear();
    // The 1.0 in the last place makes the response count to its full 2000 samples, even where
    // silence at the end would be dropped.
    response.setSample (0, 1999, 1.0f);
    effect->loadImpulseResponse (writeResponse ("2000.wav", response));
    EXPECT_EQ (effect->getCurrentStageSizes().head, 512);
    EXPECT_EQ (effect->getCurrentStageSizes().tail, 2048);
}

// Blocks past what the FFT could do as one head block still convolve, with a capped head.
TEST_F (ConvolutionTest, HostBlocksAbove16384SamplesStillWork)
{
    auto effect = makeProcessor (1.0f, 32768);
    // The second 1.0 lies beyond the capped head of 16384, so the output is right only if the
    // later part of the response is convolved as well. A head of 16384 needs an FFT of 32768, the
    // largest there is.
    effect->loadImpulseResponse (writeResponse ("taps.wav", makeTaps (30000, { { 0, 0 }, { 0, 20000 } })));
    EXPECT_EQ (effect->getCurrentStageSizes().head, 16384);

    const auto input = vltest::makeNoise (2, 65536, 0.5f);
    // Two host blocks, each twice as long as the head, so one call has to be split inside the
    // convolver.
    const auto output = run (*effect, input, 32768);

    expectSamples (output, 1, [&] (int i) { return 0.25f * (input.getSample (1, i) + (i >= 20000 ? input.getSample (1, i - 20000) : 0.0f)); },
                   "block 32768");
}

TEST_F (ConvolutionTest, MissingFilesAreLoggedAndClearThePathUnreadableOnesChangeNothing)
{
    const auto unitPath = writeResponse ("unit.wav", makeTaps (1, { { 0, 0 } }));
    const auto textFile = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (textFile.replaceWithText ("not audio"));
    const auto input = vltest::makeNoise (2, 1000, 0.5f);

    struct Case { juce::String path, message; bool clearsPath; };
    // An empty path and a folder count as missing, just like a file that is not there, and clear
    // the path. The text file exists but holds no audio, so the path of the earlier response
    // stays.
    const Case cases[] = {
        { {}, "Convolution file doesn't exist: ", true },
        { folder.getChildFile ("missing.wav").getFullPathName(), "Convolution file doesn't exist: " + folder.getChildFile ("missing.wav").getFullPathName(), true },
        { folder.getFolder().getFullPathName(), "Convolution file doesn't exist: " + folder.getFolder().getFullPathName(), true },
        { textFile.getFullPathName(), "Unable to create a reader for Convolution file: " + textFile.getFullPathName(), false },
    };

    for (const auto& c : cases)
    {
        auto effect = makeProcessor (0.5f);
        effect->loadImpulseResponse (unitPath);

        // Capturing starts after the good response is loaded, so the count covers the second load
        // alone.
        vltest::LogCapture log;
        effect->loadImpulseResponse (c.path);
        EXPECT_EQ (log.count (c.message), 1) << c.message << "\n" << log.getNewMessages().joinIntoString ("\n");
        EXPECT_EQ (effect->getImpulseResponsePath(), c.clearsPath ? juce::String() : unitPath) << c.message;

        // The convolvers already set up play on...
        const auto unchanged = run (*effect, input);
        expectSamples (unchanged, 0, [&] (int i) { return 0.625f * input.getSample (0, i); }, c.message + ", before a new set-up");

        // ...and a new set-up convolves a cleared response as silence.
        effect->prepareToPlay (rate, 128);
        // The blocks are still 256 samples long, twice the size just prepared for, so this also
        // runs calls longer than the announced block.
        const auto afterSetUp = run (*effect, input);
        // At mix 0.5 the wet part is 0.25 * 0.5 = 0.125. It is added to the dry 0.5 while the
        // response survives, and missing once it is cleared.
        const auto wet = c.clearsPath ? 0.0f : 0.125f;
        expectSamples (afterSetUp, 0, [&] (int i) { return (0.5f + wet) * input.getSample (0, i); }, c.message + ", after a new set-up");
    }
}

// A response file that is no regular file is not opened; one whose header claims more
// than the file holds is cut to what it holds; samples that are not finite or absurdly
// loud become 0. Each says so once in the log, and the output stays the unit response's.
TEST_F (ConvolutionTest, DamagedResponseFilesAreRefusedCutOrCleanedAndNeverPoisonTheOutput)
{
    const auto unitPath = writeResponse ("unit.wav", makeTaps (1, { { 0, 0 } }));
    const auto fifo = folder.getChildFile ("pipe.wav");
    // Opening a pipe for reading normally waits until someone writes to it. The kind of file must
    // therefore be checked before it is opened, or this test would hang rather than fail.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto damaged = makeTaps (64, { { 0, 0 } });
    // The three bad samples at 5, 6 and 7 are the 3 the log message counts. Once they are 0, the
    // 1.0 in first place is all that remains, which is the unit response again.
    damaged.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    damaged.setSample (0, 6, 1.0e30f);
    damaged.setSample (0, 7, -std::numeric_limits<float>::infinity());
    const auto damagedPath = writeResponse ("damaged.wav", damaged);

    // A few kilobytes whose data chunk claims nearly 4 GB.
    const auto lyingPath = writeResponse ("lying.wav", makeTaps (1000, { { 0, 0 } }));
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (lyingPath).loadFileAsData (bytes));
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        bool patched = false;

        // The search starts after the 12 bytes of the RIFF header, and the bound i + 8 keeps the
        // four letters and the four size bytes after them inside the file.
        for (size_t i = 12; i + 8 <= bytes.getSize() && ! patched; ++i)
        {
            if (std::memcmp (data + i, "data", 4) == 0)
            {
                // The size is stored with its lowest byte first, so the bytes become f0, ff, ff,
                // ff. That is 4294967280 bytes, and at 4 bytes per frame it gives the 1073741820
                // frames in the expected message.
                for (int b = 0; b < 4; ++b)
                    data[i + 4 + (size_t) b] = (juce::uint8) (0xfffffff0u >> (8 * b));
                patched = true;
            }
        }

        // Without this check a file whose chunk was not found would stay intact, and the case
        // would no longer test a false header.
        ASSERT_TRUE (patched);
        ASSERT_TRUE (juce::File (lyingPath).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const auto input = vltest::makeNoise (2, 1000, 0.5f);
    const auto fifoPath = fifo.getFullPathName();

    struct Case { juce::String path, message; bool loads; };
    const Case cases[] = {
        { fifoPath, "Unable to create a reader for Convolution file: " + fifoPath + " (cannot read " + fifoPath + ": not a regular file)", false },
        { damagedPath, "Convolution file " + damagedPath + ": 3 samples that are not finite or beyond 10000 became 0", true },
        { lyingPath, "Convolution file " + lyingPath + ": the header claims 1073741820 sample frames but at most "
                     + juce::String (juce::File (lyingPath).getSize() / 4) + " can be there; reading those", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.toStdString());
        auto effect = makeProcessor (0.5f);
        // A good response comes first, so a refused file has something to leave in place. That is
        // why one expected factor, 0.625, fits all three cases.
        effect->loadImpulseResponse (unitPath);

        vltest::LogCapture log;
        effect->loadImpulseResponse (c.path);
        EXPECT_EQ (log.count (c.message), 1) << log.getNewMessages().joinIntoString ("\n");
        EXPECT_EQ (effect->getImpulseResponsePath(), c.loads ? c.path : unitPath);

        const auto response = effect->getResampledResponse();
        ASSERT_NE (response, nullptr);

        if (c.loads)
        {
            // A sample takes 4 bytes, so a response longer than this would hold more than the file
            // contains, whatever the header claims.
            EXPECT_LE ((juce::int64) response->samples.getNumSamples() * 4, juce::File (c.path).getSize());
        }

        const auto output = run (*effect, input);
        expectSamples (output, 0, [&] (int i) { return 0.625f * input.getSample (0, i); }, c.path);
    }
}

// The same file again is not read or set up again: the convolution runs on unbroken.
TEST_F (ConvolutionTest, TheSamePathAgainChangesNothing)
{
    auto response = vltest::makeNoise (1, 3000, 0.3f);
    const auto path = writeResponse ("room.wav", response);
    const auto input = vltest::makeNoise (2, 8000, 0.5f);

    auto reference = makeProcessor();
    reference->loadImpulseResponse (path);
    // The reference runs before the file is overwritten, so it plays the original response to the
    // end.
    const auto expected = run (*reference, input);

    auto effect = makeProcessor();
    effect->loadImpulseResponse (path);
    // The file now holds a unit response under the same path. If the second load read it, the
    // output would turn into a plain quarter of the input and the comparison would fail.
    ASSERT_TRUE (vltest::writeAudioFile (juce::File (path), makeTaps (1, { { 0, 0 } }), (int) rate));

    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);
    effect->processRange (output, 0, 4000);
    vltest::LogCapture log;
    // Loaded in mid-stream, with up to 3000 samples of tail still to come from the first half.
    // Setting up the convolvers again would lose that tail, even with an unchanged response.
    effect->loadImpulseResponse (path);
    effect->processRange (output, 4000, 4000);

    EXPECT_TRUE (log.getNewMessages().isEmpty());
    for (int channel = 0; channel < 2; ++channel)
        expectSamples (output, channel, [&] (int i) { return expected.getSample (channel, i); }, "same path");
}

TEST_F (ConvolutionTest, ABlockSizeOf0GivesASilentWetSignal)
{
    auto effect = makeProcessor (0.5f);
    effect->loadImpulseResponse (writeResponse ("unit.wav", makeTaps (1, { { 0, 0 } })));
    // Preparing again replaces the block size of 256 the convolvers were set up with. The wet part
    // then falls silent and the dry half is all that remains, 0.5 instead of 0.625.
    effect->prepareToPlay (rate, 0);

    const auto input = vltest::makeNoise (2, 500, 0.5f);
    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);
    effect->processRange (output, 0, 500);
    expectSamples (output, 0, [&] (int i) { return 0.5f * input.getSample (0, i); }, "block 0");
}

// A player's chain is reset at every note: the next note starts without the last one's tail.
TEST_F (ConvolutionTest, ResetForgetsTheTailAndAllocatesNothingNorDoesProcessing)
{
    const auto path = writeResponse ("room.wav", vltest::makeNoise (1, 20000, 0.3f));
    const auto noise = vltest::makeNoise (2, 30000, 0.5f);
    const auto impulse = makeTaps (3000, { { 0, 0 }, { 1, 0 } }, 2);

    auto fresh = makeProcessor (0.5f);
    fresh->loadImpulseResponse (path);
    const auto expected = run (*fresh, impulse);

    auto effect = makeProcessor (0.5f);
    effect->loadImpulseResponse (path);
    // 30000 samples are more than the response is long, so the history is completely filled with
    // noise before the reset. Its output is of no interest.
    run (*effect, noise);

    juce::AudioBuffer<float> output;
    // Copied before the counter starts, since the copy itself allocates.
    output.makeCopyOf (impulse);
    {
        const vltest::ScopedAllocationCounter counter;
        // The reset is counted as well, because it happens at every note while audio runs.
        effect->reset();
        vltest::processInBlocks (output, 256, [&] (juce::AudioBuffer<float>& block) { effect->processRange (block, 0, block.getNumSamples()); });
        EXPECT_EQ (counter.getAllocations(), 0u);
    }

    // The input is a single impulse, so noise left in the history would stand out against the
    // expected response. The tolerance is tighter than the helper's default for that reason.
    for (int channel = 0; channel < 2; ++channel)
        expectSamples (output, channel, [&] (int i) { return expected.getSample (channel, i); }, "after reset", 1.0e-6f);
}

// The tail of a long response keeps the effect awake after the input falls silent;
// once input and output have been silent for a second, it sleeps.
TEST_F (ConvolutionTest, TheIdleGateLetsTheTailRingOut)
{
    constexpr int responseLength = 66150; // 1.5 s
    auto response = vltest::makeNoise (1, responseLength, 0.3f);

    // The decay reaches about 0.05 of the first level, quiet but clearly above the 0.0005 demanded
    // of the last 2000 samples below.
    for (int i = 0; i < responseLength; ++i)
        response.setSample (0, i, response.getSample (0, i) * std::exp (-3.0f * (float) i / responseLength));

    auto effect = makeProcessor (1.0f);
    effect->loadImpulseResponse (writeResponse ("room.wav", response));

    // Three seconds of buffer hold one impulse and a response of 1.5 s, which leaves 1.5 s of
    // silence at the end, longer than the second the gate waits.
    const auto output = run (*effect, makeTaps (3 * 44100, { { 0, 0 }, { 1, 0 } }, 2));
    EXPECT_GT (output.getMagnitude (0, responseLength - 2000, 2000), 0.0005f) << "the tail's last moments, long after the input";

    // A second and a half after the tail the gate sleeps: an input below the
    // threshold passes untouched instead of being scaled by the dry gain 0.
    juce::AudioBuffer<float> quiet (2, 256);
    quiet.clear();
    quiet.setSample (0, 10, 0.000005f);
    effect->processRange (quiet, 0, 256);
    // The comparison is exact because a sleeping effect does not touch the buffer, not even by a
    // multiplication.
    EXPECT_EQ (quiet.getSample (0, 10), 0.000005f);
}

TEST_F (ConvolutionTest, TheChainMakesItForTheConvolutionTypeWithAPresetRelativeFile)
{
    writeResponse ("hall.wav", makeTaps (1, { { 0, 0 } }));
    // Has to be set before the chain is rebuilt, as the relative name in irFile is looked up in
    // this folder.
    processor.fileManager.presetFolder = folder.getFolder();

    VLEffectsChain chain (nullptr);
    chain.rebuild (makeSettings ({ "type=\"convolution\" irFile=\"hall.wav\" mix=\"1\"" }));
    // Here the setting names the file before rate and block size are known, the reverse of the
    // fixture's order, and the response must still be ready to play.
    chain.prepare (rate, 256, 2, true);

    // The cast gives null if the chain made another kind of effect, so the ASSERT below has to
    // come before the pointer is used.
    auto* convolution = dynamic_cast<VLConvolutionProcessor*> (chain.getProcessor (0));
    ASSERT_NE (convolution, nullptr);
    EXPECT_EQ (convolution->getName(), "Convolution");
    EXPECT_EQ (convolution->getImpulseResponsePath(), folder.getChildFile ("hall.wav").getFullPathName());

    const auto input = vltest::makeNoise (2, 1024, 0.5f);
    juce::AudioBuffer<float> buffer;
    buffer.makeCopyOf (input);
    juce::MidiBuffer midi;
    vltest::processInBlocks (buffer, 256, [&] (juce::AudioBuffer<float>& block) { chain.process (block, midi, nullptr); });
    // The same quarter gain as when the effect is called directly shows that the chain passed on
    // the mix and ran the effect exactly once; a second pass would give 0.0625.
    expectSamples (buffer, 1, [&] (int i) { return 0.25f * input.getSample (1, i); }, "through the chain");
}
