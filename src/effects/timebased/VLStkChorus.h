#pragma once

#include "effects/timebased/VLStkGuard.h"

#include <stk/Chorus.h>

/** An STK chorus that keeps the sample rate it was built for.

    STK tunes its modulation sines from the process-wide rate, both when a
    frequency is set and whenever another thread changes that rate. This
    chorus ignores later rate changes and sets its modulation frequency from
    its own rate, so choruses of different chains (and rates) never retune
    each other, and the audio thread never reads STK's shared rate. */
class VLStkChorus : public stk::Chorus
{
public:
    /** Built under STK's lock with a base delay in samples. */
    static VLStkGuard::Ptr<VLStkChorus> create (double sampleRate, double baseDelaySamples);

    /** The modulation frequency in Hz, the second sine 1.1111 times faster, as
        stk::Chorus::setModFrequency does at this chorus's own rate. Allocates nothing. */
    void setModulationFrequency (double hz) noexcept;

    double getSampleRate() const noexcept { return ownSampleRate; }

private:
    VLStkChorus (double sampleRate, double baseDelaySamples);

    const double ownSampleRate;
};
