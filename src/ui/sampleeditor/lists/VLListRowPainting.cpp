/*
 * Paints table rows and cells in fixed blues when selected and in the look and feel's list colours
 * otherwise.
 */
#include "ui/sampleeditor/lists/VLListRowPainting.h"

#include "ui/shell/fonts/VLFontLibrary.h"

void VLListRowPainting::paintRowBackground (juce::Graphics& g, const juce::LookAndFeel& lf, int row, bool selected)
{
    // Even unselected rows are left unpainted, so the table's own background shows.
    if (selected)
        g.fillAll (juce::Colours::lightblue);
    else if (row % 2 != 0)
        g.fillAll (lf.findColour (juce::ListBox::backgroundColourId).interpolatedWith (lf.findColour (juce::ListBox::textColourId), 0.03f));
}

void VLListRowPainting::paintTextCell (juce::Graphics& g, const juce::LookAndFeel& lf, const juce::String& text, int width, int height, bool selected)
{
    g.setColour (selected ? juce::Colours::darkblue : lf.findColour (juce::ListBox::textColourId));
    // A 20 pixel row gets a 14 pixel font.
    g.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight ((float) height * 0.7f));
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    // Drawn after the text, to stay on top of it.
    g.setColour (lf.findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}
