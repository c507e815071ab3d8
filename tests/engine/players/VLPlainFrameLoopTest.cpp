/*
 * Checks the plain frame loop against a reference that computes one sample at a time. Both start
 * from the same source, the same buffer contents and the same position, and must end with
 * identical bits in both channels and the same position. The cases mix mono and stereo, steady and
 * ramped gains, and storing and adding.
 */
#include <engine/players/VLPlainFrameLoop.h>
#include <engine/players/VLPlayerOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The loop's arithmetic spelt out one sample at a time, as the players' general loops do it.
void renderOneByOne (const VLPlayerOutput& out, bool isStereo, const float* left, const float* right, double increment,
                     float leftFrom, float leftStep, float rightFrom, float rightStep, int kFrom, int kTo, double& position)
{
    for (int k = kFrom; k < kTo; ++k)
    {
        // The blend below reads one frame past this one, so the source must reach that far; the
        // cases stay below frame 110 of 400.
        const auto frame = (juce::int64) position;
        const auto fraction = (float) (position - (double) frame);
        const auto l = (1.0f - fraction) * left[frame] + fraction * left[frame + 1];
        const auto r = isStereo ? (1.0f - fraction) * right[frame] + fraction * right[frame + 1] : l;
        // The gain follows from k itself, so a span that begins at 3 gets the same gains as those
        // samples in a full slice.
        const auto leftSample = l * VLSliceGainRamp::gainAt (leftFrom, leftStep, k);
        const auto rightSample = r * VLSliceGainRamp::gainAt (rightFrom, rightStep, k);

        if (out.adds)
        {
            // The order of the products matters: multiplying group gain and volume first could
            // round differently. Storing leaves both out.
            out.left[k] += leftSample * out.groupGain * out.volume;
            out.right[k] += rightSample * out.groupGain * out.volume;
        }
        else
        {
            out.left[k] = leftSample;
            out.right[k] = rightSample;
        }

        // Added up step by step; start + k * increment could differ in the last bits.
        position += increment;
    }
}
} // namespace

TEST (VLPlainFrameLoop, RendersEverySampleAsOneAtATimeToTheBit)
{
    struct Case
    {
        const char* name;
        bool isStereo;
        double increment;
        float leftStep, rightStep;  // 0: steady
        int kFrom, kTo;
        bool adds;
        float groupGain, volume;
    };

    // Spans of 58, 33, 3 and 5 samples are no multiples of four, so the leftovers of a loop that
    // works in groups are tested.
    const Case cases[] = {
        { "stereo, steady, stored", true, 1.0, 0.0f, 0.0f, 0, 64, false, 1.0f, 1.0f },
        { "mono, ramped, stored", false, 0.7310043, 0.0031f, -0.0017f, 0, 64, false, 1.0f, 1.0f },
        { "stereo, ramped, added, odd span", true, 1.4983, 0.002f, 0.001f, 3, 61, true, 1.0f, 1.0f },
        { "mono, steady, added with group and volume", false, 2.37, 0.0f, 0.0f, 5, 38, true, 0.61f, 0.83f },
        { "stereo, steady, added with volume, short", true, 0.25, 0.0f, 0.0f, 10, 13, true, 1.0f, 0.5f },
        { "mono, ramped, added with group, span of five", false, 1.0000001, -0.004f, 0.004f, 59, 64, true, 0.3f, 1.0f },
    };

    constexpr int frames = 400, samples = 64;
    std::vector<float> left (frames), right (frames);

    for (int i = 0; i < frames; ++i)
    {
        left[(size_t) i] = (float) std::sin (0.037 * i) * 0.8f;
        right[(size_t) i] = (float) std::cos (0.051 * i) * 0.6f;
    }

    for (const auto& c : cases)
    {
        // Values other than zero show whether adding keeps what was there and whether samples
        // outside the span stay untouched.
        std::vector<float> expectedLeft (samples, 0.25f), expectedRight (samples, -0.125f);
        auto gotLeft = expectedLeft, gotRight = expectedRight;
        const VLPlayerOutput expectedOut { expectedLeft.data(), expectedRight.data(), c.adds, c.groupGain, c.volume };
        const VLPlayerOutput gotOut { gotLeft.data(), gotRight.data(), c.adds, c.groupGain, c.volume };

        double expectedPosition = 17.3, gotPosition = 17.3;
        renderOneByOne (expectedOut, c.isStereo, left.data(), right.data(), c.increment, 0.7f, c.leftStep, 0.4f, c.rightStep,
                        c.kFrom, c.kTo, expectedPosition);
        withOutputWriter (gotOut, [&] (const auto& writer)
        {
            VLPlainFrameLoop::render (c.isStereo, writer, left.data(), right.data(), c.increment, 0.7f, c.leftStep, 0.4f,
                                      c.rightStep, c.kFrom, c.kTo, gotPosition);
            return 0;
        });

        // Compares all 64 samples as bits, where a float comparison would accept 0 and -0 as
        // equal.
        EXPECT_EQ (0, std::memcmp (expectedLeft.data(), gotLeft.data(), samples * sizeof (float))) << c.name;
        EXPECT_EQ (0, std::memcmp (expectedRight.data(), gotRight.data(), samples * sizeof (float))) << c.name;
        EXPECT_EQ (expectedPosition, gotPosition) << c.name;
    }
}
