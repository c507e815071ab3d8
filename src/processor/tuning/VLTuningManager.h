#pragma once

/** The processor's global tuning. Until scales and tuning masters are supported it is
    plain twelve-tone equal temperament with A4 = 440 Hz. */
class VLTuningManager
{
public:
    VLTuningManager() = default;

    /** The tuned pitch of a MIDI note as a fractional MIDI note number (69 = 440 Hz),
        not a frequency: callers turn it into Hz as 440 * 2^((n - 69) / 12). */
    float getTunedNoteNumber (int midiNote) const noexcept  { return static_cast<float> (midiNote); }
};
