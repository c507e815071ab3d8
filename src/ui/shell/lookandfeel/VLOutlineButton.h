#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button drawn by the look and feel with a one-pixel outline around it. */
class VLOutlineButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        outlineColourId = 0x2000100
    };

    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLOutlineButton)
};
