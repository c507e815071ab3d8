#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The box at the left end of the top bar: the logo mark, centred, on the panel fill. */
class VLLogoBox : public juce::Component
{
public:
    VLLogoBox() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLogoBox)
};
