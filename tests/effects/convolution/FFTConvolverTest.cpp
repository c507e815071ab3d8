/*
 * Checks the uniform and the two-stage convolver against direct convolution in double precision
 * and against JUCE's convolution. Most tests drive both through AnyConvolver, which picks the type
 * from the tail size, and walk through stageTable so that one body covers many block layouts. A
 * convolver is given its response by init and then keeps history between process calls, so a
 * comparison starts from a newly initialised one. Output buffers are often filled with 0.5
 * beforehand, which makes samples that were never written stand out from silence.
 */
#include "effects/convolution/FFTConvolver.h"
#include "effects/convolution/TwoStageFFTConvolver.h"
#include "support/VLAllocationCounter.h"
#include "support/VLLogCapture.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <variant>
#include <vector>

namespace
{
/** Either convolver behind one face: a tail block of 0 means the uniform one. */
class AnyConvolver
{
public:
    AnyConvolver (size_t headBlock, size_t tailBlock)
        : head (headBlock), tail (tailBlock)
    {
        // The variant starts out holding its first alternative, the uniform convolver, so just the
        // two-stage case needs constructing. A two-stage convolver with tail 0 therefore cannot be
        // made here; the test of bad sizes uses the classes directly.
        if (tailBlock > 0)
            convolver.emplace<fftconvolver::TwoStageFFTConvolver>();
    }

    bool init (const std::vector<float>& ir)
    {
        if (auto* twoStage = std::get_if<fftconvolver::TwoStageFFTConvolver> (&convolver))
            return twoStage->init (head, tail, ir.data(), ir.size());

        return std::get<fftconvolver::FFTConvolver> (convolver).init (head, ir.data(), ir.size());
    }

    void process (const float* input, float* output, size_t length)
    {
        std::visit ([&] (auto& c) { c.process (input, output, length); }, convolver);
    }

    // Call this only when the tail is above 0: std::get throws if the variant holds the uniform
    // convolver.
    fftconvolver::TwoStageFFTConvolver& twoStage() { return std::get<fftconvolver::TwoStageFFTConvolver> (convolver); }

    juce::String describe() const
    {
        return tail > 0 ? "two-stage " + juce::String ((int) head) + "/" + juce::String ((int) tail)
                        : "uniform " + juce::String ((int) head);
    }

private:
    size_t head, tail;
    std::variant<fftconvolver::FFTConvolver, fftconvolver::TwoStageFFTConvolver> convolver;
};

std::vector<float> makeNoise (size_t length, int seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    std::vector<float> signal (length);

    for (auto& sample : signal)
        sample = amplitude * (random.nextFloat() * 2.0f - 1.0f);

    return signal;
}

/** A decaying noise response, like a room's. */
std::vector<float> makeResponse (size_t length, int seed)
{
    auto ir = makeNoise (length, seed);

    // The envelope falls from 1 to about exp (-3) = 0.05 at the end, so late samples still weigh
    // enough for an error in a tail stage to show.
    for (size_t i = 0; i < length; ++i)
        ir[i] *= (float) std::exp (-3.0 * (double) i / (double) juce::jmax<size_t> (1, length));

    return ir;
}

std::vector<double> convolveDirectly (const std::vector<float>& input, const std::vector<float>& ir)
{
    std::vector<double> output (input.size());

    // The output is cut to the input's length. The test k <= n keeps n - k from wrapping around,
    // as both are unsigned. With a two-sample response, output[2] is ir[0] * input[2] + ir[1] *
    // input[1].
    for (size_t n = 0; n < input.size(); ++n)
        for (size_t k = 0; k <= n && k < ir.size(); ++k)
            output[n] += (double) ir[k] * (double) input[n - k];

    return output;
}

// For input within -1 to 1 no output sample can exceed this sum, so a tolerance scaled by it
// follows the loudest output possible.
double sumOfMagnitudes (const std::vector<float>& ir)
{
    return std::accumulate (ir.begin(), ir.end(), 0.0, [] (double s, float x) { return s + std::abs ((double) x); });
}

/** Feeds the input in calls of the given lengths, repeated to the end. */
std::vector<float> processInChunks (AnyConvolver& convolver, const std::vector<float>& input, const std::vector<size_t>& chunks)
{
    std::vector<float> output (input.size(), 0.5f);

    // The chunk list is cycled and the last call is cut to what is left. At least one length must
    // be above 0, or the position would never reach the end. The seven mixed lengths used below
    // add up to 416, so 4000 samples take nine full cycles, then 1, 17, 64 and 3, and a last call
    // cut from 200 to 171.
    for (size_t position = 0, call = 0; position < input.size(); ++call)
    {
        const auto length = std::min (chunks[call % chunks.size()], input.size() - position);
        convolver.process (input.data() + position, output.data() + position, length);
        position += length;
    }

    return output;
}

struct Stages
{
    size_t head, tail;
};

// Uniform block sizes (tail 0) and two-stage head/tail pairs, non-powers of two among them.
const Stages stageTable[] = { { 1, 0 }, { 16, 0 }, { 100, 0 },
                              { 1, 8 }, { 16, 64 }, { 64, 64 }, { 100, 300 }, { 256, 32 } };
} // namespace

