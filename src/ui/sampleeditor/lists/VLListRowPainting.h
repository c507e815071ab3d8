#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the rows of the preset editor's tables and of the sequence manager's:
    light blue when selected, a faint stripe on odd rows, dark blue text on selected rows
    and a thin column rule at each cell's right edge. */
namespace VLListRowPainting
{
void paintRowBackground (juce::Graphics&, const juce::LookAndFeel&, int row, bool selected);

/** The cell's text in its height's font, left in the cell and cut short with an ellipsis,
    then the column rule. */
void paintTextCell (juce::Graphics&, const juce::LookAndFeel&, const juce::String& text, int width, int height, bool selected);
} // namespace VLListRowPainting
