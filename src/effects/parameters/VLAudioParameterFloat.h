#pragma once

#include <juce_audio_processors/juce_audio_processors.h>


/** A float host parameter whose displayed name can be replaced after hosts
    have seen the parameter list, so generic parameters can take the names of
    a preset's controls.
*/
class VLAudioParameterFloat : public juce::AudioParameterFloat
{
public:
    VLAudioParameterFloat (const juce::ParameterID& parameterID,
                           const juce::String& parameterName,
                           juce::NormalisableRange<float> normalisableRange,
                           float defaultValue,
                           const juce::AudioParameterFloatAttributes& attributes = {});

    ~VLAudioParameterFloat() override;

    juce::String getName (int maximumStringLength) const override;

    /** Replaces the displayed name when it differs; the caller tells the host. */
    void setLabel (const juce::String& newName);

private:
    // Hosts ask for the name from their own threads. A juce::String is a
    // reference-counted handle: readers copy it under the lock (no allocation),
    // so the old text lives on until its last reader lets go.
    juce::String displayName;
    mutable juce::SpinLock displayNameLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAudioParameterFloat)
};
