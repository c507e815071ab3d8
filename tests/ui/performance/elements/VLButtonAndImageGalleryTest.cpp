/*
 * Loads one generated preset into a processor, shows its panel on a test screen and checks the
 * buttons, images and frame strips that the tab built from it. The fixture owns the chain from
 * folder to processor to screen, and the tests pull typed pointers out of the tab's element list.
 * Each test first checks the state of the elements, then renders them to images and measures
 * pixels, so both the values read from the nodes and what is painted are covered. The rendered
 * pictures are also joined into enlarged sheets and saved as screenshots.
 */
#include "ui/performance/controls/VLButtonUIElement.h"
#include "ui/performance/elements/VLImageUIElement.h"
#include "ui/performance/elements/VLMultiFrameImageUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <algorithm>

using namespace vltest::panel;
using namespace vltest::ui;

namespace
{
// A whole number, so that the integer sums for the sheet's size match the places where the
// pictures are drawn.
constexpr int zoom = 3;

/** The gallery preset loaded and its panel built on a screen at scale 1. */
class VLButtonAndImageGalleryTest : public VLPerformanceTest
{
protected:
    // The preset has to be loaded before refreshForPreset, which builds the panel from it. A gtest
    // ASSERT cannot be used in a constructor, so a failed load is recorded here and the test body
    // still runs.
    VLButtonAndImageGalleryTest()
    {
        EXPECT_TRUE (loadPreset (processor, makeGallery (temp.getFolder())));
        screen.setSize (812, 375);
        screen.refreshForPreset();
    }

    // Keeps the order of the tab's list and returns plain pointers that the tab still owns, so
    // they must not be used after the tab is rebuilt. The tab itself must exist, as it is
    // dereferenced unchecked.
    template <typename Element>
    std::vector<Element*> elementsOfKind()
    {
        std::vector<Element*> found;

        for (const auto& element : screen.view.getTab()->getElements())
            if (auto* typed = dynamic_cast<Element*> (element.get()))
                found.push_back (typed);

        return found;
    }

    /** Pictures side by side, each enlarged, with a gap between them. */
    static juce::Image sheetOf (const std::vector<juce::Image>& pictures)
    {
        // The 8 is the left margin; each picture then adds its own right gap. Two pictures of 10 x
        // 20 give a width of 8 + 38 + 38 = 84 and a height of 20 * 3 + 16 = 76.
        int width = 8, height = 0;

        for (const auto& picture : pictures)
        {
            width += picture.getWidth() * zoom + 8;
            height = juce::jmax (height, picture.getHeight() * zoom + 16);
        }

        juce::Image sheet (juce::Image::ARGB, width, height, true);
        juce::Graphics g (sheet);
        g.fillAll (screenshotBackdrop);
        // Low quality means nearest neighbour in JUCE, which keeps the enlarged pixels as sharp
        // squares instead of blurring them.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        int x = 8;

        for (const auto& picture : pictures)
        {
            g.drawImage (picture, { (float) x, 8.0f, (float) (picture.getWidth() * zoom), (float) (picture.getHeight() * zoom) });
            // The step must equal the one in the width sum above, or the last picture would run
            // past the sheet.
            x += picture.getWidth() * zoom + 8;
        }

        return sheet;
    }

    // The order of these members matters: the screen is made from the processor and is therefore
    // destroyed before it, and the folder the preset was loaded from outlives both.
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    TestScreen screen { processor };
};
} // namespace

