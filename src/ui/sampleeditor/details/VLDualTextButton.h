#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that shows a bold caption above a value in regular type, both white and
    centred, over the look and feel's button background. The sample details use it for
    the fields a click changes ("Sample", "Pitch Tracking", "Loop Mode"). */
class VLDualTextButton : public juce::Button
{
public:
    VLDualTextButton();

    void setCaptionText (const juce::String& text);
    void setValueText (const juce::String& text);

    const juce::String& getCaptionText() const noexcept     { return captionText; }
    const juce::String& getValueText() const noexcept       { return valueText; }

    /** Where paintButton fits the caption and the value. */
    juce::Rectangle<int> getCaptionArea() const;
    juce::Rectangle<int> getValueArea() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Font getValueFont() const;
    int getLineHeight() const;

    juce::String captionText, valueText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLDualTextButton)
};