TEST (FFTConvolver, BothConvolversMatchDirectConvolutionForEveryLengthAndChunking)
{
    const auto input = makeNoise (4000, 11);

    // The lengths 63, 64 and 65 sit around a block boundary, where an error in counting the
    // response's partitions would show; 3000 spans many blocks of most layouts.
    for (const size_t irLength : { 1u, 5u, 63u, 64u, 65u, 200u, 1000u, 3000u })
    {
        const auto ir = makeResponse (irLength, (int) irLength);
        const auto expected = convolveDirectly (input, ir);
        const auto tolerance = 1.0e-5 * sumOfMagnitudes (ir);

        for (const auto& stages : stageTable)
        {
            const auto head = stages.head;
            // The calls fall just short of a head block, match it exactly, or run over several: a
            // head of 16 gets calls of 15, 16 and 53. For a head of 1 the lower limit of 1
            // matters, since a chunk of 0 alone would loop forever.
            const std::vector<std::vector<size_t>> chunkings { { 1 }, { juce::jmax<size_t> (1, head - 1) }, { head },
                                                               { 3 * head + 5 }, { 1, 17, 64, 3, 200, 2, 129 } };

            for (const auto& chunks : chunkings)
            {
                // A new convolver for each chunking, because history left from the previous run
                // would be added to this one's first samples.
                AnyConvolver convolver (stages.head, stages.tail);
                ASSERT_TRUE (convolver.init (ir));
                const auto output = processInChunks (convolver, input, chunks);

                for (size_t i = 0; i < input.size(); ++i)
                    ASSERT_NEAR (output[i], expected[i], tolerance)
                        << convolver.describe() << ", response of " << irLength << ", first chunk " << chunks[0]
                        << ", sample " << i;
            }
        }
    }
}

TEST (FFTConvolver, AUnitResponsePassesTheInputUndelayed)
{
    const auto input = makeNoise (2000, 3);
    std::vector<float> unit (700, 0.0f);
    // With the 1.0 in first place output sample i must be input sample i, so a delay of even one
    // sample fails. Calls of 37 samples drift against the block boundaries, where a delay by
    // buffering would appear.
    unit[0] = 1.0f;

    for (const auto& stages : stageTable)
    {
        AnyConvolver convolver (stages.head, stages.tail);
        ASSERT_TRUE (convolver.init (unit));
        const auto output = processInChunks (convolver, input, { 37 });

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i], input[i], 1.0e-6f) << convolver.describe() << ", sample " << i;
    }
}

