#include "engine/oscillators/GayageumPluckOscillator.h"

GayageumPluckOscillator::GayageumPluckOscillator()
{
    string.setSampleRate (sampleRate);
    string.setDamping (0.5f);
    string.setNoiseMix (0.5f);
}

void GayageumPluckOscillator::setFrequency (float frequency, float newSampleRate)
{
    // A rate of 0 or below (or NaN) would turn every delay into nonsense; keep the last good one.
    if (newSampleRate > 0.0f)
    {
        sampleRate = newSampleRate;
        string.setSampleRate (sampleRate);
    }

    string.setFrequency (frequency);
}

void GayageumPluckOscillator::reset()
{
    string.reset();
}

float GayageumPluckOscillator::getNextSample()
{
    return string.process (0.0f);
}

void GayageumPluckOscillator::advance (int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        string.process (0.0f);
}

void GayageumPluckOscillator::noteOn (float velocity)
{
    string.excite (velocity);
}
