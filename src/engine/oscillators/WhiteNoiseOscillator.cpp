#include "engine/oscillators/WhiteNoiseOscillator.h"

#include <algorithm>

WhiteNoiseOscillator::WhiteNoiseOscillator() = default; // juce::Random seeds itself randomly

WhiteNoiseOscillator::WhiteNoiseOscillator (juce::int64 seed)
    : generator (seed)
{
}

float WhiteNoiseOscillator::getNextSample()
{
    // nextInt yields bits 16 to 47 of the generator's state.
    const auto r = (juce::uint32) generator.nextInt();
    const float x = std::min ((float) r / 4294967296.0f, 0.9999999f);
    return 2.0f * x - 1.0f;
}
