#pragma once

#include "signal/realtime/VLSharedSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>


/** A float host parameter whose displayed name and value range can be replaced
    after hosts have seen the parameter list, so generic parameters can take the
    names and ranges of a preset's controls.

    Hosts set, read and convert values on their own threads (automation on the
    audio thread), so the range is never plain data that a new preset rewrites
    under them: each range is an immutable object, published whole, and every
    conversion works on the one range it took. The value is held in the control's
    own units, as juce::AudioParameterFloat holds it.
*/
class VLAudioParameterFloat : public juce::AudioProcessorParameterWithID
{
public:
    VLAudioParameterFloat (const juce::ParameterID& parameterID,
                           const juce::String& parameterName,
                           juce::NormalisableRange<float> normalisableRange,
                           float defaultValue,
                           const juce::AudioParameterFloatAttributes& attributes = {});

    ~VLAudioParameterFloat() override;

    /** The value in the control's units. Any thread. */
    float get() const noexcept                      { return value.load(); }

    /** A copy of the current range. Not on the audio thread. */
    juce::NormalisableRange<float> getControlRange() const;

    /** Makes a linear range current when it differs from the current one. Not on the
        audio thread; the caller tells the host. */
    void setControlRange (float start, float end, float interval);

    /** A value in the control's units, snapped to the range, as hosts see it. Any thread. */
    float convertTo0to1 (float controlValue) const noexcept;

    /** A host's value in the control's units, snapped to the range. Any thread. */
    float convertFrom0to1 (float normalisedValue) const noexcept;

    juce::String getName (int maximumStringLength) const override;

    /** Replaces the displayed name when it differs; the caller tells the host. */
    void setLabel (const juce::String& newName);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    using Range = juce::NormalisableRange<float>;

    static float toNormalised (const Range& range, float controlValue) noexcept;
    static float fromNormalised (const Range& range, float normalisedValue) noexcept;

    VLSharedSlot<Range> range;
    std::atomic<float> value;
    const float defaultValue;
    std::function<juce::String (float, int)> stringFromValue;
    std::function<float (const juce::String&)> valueFromString;

    // Hosts ask for the name from their own threads. A juce::String is a
    // reference-counted handle: readers copy it under the lock (no allocation),
    // so the old text lives on until its last reader lets go.
    juce::String displayName;
    mutable juce::SpinLock displayNameLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAudioParameterFloat)
};
