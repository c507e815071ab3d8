/*
 * Checks the stages a note velocity passes through: drive, compression, random scatter and the
 * output range. Fixed tables pin the deterministic stages to exact integers, and the scatter is
 * tested by its limits, since its draws vary. Settings are stored in the preprocessor's public
 * members, which process() reads on each call. The threaded tests cover what a new thread meets on
 * its first call: its own random sequence and no memory allocation.
 */
#include "support/VLAllocationCounter.h"

#include <processor/curves/VLVelocityPreprocessor.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
// The defaults are the neutral settings, so a case can list just the leading members it needs: {
// 20, 100 } sets the range and leaves the other stages without effect.
struct VelocitySettings
{
    int outLow = 0;
    int outHigh = 127;
    float drive = 0.0f;
    float compression = 0.0f;
    int random = 0;
};

// Stores all five settings, so nothing from an earlier case carries over when one preprocessor is
// reused.
void apply (VLVelocityPreprocessor& preprocessor, const VelocitySettings& settings)
{
    preprocessor.outLow = settings.outLow;
    preprocessor.outHigh = settings.outHigh;
    preprocessor.drive = settings.drive;
    preprocessor.compression = settings.compression;
    preprocessor.random = settings.random;
}
} // namespace

TEST (VLVelocityPreprocessor, FactoryValuesLeaveEveryVelocityUnchanged)
{
    VLVelocityPreprocessor preprocessor;

    for (int velocity = 0; velocity <= 127; ++velocity)
        EXPECT_EQ (preprocessor.process (velocity), velocity);
}

TEST (VLVelocityPreprocessor, MapsKnownVelocitiesThroughEachStage)
{
    struct Case
    {
        const char* name;
        VelocitySettings settings;
        int input;
        int expected;
    };

    // Results are truncated, not rounded. In the range 20..100, velocity 64 gives 20 + 80 * 64 /
    // 127 = 60.3 and so 60; inverted, it gives 100 - 40.3 = 59.7 and so 59. An outLow above
    // outHigh is a legal setting that turns the response around. Inputs outside 0..127 are clamped
    // first, so -1000 on the raised range acts as 0 and gives 20.
    const Case cases[] = {
        { "range 20..100", { 20, 100 }, 1, 20 },
        { "range 20..100", { 20, 100 }, 64, 60 },
        { "range 20..100", { 20, 100 }, 96, 80 },
        { "range 20..100", { 20, 100 }, 126, 99 },
        { "inverted range", { 100, 20 }, 1, 99 },
        { "inverted range", { 100, 20 }, 64, 59 },
        { "inverted range", { 100, 20 }, 126, 20 },
        { "drive 1", { 0, 127, 1.0f }, 32, 108 },
        { "drive 1", { 0, 127, 1.0f }, 64, 125 },
        { "drive 1 truncates just below the top", { 0, 127, 1.0f }, 127, 126 },
        { "drive -1", { 0, 127, -1.0f }, 32, 6 },
        { "drive -1", { 0, 127, -1.0f }, 64, 14 },
        { "drive -1", { 0, 127, -1.0f }, 127, 96 },
        { "compression 1", { 0, 127, 0.0f, 1.0f }, 32, 8 },
        { "compression 1", { 0, 127, 0.0f, 1.0f }, 64, 87 },
        { "compression 1", { 0, 127, 0.0f, 1.0f }, 96, 119 },
        { "compression 1", { 0, 127, 0.0f, 1.0f }, 127, 127 },
        { "compression 1 never goes below 0", { 0, 127, 0.0f, 1.0f }, 0, 0 },
        { "compression -1", { 0, 127, 0.0f, -1.0f }, 1, 5 },
        { "compression -1", { 0, 127, 0.0f, -1.0f }, 32, 61 },
        { "compression -1", { 0, 127, 0.0f, -1.0f }, 64, 63 },
        { "compression -1", { 0, 127, 0.0f, -1.0f }, 96, 65 },
        { "compression -1", { 0, 127, 0.0f, -1.0f }, 127, 126 },
        { "below 0 acts as 0", {}, -5, 0 },
        { "above 127 acts as 127", {}, 300, 127 },
        { "below 0 acts as 0 on a raised range", { 20, 100 }, -1000, 20 },
    };

    VLVelocityPreprocessor preprocessor;

    for (const auto& c : cases)
    {
        apply (preprocessor, c.settings);
        EXPECT_EQ (preprocessor.process (c.input), c.expected) << c.name << ", velocity " << c.input;
    }
}

