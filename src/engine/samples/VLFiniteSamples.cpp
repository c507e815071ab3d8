/*
 * Cleans a range of a float buffer in place, channel by channel: a scan that only reads comes
 * first, and just the channels where it finds a bad value are written.
 */
#include "engine/samples/VLFiniteSamples.h"

#include <cmath>

void VLFiniteSamples::replaceNonFinite (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // A range that does not fit is left untouched, not clipped.
    if (numSamples <= 0 || startSample < 0 || startSample + numSamples > buffer.getNumSamples())
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Read first: a buffer's write pointer marks it as not clear.
        const auto* read = buffer.getReadPointer (channel, startSample);
        bool clean = true;

        for (int i = 0; i < numSamples && clean; ++i)
            clean = std::isfinite (read[i]);

        if (clean)
            continue;

        auto* samples = buffer.getWritePointer (channel, startSample);

        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}