TEST_F (VLButtonAndImageGalleryTest, ButtonsAreBuiltFromTheirNodesAndPicturedInEachState)
{
    const auto buttons = elementsOfKind<VLButtonUIElement>();
    ASSERT_EQ (buttons.size(), 5u);
    const auto withTooltip = [&buttons] (const char* tooltip)
    {
        const auto found = std::find_if (buttons.begin(), buttons.end(),
                                         [tooltip] (auto* b) { return b->getState()[VLIds::tooltip].toString() == tooltip; });
        // Gives null when no button carries the tooltip; the assertions below stop the test before
        // such a pointer is used.
        return found == buttons.end() ? nullptr : *found;
    };

    auto* filter = withTooltip ("Filter");
    auto* power = withTooltip ("Power");
    ASSERT_NE (filter, nullptr);
    ASSERT_NE (power, nullptr);
    EXPECT_EQ (filter->getTextButton().getButtonText(), "On");
    EXPECT_EQ (filter->getTextButton().getTooltip(), "Filter");
    EXPECT_EQ (power->getImageButton().getTooltip(), "Power");
    EXPECT_EQ (power->getStyle(), VLButtonUIElement::imageStyle);
    EXPECT_TRUE (power->getImageButton().getNormalImage().isValid());

    const auto locked = std::find_if (buttons.begin(), buttons.end(), [] (auto* b) { return ! b->isEnabled(); });
    ASSERT_NE (locked, buttons.end());
    EXPECT_FLOAT_EQ ((*locked)->getTextButton().disabledOpacity, 0.3f);

    // Every enabled button normal, under the mouse and pressed, the disabled one as it
    // stays; then the image button switched on.
    std::vector<juce::Image> pictures;
    // Index of the power button's normal picture. Its hovered and pressed pictures follow at + 1
    // and + 2, which holds only while that button is enabled, since a disabled one adds a single
    // picture.
    size_t powerPicture = 0;

    for (auto* button : buttons)
    {
        if (button == power)
            powerPicture = pictures.size();

        for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            // With one disabled button among the five this gives 4 * 3 + 1 = 13 pictures.
            if (state != juce::Button::buttonNormal && ! button->isEnabled())
                continue;

            // Both inner buttons are set, so the loop need not ask which of the two the element's
            // style uses.
            button->getTextButton().setState (state);
            button->getImageButton().setState (state);
            pictures.push_back (renderComponent (*button, screenshotBackdrop));
            // Put back to normal so that the screenshot of the whole screen does not show a button
            // stuck in its pressed state.
            button->getTextButton().setState (juce::Button::buttonNormal);
            button->getImageButton().setState (juce::Button::buttonNormal);
        }
    }

    // A click is one step of the processor's undo history.
    processor.undoManager.clearUndoHistory();
    // The history was emptied before this point, so canUndo below must come from something
    // recorded afterwards.
    TestWindow window (screen);
    window.clickOn (power->getImageButton());
    EXPECT_EQ ((int) power->getState()[VLIds::value], 1);
    // Appended behind the state pictures, so the indices counted from powerPicture stay right.
    pictures.push_back (renderComponent (*power, screenshotBackdrop));
    EXPECT_TRUE (processor.undoManager.canUndo());

    saveScreenshot (sheetOf (pictures), "performance-elements", "gallery-buttons-states");
    saveScreenshot (screen, "performance-elements", "gallery-buttons-and-pictures");

    // The hovered face is lighter than the normal one, the pressed one darker.
    const auto brightness = [&pictures] (size_t index)
    {
        // Leaves out 8 pixels on each side, so the average is taken from the face and not from its
        // edges. A picture of 16 pixels or less in either direction would leave nothing to
        // average.
        return averageColour (pictures[index], pictures[index].getBounds().reduced (8)).getPerceivedBrightness();
    };
    EXPECT_GT (brightness (powerPicture + 1), brightness (powerPicture));
    EXPECT_LT (brightness (powerPicture + 2), brightness (powerPicture));
}

TEST_F (VLButtonAndImageGalleryTest, PicturesArePreservedOrStretchedAndTheStripShowsEachFrame)
{
    const auto images = elementsOfKind<VLImageUIElement>();
    const auto badge = std::find_if (images.begin(), images.end(), [] (auto* i) { return i->getTooltip() == "Badge"; });
    const auto stretched = std::find_if (images.begin(), images.end(), [] (auto* i) { return i->getOpacity() < 0.9f; });
    ASSERT_NE (badge, images.end());
    ASSERT_NE (stretched, images.end());
    EXPECT_FLOAT_EQ ((*stretched)->getOpacity(), 0.8f);

    // The 40 x 20 badge stays 40 x 20 in its 60 x 26 box; stretched it fills the box.
    const auto badgePicture = renderComponent (**badge);
    const auto stretchedPicture = renderComponent (**stretched);
    // Centred: (60 - 40) / 2 = 10 from the left and (26 - 20) / 2 = 3 from the top.
    EXPECT_EQ (boundsOfPixels (badgePicture, alphaAbove (0)), juce::Rectangle<int> (10, 3, 40, 20));
    // Counting any alpha above 0 matters here, because this picture is drawn at an opacity of 0.8.
    EXPECT_EQ (boundsOfPixels (stretchedPicture, alphaAbove (0)), stretchedPicture.getBounds());

    const auto strips = elementsOfKind<VLMultiFrameImageUIElement>();
    const auto strip = std::find_if (strips.begin(), strips.end(), [] (auto* s) { return ! s->isVertical(); });
    ASSERT_NE (strip, strips.end());
    EXPECT_EQ ((*strip)->getCurrentFrame(), 2);
    // With the timer stopped, the frame changes below come from the property writes alone.
    EXPECT_FALSE ((*strip)->isTimerRunning());

    std::vector<juce::Image> pictures { badgePicture, stretchedPicture };
    std::vector<int> litPixels;
    // Matches a bright blue to cyan: (0, 200, 255) counts, while white fails on its red and a dark
    // blue on its blue or green.
    const auto lit = [] (juce::Colour c) { return c.getBlue() > 200 && c.getGreen() > 150 && c.getRed() < 120; };

    // Each frame is chosen through the node and rendered straight away, without running the
    // message loop, so the element has to take the change over at once.
    for (int frame = 0; frame < 4; ++frame)
    {
        (*strip)->getState().setProperty (VLIds::currentFrame, frame, nullptr);
        pictures.push_back (renderComponent (**strip));
        litPixels.push_back (countPixels (pictures.back(), pictures.back().getBounds(), lit));
    }

    saveScreenshot (sheetOf (pictures), "performance-elements", "gallery-pictures-and-strip-frames");

    // Frame i lights one bar more than the frame before.
    for (size_t i = 1; i < litPixels.size(); ++i)
        EXPECT_GT (litPixels[i], litPixels[i - 1]) << i;
}
