/*
 * Gives a JUCE float parameter a display name that can change after construction. setLabel swaps
 * in a new immutable string, and getName holds its own reference while reading, so a replaced name
 * lives until its last reader is done.
 */
#include "effects/VLAudioParameterFloat.h"

VLAudioParameterFloat::VLAudioParameterFloat (const juce::ParameterID& parameterID,
                                              const juce::String& parameterName,
                                              juce::NormalisableRange<float> normalisableRange,
                                              float defaultValue,
                                              const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, std::move (normalisableRange), defaultValue, attributes),
      displayName (std::make_shared<const juce::String> (parameterName))
{
}

VLAudioParameterFloat::~VLAudioParameterFloat() = default;

juce::String VLAudioParameterFloat::getName (int maximumStringLength) const
{
    const auto current = displayName.load();
    // A limit of 3 turns "Cutoff" into "Cut".
    return current->substring (0, maximumStringLength);
}

void VLAudioParameterFloat::setLabel (const juce::String& newName)
{
    // An equal name allocates nothing.
    if (*displayName.load() == newName)
        return;

    displayName.store (std::make_shared<const juce::String> (newName));
}
