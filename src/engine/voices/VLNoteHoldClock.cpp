/*
 * Turns a running count of rendered samples into held times: a note-on stores the count, and a
 * later read divides the difference by the sample rate in force at that read.
 */
#include "engine/voices/VLNoteHoldClock.h"

#include <cmath>

void VLNoteHoldClock::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
}

void VLNoteHoldClock::advance (int numSamples) noexcept
{
    if (numSamples > 0)
        position += numSamples;
}

void VLNoteHoldClock::noteOn (int note) noexcept
{
    if (note >= 0 && note < (int) pressedAt.size())
        pressedAt[(size_t) note] = position;
}

float VLNoteHoldClock::getHeldSeconds (int note) const noexcept
{
    if (note < 0 || note >= (int) pressedAt.size() || pressedAt[(size_t) note] == neverPressed)
        return 0.0f;

    // At 44100 Hz, a note pressed at 1000 and read at 45100 gives 1 second.
    return (float) ((double) (position - pressedAt[(size_t) note]) / sampleRate);
}
