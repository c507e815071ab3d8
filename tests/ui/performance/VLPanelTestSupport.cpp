/*
 * Gives panel tests a screen to host a performance view, stub elements and generated pictures.
 * TestScreen records what the view asks of it and lays the view out between fixed margins. After a
 * preset is loaded through the processor's file manager, refreshForPreset rebuilds the view and
 * its background, and adoptStubElements can then fill the places of a tab that have no element
 * yet. makeGallery copies a preset fixture and adds pictures drawn by the image helpers.
 */
#include "VLPanelTestSupport.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vltest::panel
{
TestScreen::TestScreen (VLAudioProcessor& processorToUse)
    : processor (processorToUse),
      view (processorToUse, *this)
{
    addAndMakeVisible (view);
}

TestScreen::~TestScreen() = default;

// Each offset is recorded, also one that changes nothing; a repaint is counted only when the
// background reports a change, so tests can compare the two.
void TestScreen::setBackgroundScrollOffset (juce::Point<int> offset)
{
    calls.scrollOffsets.push_back (offset);

    if (background.setScrollOffset (offset))
    {
        ++calls.repaints;
        repaint();
    }
}

void TestScreen::showMidiLearnMenu (int target, const juce::ValueTree& node)
{
    calls.midiLearnMenus.emplace_back (target, node);
}

// The old elements go before the new ones are built. The background is loaded for the screen's
// present height, so give the screen its size before calling this.
void TestScreen::refreshForPreset()
{
    view.clear();
    view.rebuild();
    background.loadImage (processor.instrument.uiTree, processor.fileManager, getHeight());
    repaint();
}

void TestScreen::paint (juce::Graphics& g)
{
    background.paint (g, getLocalBounds(), processor.instrument.uiTree, view);
}

// At 812 by 375 the view gets 215 rows from y 50. At natural size it takes the design width about
// the same centre: a 400 wide design lies at x 206, a 1000 wide one at x -94, past both edges.
void TestScreen::resized()
{
    auto rows = getLocalBounds();
    rows.removeFromTop (50);
    rows.removeFromBottom (110);

    if (view.isNaturalSize())
        rows = rows.withSizeKeepingCentre (view.getDesignWidth(), rows.getHeight());

    view.setBounds (rows);
}

StubElement::StubElement (const bool* flag, juce::ValueTree elementNode)
    : VLUIElement (flag)
{
    setState (std::move (elementNode));
}

void StubElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawRect (getLocalBounds());
}

juce::ValueTree elementNode (const juce::Identifier& type, const NodeProperties& properties)
{
    juce::ValueTree node (type);

    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);

    return node;
}

// ValueTrees compare by the node they refer to, not by content, so two children with equal
// properties are still told apart. The tab keeps ownership of the result, which is null if no
// element has that node.
VLUIElement* elementFor (const VLPerformanceViewTab& tab, const juce::ValueTree& node)
{
    for (const auto& element : tab.getElements())
        if (element->getState() == node)
            return element.get();

    return nullptr;
}

// Gives a stub to each child of the tab's node that is of an element kind but has no element.
// Stubs carry their node as state, so a second call finds them built and adds no duplicates.
void adoptStubElements (VLPerformanceViewTab& tab)
{
    const auto isBuilt = [&tab] (const juce::ValueTree& child)
    {
        return std::any_of (tab.getElements().begin(), tab.getElements().end(),
                            [&child] (const auto& element) { return element->getState() == child; });
    };

    for (const auto& child : tab.getTabNode())
        if (VLPerformanceViewTab::getElementKind (child.getType()) != VLPerformanceViewTab::ElementKind::none && ! isBuilt (child))
            tab.adoptElement (std::make_shared<StubElement> (tab.getShowBoundingBoxesFlag(), child));

    // Stand-ins lie where their elements will: in child order, later children above.
    for (const auto& child : tab.getTabNode())
        if (auto* element = elementFor (tab, child))
            element->toFront (false);

    tab.resized();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file appends, which would leave the old picture at the
    // front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Steps along one axis only: 32 frames of 48 by 48 stacked vertically make 48 by 1536. The first
// frame shows the lowest value and the last the highest; frames must be at least 1.
juce::Image makeSkinStrip (int frames, juce::Point<int> frameSize, bool horizontal)
{
    const auto step = horizontal ? juce::Point<int> (frameSize.x, 0) : juce::Point<int> (0, frameSize.y);
    juce::Image strip (juce::Image::ARGB, frameSize.x + step.x * (frames - 1), frameSize.y + step.y * (frames - 1), true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < frames; ++frame)
    {
        const auto area = juce::Rectangle<int> (frameSize.x, frameSize.y).withPosition (step * frame).toFloat().reduced (2.0f);
        // Runs from 0 to 1; jmax keeps a single frame from dividing by zero.
        const auto proportion = (float) frame / (float) juce::jmax (1, frames - 1);
        g.setColour (juce::Colour (0xff202830));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (juce::Colour (0xffe0a040));

        if (horizontal)
        {
            g.fillRect (area.reduced (3.0f).withWidth ((area.getWidth() - 6.0f) * proportion));
        }
        else
        {
            juce::Path pie;
            // Angles run clockwise from the top, so the pie starts at -135 degrees, is empty in
            // the first frame and reaches +135 degrees in the last.
            const auto angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * proportion);
            pie.addPieSegment (area.reduced (4.0f), -juce::MathConstants<float>::pi * 0.75f, angle, 0.6f);
            g.fillPath (pie);
        }
    }

    return strip;
}

