#pragma once

#include "ui/shell/widgets/VLNumericInput.h"

/** What the velocity and MPE settings screens share in how they look and how their
    number inputs behave. */
namespace VLSettingsScreenStyle
{
/** Grey 555555 at alpha 247, behind every settings screen. */
constexpr juce::uint32 backgroundArgb = 0xf7555555;

struct InputSpec
{
    const char* caption;
    double minimum, maximum;
    int decimals;
    double resetValue;      // double-click, or Alt-click on the bar
    int captionFontHeight;
};

/** A continuous range (no step), fixed decimals, the reset value on the bar and the input,
    and a caption row and font of the given height that survive every layout. */
void configureInput (VLNumericInput& input, const InputSpec& spec);

/** A title label: the text in white, centred, in a fixed 20-pixel font. */
void configureTitle (VLLabel& title, const juce::String& text);
} // namespace VLSettingsScreenStyle
