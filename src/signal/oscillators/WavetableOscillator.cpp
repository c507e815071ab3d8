/*
 * Reads one borrowed table at a phase counted in table samples, which the increment from
 * setFrequency moves forward, or backward for a negative frequency, and which wrap keeps inside
 * the table.
 */
#include "signal/oscillators/WavetableOscillator.h"

#include "signal/oscillators/VLOscillatorPhase.h"

WavetableOscillator::WavetableOscillator (const juce::AudioBuffer<float>& t)
    : table (t.getReadPointer (0)),
      tableLength (juce::jmax (1, t.getNumSamples() - 1))
{
}

void WavetableOscillator::setFrequency (float frequencyHz, float sampleRate)
{
    // An unusable rate or frequency holds the output still rather than producing NaN.
    increment = VLOscillatorPhase::isUsable (frequencyHz, sampleRate)
                    ? (float) tableLength / sampleRate * frequencyHz
                    : 0.0f;
}

void WavetableOscillator::reset()
{
    phase = 0.0f;
}

float WavetableOscillator::getNextSample()
{
    const int i = (int) phase;
    // At the last point of the cycle i + 1 is the guard sample, so no wrap is needed between the
    // two reads.
    const float y = table[i] + (table[i + 1] - table[i]) * (phase - (float) i);
    phase = VLOscillatorPhase::wrap (phase + increment, (float) tableLength);
    return y;
}

void WavetableOscillator::advance (int numSamples)
{
    // Moves the phase as numSamples calls to getNextSample would, apart from rounding, without
    // reading the table.
    phase = VLOscillatorPhase::wrap (phase + (float) numSamples * increment, (float) tableLength);
}
