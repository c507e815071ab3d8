#pragma once

#include <juce_dsp/juce_dsp.h>

/*  Shared tables built once at load time and read-only afterwards, so any
    thread, the audio thread included, may read them without locking. Read them
    through processSample (or operator()), which holds the input to the table's
    range and interpolates linearly. */

/** tanh over -20..20, 1024 points. */
extern const juce::dsp::LookupTableTransform<float> tanhTable;

/** atanh over 0.001..0.999, 1024 points. */
extern const juce::dsp::LookupTableTransform<float> atanhTable;