juce::Image makeGradientImage (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Alpha falls from 255 at the left to 56 at the right of an 812 wide image, so no
            // pixel is fully transparent.
            const auto alpha = (juce::uint8) (255 - (x * 200) / juce::jmax (1, width));
            const auto colour = juce::Colour::fromRGBA ((juce::uint8) ((x * 255) / juce::jmax (1, width)),
                                                        (juce::uint8) ((y * 255) / juce::jmax (1, height)),
                                                        (juce::uint8) ((x * 7 + y * 13) & 0xff), alpha);
            pixels.setPixelColour (x, y, colour);
        }

    return image;
}

namespace
{
/** The faces of the gallery's image buttons, its badge and its frame strip. */
void writeButtonAndPictureImages (const juce::File& images)
{
    const auto face = [&images] (const char* name, juce::Colour fill, juce::Colour ring)
    {
        juce::Image image (juce::Image::ARGB, 26, 26, true);
        juce::Graphics g (image);
        g.setColour (fill);
        g.fillEllipse (2.0f, 2.0f, 22.0f, 22.0f);
        g.setColour (ring);
        g.drawEllipse (2.0f, 2.0f, 22.0f, 22.0f, 2.0f);
        EXPECT_TRUE (writePng (image, images.getChildFile (name)));
    };

    face ("button-off.png", juce::Colour (0xff404850), juce::Colours::white);
    face ("button-hover.png", juce::Colour (0xff687888), juce::Colours::white);
    face ("button-pressed.png", juce::Colour (0xff202428), juce::Colour (0xffa0a0a0));
    face ("button-on.png", juce::Colour (0xff30c060), juce::Colours::white);

    juce::Image badge (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (badge);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffc040), 0.0f, 0.0f, juce::Colour (0xffc05020), 40.0f, 20.0f, false));
        g.fillRect (badge.getBounds());
        g.setColour (juce::Colours::white);
        g.drawRect (badge.getBounds(), 2);
    }
    EXPECT_TRUE (writePng (badge, images.getChildFile ("badge.png")));

    // Four 16 x 16 frames side by side, frame i lighting i + 1 bars of a meter.
    juce::Image strip (juce::Image::ARGB, 64, 16, true);
    {
        juce::Graphics g (strip);

        // Bar n is 3 + 3n high and ends at y 15. In frame 2, bars 0 to 2 are lit and the dark bar
        // 3 starts at x 45.
        for (int frame = 0; frame < 4; ++frame)
            for (int bar = 0; bar < 4; ++bar)
            {
                g.setColour (bar <= frame ? juce::Colour (0xff40e0ff) : juce::Colour (0xff304050));
                g.fillRect (frame * 16 + 1 + bar * 4, 12 - bar * 3, 3, 3 + bar * 3);
            }
    }
    EXPECT_TRUE (writePng (strip, images.getChildFile ("strip.png")));
}
} // namespace

// The checks are EXPECTs because ASSERT cannot be used in a function that returns a value. The
// fixture is copied first, since the pictures go into the copy and the source folder stays
// unchanged.
juce::File makeGallery (const juce::File& folder, int backgroundHeight)
{
    const auto source = juce::File (VL_TEST_DATA_DIR).getChildFile ("fixtures/gallery");
    EXPECT_TRUE (source.copyDirectoryTo (folder));

    const auto images = folder.getChildFile ("Images");
    EXPECT_TRUE (writePng (makeGradientImage (juce::Image::ARGB, 812, backgroundHeight), images.getChildFile ("background.png")));

    juce::Image panel (juce::Image::ARGB, 81, 24, true);
    panel.clear (panel.getBounds(), juce::Colour (0x30ffffff));
    EXPECT_TRUE (writePng (panel, images.getChildFile ("panel.png")));
    EXPECT_TRUE (writePng (makeGradientImage (juce::Image::ARGB, 16, 64), images.getChildFile ("frames.png")));
    writeButtonAndPictureImages (images);
    EXPECT_TRUE (writePng (makeSkinStrip (32, { 48, 48 }, false), images.getChildFile ("knob-strip.png")));
    EXPECT_TRUE (writePng (makeSkinStrip (24, { 120, 32 }, true), images.getChildFile ("fader-strip.png")));

    return folder.getChildFile ("Gallery.vlpreset");
}

// True means that the load call succeeded; samples may still be loading then, so wait for the file
// manager to settle before relying on them.
bool loadPreset (VLAudioProcessor& processor, const juce::File& preset)
{
    const juce::URL url (preset);
    return processor.fileManager.loadPresetFromUrl (url, url, {}, false, 3).succeeded;
}
} // namespace vltest::panel
