/*
 * Computes the sine table and the saw, square and triangle banks once, halving the table length at
 * each level, for oscillators to share read-only.
 */
#include "signal/oscillators/VLWaveformTables.h"

#include <cmath>

namespace
{
template <typename Shape>
juce::AudioBuffer<float> makeTable (int length, Shape shape)
{
    juce::AudioBuffer<float> table (1, length + 1);
    auto* samples = table.getWritePointer (0);
    double phase = 0.0; // accumulated, as the shapes were always drawn
    const double step = juce::MathConstants<double>::twoPi / length;

    for (int i = 0; i < length; ++i)
    {
        samples[i] = (float) shape (phase);
        phase += step;
    }

    // Lets interpolation from the last point run into the start of the cycle without a wrap test.
    samples[length] = samples[0];
    return table;
}
} // namespace

VLWaveformTables::VLWaveformTables()
{
    constexpr double pi = juce::MathConstants<double>::pi;

    sineTable = juce::AudioBuffer<float> (1, waveTableSize + 1);
    for (int i = 0; i < waveTableSize; ++i)
        sineTable.setSample (0, i, (float) std::sin (2.0 * pi * i / waveTableSize));
    sineTable.setSample (0, waveTableSize, sineTable.getSample (0, 0));

    for (int k = 0; k < SteppedWavetableOscillator::numLevels; ++k)
    {
        const int length = waveTableSize >> k;
        // Falls from pi / 2 towards -pi / 2, so the saw peaks near 1.57 where the other shapes
        // stay within 1.
        sawBank[(size_t) k] = makeTable (length, [pi] (double phi) { return pi / 2.0 - phi / 2.0; });
        squareBank[(size_t) k] = makeTable (length, [pi] (double phi) { return phi < pi ? 1.0 : -1.0; });
        // Rises from -1 at phase 0 to 1 at pi, then falls back, crossing 0 at 1.5 pi.
        triangleBank[(size_t) k] = makeTable (length, [pi] (double phi)
                                              { return phi < pi ? 2.0 * phi / pi - 1.0 : 3.0 - 2.0 * phi / pi; });
    }
}

const VLWaveformTables& VLWaveformTables::getInstance()
{
    // Built on the first call; C++ makes concurrent first callers wait until it is complete.
    static const VLWaveformTables tables;
    return tables;
}
