#pragma once

#include "processor/curves/VLMPECurveSettings.h"
#include "processor/curves/VLVelocityPreprocessor.h"

#include <juce_core/juce_core.h>

/** Where the eleven curve values live outside the running processor: the
    plug-in-wide settings (the user's defaults) and the plug-in state (one
    instance's values, the same names with a leading underscore).

    Every value read is clamped to its range, so neither a hand-edited settings
    file nor a foreign state can put the curves outside what they handle. */
namespace VLCurveSettingsStorage
{
/** Reads the five velocity values, with the factory values where a key is missing. */
void loadVelocitySettings (VLVelocityPreprocessor& target, const juce::PropertySet& settings);

/** Reads the six MPE values, with the factory values where a key is missing. */
void loadMpeSettings (VLMPECurveSettings& target, const juce::PropertySet& settings);

/** Writes the output range and random as integers, drive and compression as doubles. */
void saveVelocitySettings (const VLVelocityPreprocessor& source, juce::PropertySet& settings);

/** Writes the six MPE values as doubles. */
void saveMpeSettings (const VLMPECurveSettings& source, juce::PropertySet& settings);

/** Replaces each value whose state attribute is present; the others stay. */
void loadFromState (VLVelocityPreprocessor& velocity, VLMPECurveSettings& mpe, const juce::XmlElement& state);

/** Writes all eleven state attributes. */
void writeToState (const VLVelocityPreprocessor& velocity, const VLMPECurveSettings& mpe, juce::XmlElement& state);
} // namespace VLCurveSettingsStorage
