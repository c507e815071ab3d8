/*
 * Reads one table of a bank by linear interpolation and switches table as the pitch changes.
 * setFrequency picks the level from the period and derives the increment by which getNextSample
 * and advance move the phase. The phase is counted in samples of the current table, so it has to
 * be rescaled whenever the table length changes.
 */
#include "signal/oscillators/SteppedWavetableOscillator.h"

#include "signal/oscillators/VLOscillatorPhase.h"

#include <cmath>

SteppedWavetableOscillator::SteppedWavetableOscillator (const Bank& b)
    : bank (b),
      tableLength (lengthOf (b, 0))
{
}

int SteppedWavetableOscillator::lengthOf (const Bank& b, int level) noexcept
{
    return juce::jmax (1, b[(size_t) level].getNumSamples() - 1);
}

// With lengths from 1024 down to 4, a period of 300 stops at 512 and returns level 2, the 256
// table. A period below 4 stays at the last level.
int SteppedWavetableOscillator::chooseLevel (const Bank& b, float period) noexcept
{
    // From the smallest table upwards: the first table longer than the period
    // is one too many, so the next smaller one plays.
    for (int level = numLevels - 1; level >= 0; --level)
        if ((float) lengthOf (b, level) > period)
            return juce::jmin (level + 1, numLevels - 1);

    return 0;
}

void SteppedWavetableOscillator::setFrequency (float frequencyHz, float sampleRate)
{
    if (frequencyHz == lastFrequency && sampleRate == lastSampleRate)
        return;

    lastFrequency = frequencyHz;
    lastSampleRate = sampleRate;

    if (! VLOscillatorPhase::isUsable (frequencyHz, sampleRate))
    {
        increment = 0.0f;
        return;
    }

    // A negative frequency runs the same band-limited table backwards.
    const float period = sampleRate / std::abs (frequencyHz);
    const int newLevel = chooseLevel (bank, period);
    const int newLength = lengthOf (bank, newLevel);

    if (newLength != tableLength)
    {
        // Keeps the place in the cycle: phase 300 of 1024 becomes 150 of 512.
        phase = VLOscillatorPhase::wrap (phase * (float) newLength / (float) tableLength, (float) newLength);
        tableLength = newLength;
    }

    currentLevel = newLevel;
    // For 441 Hz at a rate of 44100, the 64-sample table steps by 0.64 and completes a cycle in
    // 100 samples.
    increment = (float) tableLength / sampleRate * frequencyHz;
}

void SteppedWavetableOscillator::reset()
{
    phase = 0.0f;
}

float SteppedWavetableOscillator::getNextSample()
{
    const float* table = bank[(size_t) currentLevel].getReadPointer (0);
    const int i = (int) phase;
    // The phase stays below tableLength, so i + 1 reaches no further than the guard sample.
    const float y = table[i] + (table[i + 1] - table[i]) * (phase - (float) i);
    phase = VLOscillatorPhase::wrap (phase + increment, (float) tableLength);
    return y;
}

void SteppedWavetableOscillator::advance (int numSamples)
{
    phase = VLOscillatorPhase::wrap (phase + (float) numSamples * increment, (float) tableLength);
}
