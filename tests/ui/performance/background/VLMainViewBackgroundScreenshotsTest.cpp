/*
 * Renders the main view with the gallery preset, saves the pictures and checks pixels of the
 * background behind the panel. The screen is created and sized, the preset loaded, stub elements
 * adopted and the loading dialog dismissed before a picture is taken. The tests then change the
 * scroll position, the background's visibility or the preset and render again. Several of them
 * count pixels in the ten-pixel strip at the bottom, where the keyboard row's margin leaves the
 * background uncovered.
 */
#include "../mainview/VLMainViewScreenTestSupport.h"

#include "foundation/ids/VLIds.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"

using namespace vltest::ui;

namespace
{
/** The main view showing the gallery preset, its elements stood in for by outlines until
    their builders exist. */
class VLMainViewBackgroundScreenshotsTest : public VLMainViewScreenTest
{
protected:
    // Each step needs the one before: the load gives the view its tab, and the stubs are adopted
    // into that tab. It returns void because the ASSERT macros leave a function with a plain
    // return.
    void showGallery (int width, int height, const juce::String& folderName)
    {
        makeScreen();
        layOutAt (width, height);   // before the load: the fade depends on the screen's height
        ASSERT_TRUE (vltest::panel::loadPreset (processor, vltest::panel::makeGallery (temp.getChildFile (folderName))));
        ASSERT_NE (tab(), nullptr);
        vltest::panel::adoptStubElements (*tab());
        closeLoadingDialog();
    }

    /** The loading dialog goes once the samples are in; the editor's delegate takes it away. */
    void closeLoadingDialog()
    {
        vltest::pumpMessagesUntil ([this] { return processor.fileManager.isLoadSettled(); });
        modalManager.dismissAll();
        vltest::pumpMessagesUntil ([this] { return ! modalManager.isVisible(); }, 1000);
    }

    VLPerformanceViewTab* tab()     { return screen->getPerformanceView().getTab(); }

    static bool isOpaque (juce::Colour colour)  { return colour.getAlpha() == 255; }
};
} // namespace

TEST_F (VLMainViewBackgroundScreenshotsTest, TheGalleryAtScaleOneAndOneAndAHalf)
{
    struct Case { int width, height; float scale; const char* name; };
    // 1218 is 1.5 times 812, in line with the scale expected of the second case.
    const Case cases[] = { { 812, 375, 1.0f, "gallery-812x375-scale-1" }, { 1218, 923, 1.5f, "gallery-1218x923-scale-1.5" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        showGallery (c.width, c.height, c.name);
        const auto& view = screen->getPerformanceView();
        EXPECT_FLOAT_EQ (view.getUIScale(), c.scale);
        EXPECT_TRUE (screen->getBackground().hasImage (view));

        const auto picture = renderComponent (parent);
        saveScreenshot (picture, "mainview-background", c.name);

        // The colour, the blurred copy and the panel's image cover the whole screen.
        EXPECT_EQ (countPixels (picture, picture.getBounds(), [] (juce::Colour p) { return ! isOpaque (p); }), 0);
        // The sharp copy stands at the view's place: the image's top-left pixel is at the view's x, y 0.
        const auto corner = picture.getPixelAt (view.getX(), 0);
        // The gallery's image is 300 pixels high, so its fade starts at row 100 and row 0 still
        // has its full alpha in the faded copy.
        const auto expected = screen->getBackground().getFadedImage().getPixelAt (0, 0);
        EXPECT_NEAR (corner.getRed(), expected.getRed(), 8);
        EXPECT_NEAR (corner.getGreen(), expected.getGreen(), 8);
        destroyScreen();
    }
}

TEST_F (VLMainViewBackgroundScreenshotsTest, ScrolledAndWithBoundingBoxes)
{
    showGallery (700, 375, "scrolled");
    auto& view = screen->getPerformanceView();
    ASSERT_TRUE (view.isNaturalSize());

    tab()->setViewPosition (0, 40);
    // The offset arrives through the message loop. It is compared with the tab's actual position,
    // and since two zero positions would match as well, the check for y above 0 shows that a
    // scroll took place.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return screen->getBackgroundScrollOffset() == tab()->getViewPosition(); }));
    EXPECT_GT (screen->getBackgroundScrollOffset().y, 0);
    saveScreenshot (parent, "mainview-background", "gallery-700x375-scrolled");

    view.setShowBoundingBoxes (true);
    const auto boxes = renderComponent (parent);
    saveScreenshot (boxes, "mainview-background", "gallery-700x375-scrolled-bounding-boxes");
    // Red has to lead both other channels by more than 60: (200, 130, 130) counts, (200, 140, 130)
    // does not.
    const auto reddened = [] (juce::Colour p) { return p.getRed() > p.getGreen() + 60 && p.getRed() > p.getBlue() + 60; };
    EXPECT_GT (countPixels (boxes, view.getBounds(), reddened), 10000);
}

TEST_F (VLMainViewBackgroundScreenshotsTest, AScreenshotWithoutBackgroundShowsOnlyTheChildren)
{
    showGallery (812, 375, "hidden");
    screen->getBackground().hideBackground = true;

    // The strip checked below is rows 365 to 374, the last ten of the 375-pixel screen.
    const auto picture = renderComponent (parent);
    saveScreenshot (picture, "mainview-background", "gallery-without-background", juce::Colours::transparentBlack);
    // Nothing under the keyboard row's margins, the panel's stand-ins and the top bar's widgets.
    EXPECT_EQ (countPixels (picture, { 0, 365, 812, 10 }, alphaAbove (0)), 0);

    // The same strip must turn opaque again, which shows that the flag alone had emptied it.
    screen->getBackground().hideBackground = false;
    EXPECT_EQ (countPixels (renderComponent (parent), { 0, 365, 812, 10 }, [] (juce::Colour p) { return ! isOpaque (p); }), 0);
}

TEST_F (VLMainViewBackgroundScreenshotsTest, PresetsABAndABringTheBackgroundBack)
{
    showGallery (812, 375, "A");
    // Read now, because the next load replaces the current preset's URL.
    const auto gallery = processor.fileManager.getCurrentPresetUrl().getLocalFile();
    const auto withBackground = renderComponent (parent);

    ASSERT_TRUE (loadPreset (presetXml (60, 60)));
    closeLoadingDialog();
    EXPECT_FALSE (screen->getBackground().hasImage (screen->getPerformanceView()));
    EXPECT_GT (countPixels (renderComponent (parent), { 0, 365, 812, 10 }, [] (juce::Colour p) { return ! isOpaque (p); }), 0);

    // This reload does not adopt stub elements as showGallery() does, so whole pictures need not
    // match; three points are compared instead.
    ASSERT_TRUE (vltest::panel::loadPreset (processor, gallery));
    closeLoadingDialog();
    EXPECT_TRUE (screen->getBackground().getBlurredImage().isValid());
    const auto again = renderComponent (parent);

    for (const auto point : { juce::Point<int> (2, 370), juce::Point<int> (400, 10), juce::Point<int> (800, 200) })
        EXPECT_EQ (again.getPixelAt (point.x, point.y), withBackground.getPixelAt (point.x, point.y)) << point.toString();
}
