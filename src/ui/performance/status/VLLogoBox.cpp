#include "ui/performance/status/VLLogoBox.h"

#include "ui/performance/artwork/VLMainViewImages.h"

void VLLogoBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x8c000000));

    // The mark is drawn at 26 x 25, shrunk to fit a smaller box but never enlarged.
    const juce::Rectangle<int> area ((int) ((getWidth() - 26) * 0.5), (int) ((getHeight() - 25) * 0.5), 26, 25);
    g.drawImage (VLMainViewImages::logo(), area.toFloat(), juce::RectanglePlacement::onlyReduceInSize);
}
