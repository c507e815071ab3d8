#pragma once

/** The processor's tuning as the players and voices need it. The processor's
    tuning manager implements it; the audio thread calls it per note and slice,
    so an implementation never allocates or waits. */
class VLNoteTuning
{
public:
    virtual ~VLNoteTuning() = default;

    /** The tuned pitch of a MIDI note as a fractional MIDI note number (69 = 440 Hz),
        not a frequency: callers turn it into Hz as 440 * 2^((n - 69) / 12). */
    virtual float getTunedNoteNumber (int midiNote) const noexcept = 0;

    /** True while every note's tuned pitch is its own number, so callers need not ask
        note by note; false when unsure. */
    virtual bool isStandardTuning() const noexcept      { return false; }
};
