#pragma once

#include "ui/shell/widgets/VLLabel.h"

/** What the login dialog's panels share in how they look and how their rows are laid out. */
namespace VLAccountPanelLook
{
/** A panel title: bold, 25 high, centred, in the dark text colour of the light dialogs. */
void styleTitle (VLLabel& title, const juce::String& text);

/** A field's caption: regular, fitted to its height, right-aligned next to its editor. */
void styleFieldLabel (VLLabel& label, const juce::String& text);

/** A one-line entry field, text at the left; its placeholder grey, a password shown as "*". */
void styleEditor (juce::TextEditor& editor, const juce::String& placeholder = {}, bool password = false);

/** A row of the panel's column: its items, so high, with a margin below. */
juce::FlexItem makeRow (juce::FlexBox& row, float height, float bottomMargin);

/** Lays the rows out as a column in the panel's bounds less 10 on each side, an empty
    item that takes what is left at its end. */
void layOutColumn (juce::Component& panel, juce::Array<juce::FlexItem> rows);
} // namespace VLAccountPanelLook
