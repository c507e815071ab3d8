/*
 * Checks that the convolver which hands tail work to a job pool gives exactly the output of the
 * single-threaded two-stage one, and that clearing, re-initialising and destroying it work while
 * jobs may be under way. Input is fed in calls of pseudo-random length; using one seed for both
 * sides gives them the same call boundaries, so outputs can be compared bit for bit. The last test
 * follows the lifetime of the pool that convolvers share.
 */
#include "effects/convolution/MultiThreadedFFTConvolver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
std::vector<float> makeNoise (size_t length, int seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    std::vector<float> signal (length);

    for (auto& sample : signal)
        sample = amplitude * (random.nextFloat() * 2.0f - 1.0f);

    return signal;
}

/** Calls of 1 to 300 samples, the same sequence for the same seed. */
template <typename Convolver>
std::vector<float> convolveInRandomCalls (Convolver& convolver, const std::vector<float>& input, int seed)
{
    juce::Random random (seed);
    std::vector<float> output (input.size());

    for (size_t position = 0; position < input.size();)
    {
        const auto length = std::min<size_t> ((size_t) random.nextInt ({ 1, 300 }), input.size() - position);
        convolver.process (input.data() + position, output.data() + position, length);
        position += length;
    }

    return output;
}

struct Voice
{
    std::vector<float> ir, input;
    size_t head, tail;
};

std::vector<Voice> makeVoices (int count)
{
    std::vector<Voice> voices;

    for (int i = 0; i < count; ++i)
    {
        // Heads cycle through 16, 32, 64 and 128 and tails are 2, 3 or 4 times the head, so voice
        // 1 has 32 and 96, voice 5 has 32 and 128. The longest tail is 512 and the shortest
        // response 2000 samples, so each response is longer than two tail blocks and reaches the
        // second tail.
        const size_t head = (size_t) 16 << (i % 4);
        voices.push_back ({ makeNoise (2000 + 700 * (size_t) i, i, 0.2f), makeNoise (12000, 100 + i), head, head * (2 + (size_t) (i % 3)) });
    }

    return voices;
}

std::vector<float> convolveSingleThreaded (const Voice& voice, int seed)
{
    fftconvolver::TwoStageFFTConvolver convolver;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE (convolver.init (voice.head, voice.tail, voice.ir.data(), voice.ir.size()));
    return convolveInRandomCalls (convolver, voice.input, seed);
}
} // namespace

// Many convolvers on several processing threads share a pool far too small for them,
// once with room in its queue and once with almost none: tails are taken back, waited
// for and queued while running, and every output is the single-threaded one, bit for bit.
TEST (MultiThreadedFFTConvolver, OutputEqualsTheSingleThreadedConvolverUnderStress)
{
    const auto voices = makeVoices (12);

    for (const auto queueCapacity : { 4096, 2 })
    {
        const auto pool = std::make_shared<VLJobPool> ("Tails", 2, queueCapacity);
        // Sized before the threads start, so each thread writes its own elements without a lock
        // and nothing is reallocated under them.
        std::vector<std::vector<float>> outputs (voices.size());
        std::vector<std::thread> threads;

        for (int t = 0; t < 4; ++t)
        {
            // t is captured by value because the loop goes on changing it. The rest is captured by
            // reference, which holds only because the threads are joined before this scope ends.
            // Thread 1 takes voices 1, 5 and 9.
            threads.emplace_back ([&, t]
            {
                for (size_t v = (size_t) t; v < voices.size(); v += 4)
                {
                    MultiThreadedFFTConvolver convolver (pool);
                    EXPECT_TRUE (convolver.init (voices[v].head, voices[v].tail, voices[v].ir.data(), voices[v].ir.size()));
                    EXPECT_TRUE (convolver.hasSecondTail());
                    outputs[v] = convolveInRandomCalls (convolver, voices[v].input, (int) v);
                }
            });
        }

        for (auto& thread : threads)
            thread.join();

        // The seed is the voice's index on both sides, which repeats the call lengths the thread
        // used.
        for (size_t v = 0; v < voices.size(); ++v)
            EXPECT_EQ (outputs[v], convolveSingleThreaded (voices[v], (int) v)) << "voice " << v << ", queue " << queueCapacity;
    }
}