TEST (VLVelocityPreprocessor, CompressionCurvesOvershootTheirEndsSlightly)
{
    VLVelocityPreprocessor preprocessor;

    // The curves miss 0 and 1 by a little, which matters once the result is truncated: 0.99842 *
    // 127 is 126.8, hence the 126 expected above for compression -1 at full velocity. The positive
    // curve errs outwards, so its ends need holding to 0 and 127.
    EXPECT_NEAR (preprocessor.positiveCompressionCurve.processSample (0.0f), -0.000316f, 2.0e-6f);
    EXPECT_NEAR (preprocessor.positiveCompressionCurve.processSample (1.0f), 1.000316f, 2.0e-6f);
    EXPECT_NEAR (preprocessor.positiveCompressionCurve.processSample (0.5f), 0.5f, 0.02f);
    EXPECT_NEAR (preprocessor.negativeCompressionCurve.processSample (0.0f), 0.00158f, 2.0e-5f);
    EXPECT_NEAR (preprocessor.negativeCompressionCurve.processSample (1.0f), 0.99842f, 2.0e-5f);
    EXPECT_NEAR (preprocessor.negativeCompressionCurve.processSample (0.5f), 0.5f, 1.0e-6f);
}

TEST (VLVelocityPreprocessor, RandomScatterStaysInRangeAndNearTheInput)
{
    VLVelocityPreprocessor preprocessor;
    preprocessor.random = 64;

    for (const int velocity : { 0, 1, 40, 64, 100, 127 })
    {
        // Guards against a scatter that does nothing, which would satisfy all the limits below.
        bool sawChange = false;

        for (int draw = 0; draw < 500; ++draw)
        {
            const auto result = preprocessor.process (velocity);
            EXPECT_GE (result, 0);
            EXPECT_LE (result, 127);
            // Allows one step more than the setting of 64.
            EXPECT_LE (std::abs (result - velocity), 65) << "velocity " << velocity;
            sawChange = sawChange || result != velocity;
        }

        EXPECT_TRUE (sawChange) << "velocity " << velocity;
    }
}

TEST (VLVelocityPreprocessor, EachThreadScattersWithItsOwnGenerator)
{
    VLVelocityPreprocessor preprocessor;
    preprocessor.random = 64;

    // Each thread fills its own vector, and the second starts after the first has ended.
    // Generators that began from the same seed on every thread would give two equal lists.
    std::vector<int> first, second;
    auto draw = [&preprocessor] (std::vector<int>& into)
    {
        for (int i = 0; i < 64; ++i)
            into.push_back (preprocessor.process (64));
    };

    std::thread a (draw, std::ref (first));
    a.join();
    std::thread b (draw, std::ref (second));
    b.join();

    EXPECT_NE (first, second);
}

TEST (VLVelocityPreprocessor, AllocatesNothingOnAFreshThread)
{
    VLVelocityPreprocessor preprocessor;
    // Turns every stage on, random scatter included, so that the count covers the whole path.
    apply (preprocessor, { 10, 120, 0.5f, -0.5f, 20 });

    // Starts at 1 so that the test fails if the thread never stores its count.
    std::uint64_t allocations = 1;
    std::thread audio ([&]
    {
        // Created inside the new thread before its first call, so anything set up on first use
        // there is counted too.
        vltest::ScopedAllocationCounter counter;

        for (int velocity = 0; velocity <= 127; ++velocity)
            preprocessor.process (velocity);

        allocations = counter.getAllocations();
    });
    // The count is a plain integer, so it may be read here only once the thread has ended.
    audio.join();

    EXPECT_EQ (allocations, 0u);
}
