#pragma once

#include "effects/parameters/VLAudioParameterFloat.h"

#include <memory>
#include <vector>

/** The processor's host parameters, made once, in the order hosts index them:
    "Main Volume", "Main Tuning" and 32 generic parameters "param000".."param031"
    that presets later rename to their own controls.
*/
namespace VLHostParameters
{
constexpr int numGenericParameters = 32;
constexpr int numParameters = 2 + numGenericParameters;

/** "Main Volume" text: the linear gain in decibels, never below -100. */
juce::String gainToDecibelText (float gain, int maximumStringLength);

/** Typed "Main Volume" text: decibels to linear gain; -100 dB or less is silence. */
float decibelTextToGain (const juce::String& text);

std::vector<std::unique_ptr<VLAudioParameterFloat>> create();
} // namespace VLHostParameters
