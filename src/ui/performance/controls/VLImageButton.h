#pragma once

#include "ui/shell/widgets/VLDisabledAlpha.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The image face of a panel button: an image button that draws at its own factor while
    disabled (the look and feel asks for it). */
class VLImageButton : public juce::ImageButton,
                      public VLDisabledAlpha
{
public:
    float getDisabledAlphaFactor() const override   { return disabledOpacity; }

    float disabledOpacity = 0.5f;
};
