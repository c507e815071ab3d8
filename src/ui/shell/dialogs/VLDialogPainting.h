#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the dialogs share in how they look. */
namespace VLDialogPainting
{
/** The dark grey of the message, question, text-entry and about dialogs (alpha 0xF2). */
const juce::Colour darkBackground { 0xf2555555 };

/** The white of the XML viewer, library location, console, validation and login dialogs (alpha 0xF2). */
const juce::Colour lightBackground { 0xf2ffffff };

/** The title text of the light dialogs: red, green and blue 0.1, alpha 0.9. */
inline juce::Colour titleColour()           { return juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.9f); }

/** Fills the dialog's bounds as a rounded rectangle of corner size 10. */
inline void fillBackground (juce::Graphics& g, const juce::Component& dialog, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (dialog.getLocalBounds().toFloat(), 10.0f);
}

/** Gives an image button the embedded 46 x 36 close mark: full opacity, 0.8 under the mouse,
    0.3 while pressed, no overlay colour; sized to the image. */
void makeCloseButton (juce::ImageButton& button);

/** The same for the embedded 46 x 36 back arrow of the dialogs' inner pages. */
void makeBackButton (juce::ImageButton& button);
} // namespace VLDialogPainting
