/*
 * Converts between a control's own units, in which the value is stored, and the 0..1 that hosts
 * use. Each conversion takes the current range once and both snaps and scales with it, so a
 * replacement midway cannot mix two ranges. Replacing the range leaves the stored value as it is;
 * the next getValue() computes its normalised form from the new range.
 */
#include "effects/parameters/VLAudioParameterFloat.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace
{
/** Decimal places that show every step of the interval; seven for a continuous range. */
int decimalPlacesFor (float interval)
{
    if (interval == 0.0f)
        return 7;

    if (interval == std::floor (interval))
        return 0;

    int places = 7;

    // Strips trailing zeros from the interval counted in steps of 1e-7. For 0.25 that is 2500000,
    // which loses five zeros and leaves two places.
    for (auto steps = std::abs (juce::roundToInt (interval * 1.0e7f)); steps % 10 == 0 && places > 0; steps /= 10)
        --places;

    return places;
}
} // namespace

VLAudioParameterFloat::VLAudioParameterFloat (const juce::ParameterID& parameterID,
                                              const juce::String& parameterName,
                                              juce::NormalisableRange<float> normalisableRange,
                                              float defaultValueToUse,
                                              const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioProcessorParameterWithID (parameterID, parameterName, attributes.getAudioProcessorParameterWithIDAttributes()),
      value (defaultValueToUse),
      defaultValue (defaultValueToUse),
      stringFromValue (attributes.getStringFromValueFunction()),
      valueFromString (attributes.getValueFromStringFunction()),
      displayName (parameterName)
{
    // Texts keep the precision of the range the parameter was made with, whatever
    // ranges presets give it later.
    if (stringFromValue == nullptr)
        stringFromValue = [places = decimalPlacesFor (normalisableRange.interval)] (float v, int length)
        {
            // A length of zero or less means no limit.
            const juce::String text (v, places);
            return length > 0 ? text.substring (0, length) : text;
        };

    if (valueFromString == nullptr)
        valueFromString = [] (const juce::String& text) { return (float) parseNumber (text); };

    // Moved from only here, after the text function above has read the interval.
    range.replace (std::make_shared<const Range> (std::move (normalisableRange)));
}

VLAudioParameterFloat::~VLAudioParameterFloat() = default;

//==============================================================================
juce::NormalisableRange<float> VLAudioParameterFloat::getControlRange() const
{
    return *range.get();
}

void VLAudioParameterFloat::setControlRange (float start, float end, float interval)
{
    const auto current = range.get();

    // A skewed range counts as different even when its three numbers match, because the
    // replacement is linear.
    if (current->start == start && current->end == end && current->interval == interval
         && current->skew == 1.0f && ! current->symmetricSkew)
        return;

    range.replace (std::make_shared<const Range> (start, end, interval));
}

float VLAudioParameterFloat::toNormalised (const Range& r, float controlValue) noexcept
{
    // Snapping also clamps to the ends. In a range 0..10 with interval 0.5, 3.3 snaps to 3.5 and
    // gives 0.35, while 12 gives 1.
    return r.convertTo0to1 (r.snapToLegalValue (controlValue));
}

float VLAudioParameterFloat::fromNormalised (const Range& r, float normalisedValue) noexcept
{
    // Snaps after scaling, so in that same range 0.33 becomes 3.3 and then 3.5.
    return r.snapToLegalValue (r.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
}

float VLAudioParameterFloat::convertTo0to1 (float controlValue) const noexcept
{
    return toNormalised (*range.get(), controlValue);
}

float VLAudioParameterFloat::convertFrom0to1 (float normalisedValue) const noexcept
{
    return fromNormalised (*range.get(), normalisedValue);
}

//==============================================================================
float VLAudioParameterFloat::getValue() const                 { return convertTo0to1 (value.load()); }
// What is stored is already snapped, so a host may read back a slightly different number than it
// set, such as 0.35 after 0.33.
void VLAudioParameterFloat::setValue (float newValue)         { value.store (convertFrom0to1 (newValue)); }
float VLAudioParameterFloat::getDefaultValue() const          { return convertTo0to1 (defaultValue); }

juce::String VLAudioParameterFloat::getText (float normalisedValue, int maximumStringLength) const
{
    // Shows the snapped value, the one that setting this position would store.
    return stringFromValue (convertFrom0to1 (normalisedValue), maximumStringLength);
}

float VLAudioParameterFloat::getValueForText (const juce::String& text) const
{
    // Typed values are snapped and clamped as well, so "12" in a range 0..10 gives 1.
    return convertTo0to1 (valueFromString (text));
}

//==============================================================================
juce::String VLAudioParameterFloat::getName (int maximumStringLength) const
{
    juce::String current;

    {
        const juce::SpinLock::ScopedLockType sl (displayNameLock);
        current = displayName;
    }

    // Cut outside the lock, since building the shorter string can allocate and other threads may
    // be spinning on it.
    return current.substring (0, maximumStringLength);
}

void VLAudioParameterFloat::setLabel (const juce::String& newName)
{
    // Copied before the lock is taken, which leaves only a comparison and a swap of handles inside
    // it.
    juce::String previous (newName);

    {
        const juce::SpinLock::ScopedLockType sl (displayNameLock);

        if (displayName == newName)
            return;

        // Swap, so the old text is released outside the lock.
        std::swap (displayName, previous);
    }
}
