/*
 * Fills two lookup tables from the standard functions during static initialisation.
 */
#include "foundation/tables/VLLookupTables.h"

#include <cmath>

const juce::dsp::LookupTableTransform<float> tanhTable { [] (float x) { return std::tanh (x); }, -20.0f, 20.0f, 1024 };

// atanh is infinite at 1.
const juce::dsp::LookupTableTransform<float> atanhTable { [] (float x) { return std::atanh (x); }, 0.001f, 0.999f, 1024 };
