#pragma once

#include "engine/host/VLNoteTuning.h"

/** The processor's global tuning. Until scales and tuning masters are supported it is
    plain twelve-tone equal temperament with A4 = 440 Hz. */
class VLTuningManager : public VLNoteTuning
{
public:
    VLTuningManager() = default;

    float getTunedNoteNumber (int midiNote) const noexcept override  { return static_cast<float> (midiNote); }
};
