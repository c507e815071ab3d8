// Cost of zero-latency convolution with impulse responses of 0.5, 2 and 6 seconds at
// host blocks of 32 to 1024 samples, one channel: our two-stage convolver (head = the
// block, tail blocks as the convolution effect picks them) next to JUCE's non-uniform
// convolution with the same tail partition, both without latency.

#include "VLBenchSupport.h"

#include "effects/convolution/TwoStageFFTConvolver.h"
#include "effects/convolution/VLConvolutionProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Noise under an exponential envelope that is scaled to the length. The last sample sits near
// exp(-6), about 0.0025 or -52 dB, for 0.5 s and 6 s alike, so a longer response decays more
// slowly instead of ending in near silence.
std::vector<float> makeRoomResponse (int length)
{
    // The fixed seed makes both convolvers, and repeated runs, work on identical samples.
    juce::Random random (3);
    std::vector<float> ir ((size_t) length);

    for (int i = 0; i < length; ++i)
        ir[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * (float) std::exp (-6.0 * i / length);

    return ir;
}

std::vector<float> makeInput (int length)
{
    juce::Random random (5);
    std::vector<float> input ((size_t) length);

    for (auto& sample : input)
        sample = random.nextFloat() - 0.5f;

    return input;
}

// Everything the two benchmarks must share to be comparable: the same response, input block and
// tail partition, derived from the arguments alone.
struct Scene
{
    // Argument 0 is milliseconds and argument 1 samples: 500 ms at 48 kHz gives a response of
    // 24000 samples.
    explicit Scene (benchmark::State& state)
        : blockSize ((int) state.range (1)),
          ir (makeRoomResponse ((int) std::lround (vlbench::sampleRate * (double) state.range (0) / 1000.0))),
          input (makeInput (blockSize)),
          tailBlock ((size_t) VLConvolutionProcessor::getStageSizes (blockSize, (int) ir.size()).tail)
    {
    }

    // Members initialise in declaration order. input needs blockSize, and tailBlock needs
    // blockSize and ir, so these must stay ahead of it.
    const int blockSize;
    const std::vector<float> ir, input;
    const size_t tailBlock;
};

void twoStageConvolver (benchmark::State& state)
{
    const Scene scene (state);
    fftconvolver::TwoStageFFTConvolver convolver;

    // Partitioning the response happens here, outside the timed loop. On failure the benchmark is
    // marked as an error and left before counters are set.
    if (! convolver.init ((size_t) scene.blockSize, scene.tailBlock, scene.ir.data(), scene.ir.size()))
    {
        state.SkipWithError ("init failed");
        return;
    }

    std::vector<float> output ((size_t) scene.blockSize);

    for (auto _ : state)
    {
        convolver.process (scene.input.data(), output.data(), (size_t) scene.blockSize);
        benchmark::DoNotOptimize (output.data());
    }

    vlbench::setRealtimeCounters (state, scene.blockSize);
}

void juceConvolution (benchmark::State& state)
{
    const Scene scene (state);
    juce::AudioBuffer<float> irBuffer (1, (int) scene.ir.size());
    irBuffer.copyFrom (0, 0, scene.ir.data(), (int) scene.ir.size());

    juce::dsp::Convolution convolution (juce::dsp::Convolution::NonUniform { (int) scene.tailBlock });
    // Loaded before prepare(), so the response is in place for the first process() call rather
    // than arriving during the timed loop. Trimming and normalising are off to keep the response
    // as given.
    convolution.loadImpulseResponse (std::move (irBuffer), vlbench::sampleRate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ vlbench::sampleRate, (juce::uint32) scene.blockSize, 1 });

    std::vector<float> buffer ((size_t) scene.blockSize);

    for (auto _ : state)
    {
        // The replacing context writes its output over the input, so each iteration must restore
        // the block or it would convolve its own result. This copy is part of the measured time.
        std::copy (scene.input.begin(), scene.input.end(), buffer.begin());
        float* channels[] = { buffer.data() };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) scene.blockSize);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.data());
    }

    vlbench::setRealtimeCounters (state, scene.blockSize);
}

void convolutionArguments (benchmark::internal::Benchmark* benchmark)
{
    // Each benchmark runs all 3 x 6 = 18 combinations. The order here fixes the indices that Scene
    // reads through state.range().
    benchmark->ArgNames ({ "irMs", "block" })->ArgsProduct ({ { 500, 2000, 6000 }, { 32, 64, 128, 256, 512, 1024 } });
}
} // namespace

BENCHMARK (twoStageConvolver)->Name ("Convolution/twoStage")->Apply (convolutionArguments);
BENCHMARK (juceConvolution)->Name ("Convolution/juce")->Apply (convolutionArguments);