TEST (FFTConvolver, TrailingNearSilenceIsTrimmedAndDecidesTheStages)
{
    constexpr size_t tail = 64;
    const auto input = makeNoise (1000, 5);

    struct Case { size_t length; bool firstTail, secondTail; };

    // With a tail block of 64, a response of 64 samples needs neither tail, 65 and 128 need the
    // first, and 129 needs the second too.
    for (const auto& c : { Case { tail, false, false }, Case { tail + 1, true, false }, Case { 2 * tail, true, false },
                           Case { 2 * tail + 1, true, true } })
    {
        auto ir = makeResponse (c.length, 9);
        // A loud last sample fixes the length: noise that happened to end near zero could
        // otherwise be trimmed and move the case across its boundary.
        ir.back() = 0.5f;

        auto padded = ir;
        // These 1000 samples are quiet enough to be trimmed. If they were kept, even the shortest
        // case would be 1064 samples long and have both tails.
        padded.insert (padded.end(), 1000, 0.0000009f);

        AnyConvolver plain (16, tail), trimmed (16, tail);
        ASSERT_TRUE (plain.init (ir));
        ASSERT_TRUE (trimmed.init (padded));

        EXPECT_EQ (trimmed.twoStage().hasFirstTail(), c.firstTail) << c.length;
        EXPECT_EQ (trimmed.twoStage().hasSecondTail(), c.secondTail) << c.length;
        // Exact equality is possible because both convolvers should end up with the same response
        // and the same stages.
        EXPECT_EQ (processInChunks (trimmed, input, { 50 }), processInChunks (plain, input, { 50 })) << c.length;
    }
}

TEST (FFTConvolver, BadSizesAndEmptyResponsesGiveSilence)
{
    vltest::LogCapture log;
    const auto input = makeNoise (300, 1);
    const std::vector<float> silentResponse (500, 0.0000005f);
    const auto response = makeResponse (100000, 2);

    struct Case
    {
        const char* what;
        bool twoStage;
        size_t head, tail;
        // Points to a vector local to the test, so the responses have to be declared before the
        // table and outlive it.
        const std::vector<float>* ir;
        bool initSucceeds;
    };

    const std::vector<float> empty;
    // The two sizes of 32768 are powers of two, yet fail: a block is transformed at twice its
    // size, and 65536 is past the FFT's limit. A response that is empty or trims to nothing is no
    // failure; init accepts it and the output is silence.
    const Case cases[] = {
        { "block 0", false, 0, 0, &response, false },
        { "head 0", true, 0, 64, &response, false },
        { "tail 0", true, 64, 0, &response, false },
        { "empty response", false, 64, 0, &empty, true },
        { "response that trims to nothing", true, 16, 64, &silentResponse, true },
        { "block the FFT cannot double", false, 32768, 0, &response, false },
        { "tail block the FFT cannot double", true, 16, 32768, &response, false },
    };

    for (const auto& c : cases)
    {
        fftconvolver::FFTConvolver uniform;
        fftconvolver::TwoStageFFTConvolver twoStage;
        const auto initialised = c.twoStage ? twoStage.init (c.head, c.tail, c.ir->data(), c.ir->size())
                                            : uniform.init (c.head, c.ir->data(), c.ir->size());
        EXPECT_EQ (initialised, c.initSucceeds) << c.what;

        // Silence has to be written, not merely left alone: the 0.5 must become 0 even after a
        // failed init.
        std::vector<float> output (input.size(), 0.5f);

        if (c.twoStage)
            twoStage.process (input.data(), output.data(), output.size());
        else
            uniform.process (input.data(), output.data(), output.size());

        EXPECT_EQ (output, std::vector<float> (input.size(), 0.0f)) << c.what;
    }

    // One message comes from the uniform block of 32768 and one from the tail block of 32768.
    // Sizes of 0 and empty responses must not add to this count.
    EXPECT_EQ (log.count ("FFT size 65536 is not supported (powers of two from 2 to 32768)"), 2)
        << log.getNewMessages().joinIntoString ("\n");
}

