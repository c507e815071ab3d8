#pragma once

#include "engine/GayageumPluckString.h"

/** The plucked-string oscillator: one string, excited at note-on. Only the frequency changes
    during a note; damping and the excitation mix apply when the note starts.
*/
class GayageumPluckOscillator
{
public:
    GayageumPluckOscillator();

    void setFrequency (float frequency, float newSampleRate);
    void reset();
    float getNextSample();
    int getNumChannels() const { return 1; }
    void advance (int numSamples);
    void noteOn (float velocity);
    void noteOff() {}

    void setDamping (float damping) noexcept { string.setDamping (damping); }
    void setNoiseMix (float mix) noexcept { string.setNoiseMix (mix); }

    GayageumPluckString& getString() noexcept { return string; }

private:
    GayageumPluckString string;
    double sampleRate = 44100.0;
};
