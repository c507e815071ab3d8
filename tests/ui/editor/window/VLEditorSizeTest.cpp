// The editor's size rules on a 1920 x 1080 display: the panel's ratio on the main view, a
// free size in the library browser, the remembered size in the preset editor, and what
// survives closing and reopening.

#include "VLEditorTestFixture.h"

#include "ui/browser/library/VLLibraryBrowser.h"

namespace
{
// About 2.165. The operands are doubles because integer division would give 2.
constexpr double defaultRatio = 812.0 / 375.0;

double ratioOf (const juce::Component& component)
{
    return (double) component.getWidth() / (double) component.getHeight();
}
} // namespace

TEST_F (VLEditorTest, ANewEditorIs812By375AndHostResizesKeepTheRatioWithinTheLimits)
{
    auto& editor = openEditor();

    EXPECT_EQ (editor.getBounds().getWidth(), 812);
    EXPECT_EQ (editor.getBounds().getHeight(), 375);

    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 812);
    EXPECT_EQ (limits->getMinimumHeight(), 375);
    EXPECT_EQ (limits->getMaximumWidth(), 1920);
    EXPECT_EQ (limits->getMaximumHeight(), 1080);
    EXPECT_NEAR (limits->getFixedAspectRatio(), defaultRatio, 1.0e-9);
    EXPECT_TRUE (editor.isResizable());

    // In turn: too tall for the ratio, above both maxima, below both minima, and exactly twice the
    // smallest size, which already has the ratio.
    const juce::Rectangle<int> hostRequests[] { { 0, 0, 1000, 600 }, { 0, 0, 3000, 3000 }, { 0, 0, 100, 100 }, { 0, 0, 1624, 750 } };

    for (const auto& request : hostRequests)
    {
        SCOPED_TRACE (request.toString());
        // setBoundsConstrained goes through the constrainer; setSize would skip the limits being
        // tested.
        editor.setBoundsConstrained (request);

        EXPECT_NEAR (ratioOf (editor), defaultRatio, 0.01);
        EXPECT_GE (editor.getWidth(), 812);
        EXPECT_GE (editor.getHeight(), 375);
        EXPECT_LE (editor.getWidth(), 1920);
        EXPECT_LE (editor.getHeight(), 1080);
    }
}

TEST_F (VLEditorTest, APanelLargerThanTheDisplayIsNotRaisedToAndItsRatioFollowsTheWidth)
{
    auto& editor = openEditor();
    setUiSize (2000, 1200);

    // 2000 by 1200 exceeds the 1920 by 1080 display, so the width stays at 812 and only the height
    // follows the panel.
    EXPECT_EQ (editor.getWidth(), 812);
    // Multiplied first, in integers: 974400 / 2000 is 487, the fraction dropped. Dividing 1200 by
    // 2000 first would give 0.
    EXPECT_EQ (editor.getHeight(), 812 * 1200 / 2000);
    EXPECT_NEAR (editor.getConstrainer()->getFixedAspectRatio(), 2000.0 / 1200.0, 1.0e-9);

    // A panel that fits the display is taken whole.
    setUiSize (1000, 500);
    EXPECT_EQ (editor.getBounds().getWidth(), 1000);
    EXPECT_EQ (editor.getBounds().getHeight(), 500);
}

TEST_F (VLEditorTest, PanelSizesThatAreNotPositiveNumbersCountAs812By375)
{
    auto& editor = openEditor();

    // One bad side discards both: 900 by -1 must become 812 by 375, not 900 by 375.
    const std::pair<juce::var, juce::var> sizes[] { { 0, 375 }, { 812, 0 }, { -5, 400 }, { 900, -1 }, { "wide", "tall" }, { juce::var(), juce::var() } };

    for (const auto& [width, height] : sizes)
    {
        SCOPED_TRACE (width.toString() + " x " + height.toString());
        // Starts each case from a valid size that is not the default, so the check fails if a bad
        // size is merely ignored.
        setUiSize (1000, 500);
        setUiSize (width, height);

        EXPECT_EQ (editor.getUiSize(), juce::Point<int> (812, 375));
        EXPECT_NEAR (ratioOf (editor), defaultRatio, 0.01);
    }
}

