#pragma once

#include "signal/oscillators/VLOscillator.h"

#include <juce_core/juce_core.h>

/** Uniform white noise in [-1, 1) from its own generator. */
class WhiteNoiseOscillator : public VLOscillator
{
public:
    /** Seeded from the system's random sources. */
    WhiteNoiseOscillator();

    explicit WhiteNoiseOscillator (juce::int64 seed);

    float getNextSample() override;

private:
    juce::Random generator;
};
