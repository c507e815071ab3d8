#pragma once

#include "engine/oscillators/GayageumPluckString.h"
#include "signal/oscillators/VLOscillator.h"

/** The plucked-string oscillator: one string, excited at note-on. Only the frequency changes
    during a note; damping and the excitation mix apply when the note starts.
*/
class GayageumPluckOscillator : public VLOscillator
{
public:
    GayageumPluckOscillator();

    void setFrequency (float frequency, float newSampleRate) override;
    void reset() override;
    float getNextSample() override;
    void advance (int numSamples) override;
    void noteOn (float velocity) override;

    void setDamping (float damping) noexcept { string.setDamping (damping); }
    void setNoiseMix (float mix) noexcept { string.setNoiseMix (mix); }

    GayageumPluckString& getString() noexcept { return string; }

private:
    GayageumPluckString string;
    double sampleRate = 44100.0;
};
