#pragma once

#include "ui/shell/widgets/VLLabel.h"

/** What the two chooser dialogs share: their title, their rows and their card. */
namespace VLChooserListStyle
{
/** Bold, 25 high, centred, dark grey. */
void styleTitle (VLLabel& title);

/** A row: dark blue when selected, dark grey otherwise, white text filling 0.7 of it. */
void paintRow (juce::Graphics& g, const juce::String& text, int width, int height, bool selected);

/** The white card behind the title and the list. */
void paintCard (juce::Graphics& g, juce::Rectangle<int> bounds);
} // namespace VLChooserListStyle
