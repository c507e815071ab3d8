#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text-only link: grey text, underlined regular font (from the look and feel), no background. */
class VLWebLinkButton : public juce::TextButton
{
public:
    VLWebLinkButton();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLWebLinkButton)
};