TEST_F (VLEditorTest, TheBrowserRaisesALowEditorAndReleasesTheRatioUntilTheMainViewReturns)
{
    auto& editor = openEditor();
    editor.showScreen (libraryBrowserScreen, false);

    ASSERT_NE (editor.getLibraryBrowser(), nullptr);
    // An editor 375 high is raised to 627 with its width kept. Under the panel's ratio that height
    // would need a width of about 1358, so the ratio has to be released.
    EXPECT_EQ (editor.getHeight(), 627);
    EXPECT_EQ (editor.getWidth(), 812);
    EXPECT_FALSE (editor.isAspectLocked());
    EXPECT_EQ (editor.getConstrainer()->getFixedAspectRatio(), 0.0);
    EXPECT_EQ (editor.getLibraryBrowser()->getBounds(), editor.getLocalBounds());

    editor.showScreen (mainViewScreen, false);
    // getLibraryBrowser gives null once the browser has been left, so a pointer from it must not
    // be kept across a screen change.
    EXPECT_EQ (editor.getLibraryBrowser(), nullptr);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (812, 375));
    EXPECT_TRUE (editor.isAspectLocked());
    EXPECT_NEAR (editor.getConstrainer()->getFixedAspectRatio(), defaultRatio, 1.0e-9);
}

TEST_F (VLEditorTest, TheBrowserSizeIsFreeAndTheMainViewGetsItsOwnSizeBack)
{
    auto& editor = openEditor();
    editor.setBoundsConstrained ({ 0, 0, 1000, 462 });
    const auto mainViewSize = editor.getBounds().getBottomRight();

    // An editor 462 high is left as it is, though 375 was raised to 627 in the test before: 627 is
    // the height given to a low editor, not a minimum for the browser.
    editor.showScreen (libraryBrowserScreen, false);
    EXPECT_EQ (editor.getBounds().getBottomRight(), mainViewSize);      // high enough already

    editor.setBoundsConstrained ({ 0, 0, 1200, 900 });
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (1200, 900));

    // Back at the remembered width, the height following the panel's ratio from it.
    editor.showScreen (mainViewScreen, false);
    EXPECT_EQ (editor.getWidth(), mainViewSize.x);
    EXPECT_NEAR (editor.getHeight(), mainViewSize.y, 1);
}

TEST_F (VLEditorTest, ThePresetEditorOpensAtTheStoredSizeButNeverBelow800By600)
{
    processor->settings->setValue ("sampleEditorWidth", 700);
    processor->settings->setValue ("sampleEditorHeight", 500);
    auto& editor = openEditor();

    editor.showScreen (presetEditorScreen, false);

    EXPECT_EQ (editor.getWidth(), 800);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_TRUE (editor.getPresetEditor().isVisible());
    EXPECT_EQ (editor.getConstrainer()->getFixedAspectRatio(), 0.0);
    // The constrainer's minimum width remains 812, above the 800 the editor now has, so the size
    // this screen opens at is not held to that limit.
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 812);

    editor.togglePresetEditor();
    EXPECT_EQ (editor.getCurrentScreen(), mainViewScreen);
    // Leaving the screen only takes the preset editor out of the window; the object itself stays
    // and getPresetEditor remains usable.
    EXPECT_EQ (editor.getPresetEditor().getParentComponent(), nullptr);
    EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (812, 375));
}

TEST_F (VLEditorTest, SizeAndScreenSurviveClosingAndReopening)
{
    {
        auto& editor = openEditor();
        editor.showScreen (libraryBrowserScreen, false);
        editor.setBoundsConstrained ({ 0, 0, 1100, 700 });
        // The editor reference is dead after closeEditor. Screen and size have to come from what
        // outlives it, such as the processor the fixture keeps.
        closeEditor();
    }

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getCurrentScreen(), libraryBrowserScreen);
    ASSERT_NE (reopened.getLibraryBrowser(), nullptr);
    EXPECT_EQ (reopened.getBounds().getBottomRight(), juce::Point<int> (1100, 700));

    reopened.showScreen (presetEditorScreen, false);
    closeEditor();

    auto& again = openEditor();
    EXPECT_EQ (again.getCurrentScreen(), presetEditorScreen);
    EXPECT_TRUE (again.getPresetEditor().isVisible());
    EXPECT_EQ (again.getPresetEditor().getParentComponent(), &again);
    EXPECT_EQ (again.getBounds().getBottomRight(), juce::Point<int> (1024, 768));

    // An unknown screen changes the stored number and nothing else.
    again.showScreen (7, false);
    EXPECT_EQ (again.getPresetEditor().getParentComponent(), nullptr);
    EXPECT_EQ (again.getBounds().getBottomRight(), juce::Point<int> (1024, 768));
}