// Cleared mid-stream (a new note on a player), the convolver sounds like a fresh one.
TEST (MultiThreadedFFTConvolver, ClearedHistorySoundsLikeAFreshConvolver)
{
    const auto ir = makeNoise (5000, 1, 0.2f);
    const auto first = makeNoise (3333, 2);
    const auto second = makeNoise (6000, 3);

    fftconvolver::TwoStageFFTConvolver fresh;
    ASSERT_TRUE (fresh.init (32, 256, ir.data(), ir.size()));
    const auto expected = convolveInRandomCalls (fresh, second, 4);

    fftconvolver::TwoStageFFTConvolver singleThreaded;
    MultiThreadedFFTConvolver multiThreaded;
    ASSERT_TRUE (singleThreaded.init (32, 256, ir.data(), ir.size()));
    ASSERT_TRUE (multiThreaded.init (32, 256, ir.data(), ir.size()));

    // 3333 samples are 13 tail blocks of 256 plus 5, so the history is cleared in the middle of a
    // block, with input waiting and earlier tails still sounding.
    convolveInRandomCalls (singleThreaded, first, 5);
    convolveInRandomCalls (multiThreaded, first, 5);
    singleThreaded.clearHistory();
    multiThreaded.clearHistory();

    const auto single = convolveInRandomCalls (singleThreaded, second, 4);
    // The two cleared convolvers have been through the same calls and must agree exactly; against
    // the fresh one a small rounding difference is allowed.
    EXPECT_EQ (convolveInRandomCalls (multiThreaded, second, 4), single);

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (single[i], expected[i], 1.0e-6f) << i;
}

// Convolvers go away (and are initialised again) while their tail jobs are queued or running.
TEST (MultiThreadedFFTConvolver, GoesAwayOrStartsAgainWithItsTailJobUnderWay)
{
    const auto ir = makeNoise (20000, 6, 0.1f);
    const auto input = makeNoise (4096, 7);
    std::vector<float> output (input.size());

    for (int round = 0; round < 50; ++round)
    {
        MultiThreadedFFTConvolver convolver;
        ASSERT_TRUE (convolver.init (64, 1024, ir.data(), ir.size()));
        // At least one full tail block of 1024 is fed, and up to 49 samples more, so the convolver
        // is left at a slightly different point after the tail work begins.
        convolver.process (input.data(), output.data(), 1024 + (size_t) round);

        // Even rounds start again with another tail size and play on; odd rounds go straight to
        // the destructor. The samples are not compared: the test is that each round ends without a
        // crash or a hang.
        if (round % 2 == 0)
        {
            ASSERT_TRUE (convolver.init (64, 512, ir.data(), ir.size()));
            convolver.process (input.data(), output.data(), input.size());
        }
    }
}

TEST (MultiThreadedFFTConvolver, ConvolversShareOneSmallPoolThatGoesWithTheLast)
{
    // A weak pointer watches the pool without keeping it alive. The strong one below has to end
    // inside the inner scope as well, or the pool could not have expired afterwards.
    std::weak_ptr<VLJobPool> watched;
    {
        MultiThreadedFFTConvolver a, b;
        const auto pool = MultiThreadedFFTConvolver::getSharedTailPool();
        watched = pool;
        EXPECT_LE (pool->getNumThreads(), 4);
        EXPECT_EQ (pool->getThreadName(), "MultiThreadedFFTConvolverThread");
        EXPECT_EQ (MultiThreadedFFTConvolver::getSharedTailPool(), pool);
    }
    EXPECT_TRUE (watched.expired());
}
