/*
 * Reads a wavetable of 16-bit frames with linear interpolation within a frame and, optionally,
 * between neighbouring frames. setFrequency picks one of the table's progressively shorter levels
 * for the pitch and derives the step per sample. Phase, step and frame length are all in samples
 * of the chosen level, so they must change together. position, which modulation can move, selects
 * the place among the frames.
 */
#include "engine/oscillators/UserWavetableOscillator.h"

#include "signal/modulation/VLModulationData.h"
#include "signal/oscillators/VLOscillatorPhase.h"

#include <algorithm>
#include <cmath>

UserWavetableOscillator::UserWavetableOscillator (std::shared_ptr<const VLWavetable> t)
    : table (std::move (t))
{
    if (table != nullptr && table->isLoaded())
    {
        // A raw pointer into the table, kept valid by the shared pointer held beside it. If it
        // stays null, rendering gives silence.
        samples = table->levels[0].samples.get();
        frameSize = table->frameSize;
        frameCount = table->frameCount;
        frameLength = table->levels[0].frameLength;
        highestLevel = table->getHighestUsableLevel();
    }
}

void UserWavetableOscillator::setFrequency (float frequencyHz, float sampleRate)
{
    if (! (frequencyHz > 0.0f && sampleRate > 0.0f) || ! std::isfinite (frequencyHz) || ! std::isfinite (sampleRate)
        || samples == nullptr)
        return;

    // The first level at which at most one table sample passes per output sample;
    // levels too short to hold a sample (tiny frame sizes) are never chosen.
    float d = (float) frameSize * frequencyHz / sampleRate;
    int level = 0;

    while (d > 1.0f && level < highestLevel)
    {
        ++level;
        d /= 2.0f;
    }

    if (level != currentLevel)
    {
        const auto& newLevel = table->levels[(size_t) level];
        const int newLength = newLevel.frameLength;
        // Keeps the same place in the cycle: going from 2048 to 1024 samples, phase 1000 becomes
        // 500. The clamp keeps the read index inside the new frame.
        phase = std::clamp ((float) newLength / (float) frameLength * phase, 0.0f, (float) (newLength - 1));
        samples = newLevel.samples.get();
        frameLength = newLength;
        currentLevel = level;
    }

    // Uses the new level's length, so it has to come after the switch.
    increment = (float) frameLength * frequencyHz / sampleRate;
}

void UserWavetableOscillator::reset()
{
    phase = 0.0f;
}

void UserWavetableOscillator::setPosition (float newPosition) noexcept
{
    position = std::isfinite (newPosition) ? std::clamp (newPosition, 0.0f, 1.0f) : 0.0f;
}

// Takes samples of the current level's frame, not a 0..1 fraction.
void UserWavetableOscillator::setPhase (float newPhase) noexcept
{
    if (frameLength > 0)
        phase = VLOscillatorPhase::wrap (newPhase, (float) frameLength);
}

// Frames lie back to back, so the frame number times the length finds the start. The result is
// scaled so that 32767 reads as 1.
float UserWavetableOscillator::readFrame (int frame, int e, int e1, float u) const noexcept
{
    const int16_t* s = samples + (size_t) frame * (size_t) frameLength;
    return ((float) s[e] + ((float) s[e1] - (float) s[e]) * u) * (1.0f / 32767.0f);
}

float UserWavetableOscillator::getNextSample()
{
    if (samples == nullptr)
        return 0.0f;

    const int b = frameLength;
    const int e = (int) phase;
    // The last sample interpolates toward the first, which closes the cycle.
    const int e1 = (e + 1) % b;
    const float u = phase - (float) e;
    // With 5 frames, position 0.6 gives 2.4: frame 2 blended 40% toward frame 3, or just frame 2
    // without frame interpolation.
    const float d = (float) (frameCount - 1) * position;
    float y;

    if (frameInterpolation)
    {
        const int l = (int) d;
        const int l1 = std::min (l + 1, frameCount - 1);
        const float a = readFrame (l, e, e1, u);
        y = (l1 == l) ? a : a + (readFrame (l1, e, e1, u) - a) * (d - (float) l);
    }
    else
    {
        const int frame = std::clamp ((int) std::nearbyint (d), 0, frameCount - 1);
        y = readFrame (frame, e, e1, u);
    }

    phase = VLOscillatorPhase::wrap (phase + increment, (float) b);
    return y;
}

// The step is constant, so a skip is a single multiplication instead of a loop.
void UserWavetableOscillator::advance (int numSamples)
{
    if (frameLength > 0)
        phase = VLOscillatorPhase::wrap (phase + (float) numSamples * increment, (float) frameLength);
}

bool UserWavetableOscillator::hasActiveModulation (const VLModulationData& data, int level, int groupIndex,
                                                   int targetIndex, const int* tags, int tagCount) const
{
    return data.hasTarget (generalBindingType, level, positionParameter, groupIndex, targetIndex, tags, tagCount);
}

void UserWavetableOscillator::applyModulation (const VLModulationSlice* slice, int level, int groupIndex,
                                               int targetIndex, const int* tags, int tagCount)
{
    if (slice == nullptr)
        return;

    // Starts from the present position; setPosition then clamps the result, and a non-finite one
    // becomes 0.
    setPosition ((float) slice->applyTo (position, generalBindingType, level, positionParameter,
                                         groupIndex, targetIndex, tags, tagCount));
}
