#include "processor/curves/VLVelocityPreprocessor.h"

#include "foundation/tables/VLLookupTables.h"

#include <cmath>

namespace
{
constexpr size_t compressionCurvePoints = 1024;

/** Steep around the middle, flat at the ends; slightly outside 0..1 at its ends. */
float positiveCompression (float x)
{
    const auto d = x - 0.5f;

    if (d > 0.0f)
        return 0.5f + std::pow (d, 0.2f) / 1.74f;

    return 1.0f - std::pow (-d, 0.2f) / 1.74f - 0.5f;
}

/** Flat around the middle, steep at the ends. */
float negativeCompression (float x)
{
    return (float) (std::pow ((double) (1.74f * (x - 0.5f)), 5.0) + 0.5);
}

/** Each thread draws from its own generator, so plotting the curve on the
    message thread never shares state with the audio thread. juce::Random is
    trivially destructible, so no thread-exit hook is registered. */
juce::Random& threadRandom()
{
    thread_local juce::Random generator;
    return generator;
}
} // namespace

VLVelocityPreprocessor::VLVelocityPreprocessor()
{
    positiveCompressionCurve.initialise (positiveCompression, 0.0f, 1.0f, compressionCurvePoints);
    negativeCompressionCurve.initialise (negativeCompression, 0.0f, 1.0f, compressionCurvePoints);
}

int VLVelocityPreprocessor::process (int velocity) const noexcept
{
    auto v = (float) juce::jlimit (0, 127, velocity) / 127.0f;

    const auto d = drive.load (std::memory_order_relaxed);

    if (d > 0.0f)
    {
        v = d * tanhTable.processSample (5.0f * v) + (1.0f - d) * v;
    }
    else if (d < 0.0f)
    {
        const auto a = juce::jlimit (0.0f, 1.0f, atanhTable.processSample (juce::jlimit (0.001f, 0.999f, v)) / 5.0f);
        v = (1.0f + d) * v + (-d) * a;
    }

    const auto c = compression.load (std::memory_order_relaxed);

    if (c > 0.0f)
        v = c * positiveCompressionCurve.processSample (v) + (1.0f - c) * v;
    else if (c < 0.0f)
        v = (1.0f + c) * v - c * negativeCompressionCurve.processSample (v);

    const auto low = outLow.load (std::memory_order_relaxed);
    const auto high = outHigh.load (std::memory_order_relaxed);
    auto g = ((float) (high - low) / 127.0f) * v + (float) low / 127.0f;

    const auto scatter = random.load (std::memory_order_relaxed);

    if (scatter > 0)
    {
        const auto u = threadRandom().nextFloat();
        g = juce::jlimit (0.0f, 1.0f, g + (u - 0.5f) * 2.0f * ((float) scatter / 127.0f));
    }

    const auto scaled = 127.0f * g;

    if (scaled < 0.0f)
        return 0;

    return (int) juce::jmin (scaled, 127.0f);
}
