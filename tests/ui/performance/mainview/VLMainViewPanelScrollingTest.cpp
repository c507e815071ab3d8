// The panel's scroll bars as a user meets them at the editor's first size, 812 x 375: presets
// opened one after another as the screens open them, each step pictured under
// build/screenshots/panel-scrolling.

#include "foundation/ids/VLIds.h"
#include "ui/performance/view/VLPerformanceView.h"
#include "ui/performance/view/VLPerformanceViewTab.h"
#include "ui/shell/window/VLEditorScreen.h"

#include "VLMainViewScreenTestSupport.h"

#include <optional>

using namespace vltest::ui;

namespace
{
const juce::String tallPanel = "<tab><rectangle x='10' y='10' width='300' height='400' fillColor='FF3070A0'/></tab><keyboard/>";

class VLMainViewPanelScrollingTest : public VLMainViewScreenTest
{
protected:
    VLPerformanceViewTab* tab()         { return screen->getPerformanceView().getTab(); }

    bool showsVerticalBar()             { return tab() != nullptr && tab()->getVerticalScrollBar().isVisible(); }
    bool showsHorizontalBar()           { return tab() != nullptr && tab()->getHorizontalScrollBar().isVisible(); }

    /** Opens the preset as the library screen does, then comes back to the main view. The
        library screen covers the main view and raises a low editor, which gives the main view
        that size too; the main view comes back at its own. */
    void openFromTheBrowser (const juce::String& xml)
    {
        processor.currentScreen = libraryBrowserScreen;
        layOutAt (812, 600);
        ASSERT_TRUE (loadPreset (xml));
        ASSERT_TRUE (waitForLoadToSettle());
        designSizeAtLoad = designSize();
        processor.currentScreen = mainViewScreen;
        layOutAt (812, 375);
    }

    juce::Point<int> designSize()
    {
        const auto& view = screen->getPerformanceView();
        return { view.getDesignWidth(), view.getDesignHeight() };
    }

    juce::Point<int> designSizeAtLoad;

    void picture (const juce::String& name)     { saveScreenshot (parent, "panel-scrolling", name); }
};

juce::String presetWithUi (const juce::String& uiAttributes, const juce::String& uiChildren)
{
    return "<Vellichordium><ui" + uiAttributes + ">" + uiChildren + "</ui><groups/>"
           "<effects/><tags/><buses/><midi/><modulators/><noteSequences/></Vellichordium>";
}
} // namespace

TEST_F (VLMainViewPanelScrollingTest, ATallerPanelScrollsDownOnlyAndKeepsItsPlaceWhenAnElementMoves)
{
    makeScreen();
    TestWindow window (parent);
    ASSERT_TRUE (loadPreset (presetWithUi (" width='812' height='600'", tallPanel)));
    ASSERT_TRUE (waitForLoadToSettle());

    ASSERT_NE (tab(), nullptr);
    EXPECT_TRUE (screen->getPerformanceView().isNaturalSize());
    EXPECT_EQ (tab()->getWidth(), 812);
    EXPECT_TRUE (showsVerticalBar());
    // The content is exactly as wide as the tab: the vertical bar's width makes no horizontal bar.
    EXPECT_FALSE (showsHorizontalBar());
    picture ("tall-panel-at-812x375");

    // No bar lies over the keyboard's top edge.
    const auto keyboardTop = screen->getKeyboard().getY();
    EXPECT_LE (screen->getPerformanceView().getBottom(), keyboardTop);

    // The user clicks the vertical bar's track below its thumb: the panel moves a page down.
    auto& bar = tab()->getVerticalScrollBar();
    const auto barInParent = parent.getLocalArea (&bar, bar.getLocalBounds()).toFloat();
    window.click ({ barInParent.getCentreX(), barInParent.getBottom() - 5.0f });
    // The bar tells its viewport on the message loop.
    vltest::pumpMessagesUntil ([this] { return tab()->getViewPosition().y > 0; }, 1000);
    const auto scrolled = tab()->getViewPosition();
    ASSERT_GT (scrolled.y, 0);
    picture ("tall-panel-scrolled");

    // Moving an element re-places the panel but leaves it scrolled where it was.
    ui().getChildWithName (VLIds::tab).getChild (0).setProperty (VLIds::x, 40, nullptr);
    EXPECT_EQ (tab()->getViewPosition(), scrolled);
    picture ("tall-panel-scrolled-after-a-move");
}

TEST_F (VLMainViewPanelScrollingTest, APresetWithoutAPanelOpenedAfterATallOneShowsNoScrollBars)
{
    // A section without a size takes the view's size of the moment, so only a sized one is
    // sure to read the same size as on a fresh start.
    const struct { const char* name; juce::String xml; bool sized; } withoutPanel[] = {
        { "no-ui-attributes", presetWithUi ({}, "<keyboard/>"), false },
        { "ui-size-without-children", presetWithUi (" width='700' height='300'", {}), true },
        { "empty-tab", presetWithUi ({}, "<tab/><keyboard/>"), false },
        { "keyboard-colours-only", presetWithUi ({}, "<keyboard><color loNote='36' hiNote='48' color='FF3070A0'/></keyboard>"), false },
    };

    for (const auto& c : withoutPanel)
    {
        SCOPED_TRACE (c.name);

        // What a fresh start opening the preset shows.
        makeScreen();
        std::optional<TestWindow> window (std::in_place, parent);
        ASSERT_TRUE (loadPreset (c.xml));
        ASSERT_TRUE (waitForLoadToSettle());
        designSizeAtLoad = designSize();
        const auto freshDesignSize = designSize();
        const auto freshDesignSizeAtLoad = designSizeAtLoad;
        const auto freshViewBounds = screen->getPerformanceView().getBounds();
        EXPECT_FALSE (showsVerticalBar() || showsHorizontalBar());
        picture (juce::String ("fresh-") + c.name);
        window.reset();
        destroyScreen();

        // The tall panel, the preset editor and back (the editor refreshes the main view),
        // then BROWSE and the preset without a panel.
        makeScreen();
        window.emplace (parent);
        ASSERT_TRUE (loadPreset (presetWithUi (" width='812' height='600'", tallPanel)));
        ASSERT_TRUE (waitForLoadToSettle());
        processor.currentScreen = presetEditorScreen;
        processor.currentScreen = mainViewScreen;
        screen->refreshForPreset();
        EXPECT_TRUE (showsVerticalBar());
        picture (juce::String ("before-") + c.name);

        window->clickOn (screen->getBrowseButton());
        EXPECT_TRUE (editorCalls.contains ("showLibraryBrowser"));
        openFromTheBrowser (c.xml);

        picture (juce::String ("after-tall-panel-") + c.name);
        EXPECT_FALSE (showsVerticalBar());
        EXPECT_FALSE (showsHorizontalBar());
        // Neither the load nor the return to the main view keeps the tall panel's design size.
        EXPECT_NE (designSize(), juce::Point<int> (812, 600));

        if (c.sized)
        {
            EXPECT_EQ (designSizeAtLoad, freshDesignSizeAtLoad);
            EXPECT_EQ (designSize(), freshDesignSize);
        }

        EXPECT_EQ (screen->getPerformanceView().getBounds(), freshViewBounds);
        window.reset();
        destroyScreen();
    }
}
