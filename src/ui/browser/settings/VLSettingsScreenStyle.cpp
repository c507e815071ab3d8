#include "ui/browser/settings/VLSettingsScreenStyle.h"

namespace VLSettingsScreenStyle
{
void configureInput (VLNumericInput& input, const InputSpec& spec)
{
    input.setCaptionText (spec.caption);
    input.setNormalisableRange ({ spec.minimum, spec.maximum });
    input.slider.setNumDecimalPlacesToDisplay (spec.decimals);
    input.setDoubleClickReturnValue (spec.resetValue);
    input.setFontHeight (spec.captionFontHeight);
    input.setCaptionFontHeight ((float) spec.captionFontHeight);
    // The pages' captions are set large; in a narrow dialog a long one gets smaller, never cut.
    input.caption.setShrinksToFitWidth (true);
}

void configureTitle (VLLabel& title, const juce::String& text)
{
    title.setText (text, juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setFixedFontHeight (20.0f);
    title.setColour (juce::Label::textColourId, juce::Colours::white);
}
} // namespace VLSettingsScreenStyle
