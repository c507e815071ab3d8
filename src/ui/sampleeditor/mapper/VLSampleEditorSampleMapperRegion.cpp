/*
 * Draws one sample's rectangle and turns mouse presses into a selection followed by a drag. A
 * press on the body or on the border reaches the same listener call; the drag then goes through
 * the constrainer, whose result becomes the new bounds.
 */
#include "ui/sampleeditor/mapper/VLSampleEditorSampleMapperRegion.h"

namespace
{
constexpr float fontHeight = 12.0f;
} // namespace

VLSampleEditorSampleMapperRegion::VLSampleEditorSampleMapperRegion (juce::ComponentBoundsConstrainer* constrainerToUse)
    : constrainer (constrainerToUse), border (this, constrainerToUse)
{
    border.addListener (this);
    addAndMakeVisible (border);
}

VLSampleEditorSampleMapperRegion::~VLSampleEditorSampleMapperRegion()
{
    border.removeListener (this);
}

void VLSampleEditorSampleMapperRegion::paint (juce::Graphics& g)
{
    // The cast picks the 0 to 255 alpha overload: 0x80 is about half opaque.
    g.setColour (juce::Colours::lightgreen.withAlpha ((juce::uint8) (selected ? 0xcc : 0x80)));
    g.fillAll();

    g.setColour (juce::Colours::green);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colours::white);
    const juce::Font font (fontHeight);
    g.setFont (font);

    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);

    // The name's measured width decides the layout: it lies on one line only when narrower than
    // the whole region.
    if (line.getBoundingBox (0, -1, true).getWidth() < (float) getWidth())
    {
        g.drawFittedText (text, 3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6),
                          juce::Justification::topLeft, 1);
    }
    else if (getWidth() > narrowestStackedWidth && text.isNotEmpty())
    {
        // Too wide to lie across: one character under the other, down the rectangle.
        g.drawMultiLineText (text, 5, 12, 6, juce::Justification::centred);
    }
}

void VLSampleEditorSampleMapperRegion::resized()
{
    // The border covers the body too, but its hit test takes only the edges, so presses inside
    // still reach the region.
    border.setBounds (getLocalBounds());
}

void VLSampleEditorSampleMapperRegion::mouseDown (const juce::MouseEvent& e)
{
    // Selecting can place the regions again, so it comes before the dragger notes where the region
    // was grabbed.
    listeners.call ([this] (Listener& l) { l.regionClicked (this); });
    dragger.startDraggingComponent (this, e);
}

void VLSampleEditorSampleMapperRegion::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (this, e, constrainer);
}

void VLSampleEditorSampleMapperRegion::borderMouseDown (VLSampleRegionResizableBorderComponent*)
{
    listeners.call ([this] (Listener& l) { l.regionClicked (this); });
}
