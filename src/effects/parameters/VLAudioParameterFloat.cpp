#include "effects/parameters/VLAudioParameterFloat.h"

VLAudioParameterFloat::VLAudioParameterFloat (const juce::ParameterID& parameterID,
                                              const juce::String& parameterName,
                                              juce::NormalisableRange<float> normalisableRange,
                                              float defaultValue,
                                              const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, std::move (normalisableRange), defaultValue, attributes),
      displayName (parameterName)
{
}

VLAudioParameterFloat::~VLAudioParameterFloat() = default;

juce::String VLAudioParameterFloat::getName (int maximumStringLength) const
{
    juce::String current;

    {
        const juce::SpinLock::ScopedLockType sl (displayNameLock);
        current = displayName;
    }

    return current.substring (0, maximumStringLength);
}

void VLAudioParameterFloat::setLabel (const juce::String& newName)
{
    juce::String previous (newName);

    {
        const juce::SpinLock::ScopedLockType sl (displayNameLock);

        if (displayName == newName)
            return;

        // Swap, so the old text is released outside the lock.
        std::swap (displayName, previous);
    }
}