TEST (FFTConvolver, ACallOfNoSamplesChangesNothing)
{
    const auto input = makeNoise (600, 4);
    const auto ir = makeResponse (400, 8);

    for (const auto& stages : stageTable)
    {
        AnyConvolver withEmptyCalls (stages.head, stages.tail), reference (stages.head, stages.tail);
        ASSERT_TRUE (withEmptyCalls.init (ir));
        ASSERT_TRUE (reference.init (ir));

        std::vector<float> output (input.size(), 0.5f);

        for (size_t position = 0; position < input.size(); position += 60)
        {
            // The empty call comes before each of the ten real ones, so a change of position or
            // history would carry into the samples that follow.
            withEmptyCalls.process (input.data() + position, output.data() + position, 0);
            EXPECT_EQ (output[position], 0.5f);
            withEmptyCalls.process (input.data() + position, output.data() + position, 60);
        }

        EXPECT_EQ (output, processInChunks (reference, input, { 60 })) << reference.describe();
    }
}

TEST (FFTConvolver, ProcessingAllocatesNothing)
{
    const auto input = makeNoise (5000, 6);
    const auto ir = makeResponse (3000, 7);

    for (const auto& stages : stageTable)
    {
        AnyConvolver convolver (stages.head, stages.tail);
        ASSERT_TRUE (convolver.init (ir));
        // The output is allocated before the counter starts, as is all that init needs, so the
        // count covers the process calls alone.
        std::vector<float> output (input.size());

        const vltest::ScopedAllocationCounter counter;

        for (size_t position = 0, call = 0; position < input.size(); ++call)
        {
            // The lengths run 1, 38, 75 and so on up to 297, then wrap to 34. They stay between 1
            // and 300 and meet the blocks at shifting offsets, so work done only at a block
            // boundary is counted too.
            const auto length = std::min<size_t> (1 + (call * 37) % 300, input.size() - position);
            convolver.process (input.data() + position, output.data() + position, length);
            position += length;
        }

        EXPECT_EQ (counter.getAllocations(), 0u) << convolver.describe();
    }
}

// The same response through JUCE's own non-uniform convolution gives the same output.
TEST (FFTConvolver, MatchesJuceConvolutionOnTheSameInput)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = makeNoise (20000, 12);
    const auto ir = makeResponse (9000, 13);

    juce::AudioBuffer<float> irBuffer (1, (int) ir.size());
    irBuffer.copyFrom (0, 0, ir.data(), (int) ir.size());

    juce::dsp::Convolution juceConvolution (juce::dsp::Convolution::NonUniform { 1024 });
    // Trimming and normalising are off, so JUCE convolves with the very samples the other
    // convolvers get. Loading before prepare matters: prepare then puts the response in place,
    // whereas a later load would arrive from a background thread while audio is already running.
    juceConvolution.loadImpulseResponse (std::move (irBuffer), rate, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    juceConvolution.prepare ({ rate, (juce::uint32) blockSize, 1 });

    std::vector<float> juceOutput (input);

    for (size_t position = 0; position < juceOutput.size(); position += blockSize)
    {
        float* channels[] = { juceOutput.data() + position };
        // JUCE works in place on the copy of the input. The last of the 79 blocks holds only 20000
        // - 78 * 256 = 32 samples.
        juce::dsp::AudioBlock<float> block (channels, 1, std::min<size_t> (blockSize, juceOutput.size() - position));
        juceConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // These two conditions make the comparison meaningful: the full response is in use, and no
    // latency shifts JUCE's output against ours.
    ASSERT_EQ (juceConvolution.getCurrentIRSize(), (int) ir.size());
    ASSERT_EQ (juceConvolution.getLatency(), 0);

    const auto tolerance = 1.0e-5 * sumOfMagnitudes (ir);

    for (const auto& stages : { Stages { 256, 0 }, Stages { 256, 1024 }, Stages { 64, 4096 } })
    {
        AnyConvolver convolver (stages.head, stages.tail);
        ASSERT_TRUE (convolver.init (ir));
        const auto output = processInChunks (convolver, input, { blockSize });

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i], juceOutput[i], tolerance) << convolver.describe() << ", sample " << i;
    }
}
