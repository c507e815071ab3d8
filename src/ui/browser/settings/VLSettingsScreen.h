#pragma once

#include "ui/shell/widgets/VLLabel.h"

/** The base of the settings pages: the grey backdrop they share, and the pieces their
    nested flex-box layouts open with. Message thread only. */
class VLSettingsScreen : public juce::Component
{
public:
    /** Fills the page with grey 555555 at alpha 247. */
    void paint (juce::Graphics&) override;

protected:
    VLSettingsScreen() = default;

    /** An empty box laying out its items in the direction. */
    static juce::FlexBox makeBox (juce::FlexBox::Direction direction);

    /** The title's item: 25 high, 5 below the top and the given margin above what follows. */
    static juce::FlexItem titleItem (VLLabel& title, float marginBelow);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSettingsScreen)
};
