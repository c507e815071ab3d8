/*
 * Checks the frame of the preferences dialog: its close button, the column of tabs and the life of
 * the pages beside them. The panel holds one page at a time; switching tabs drops the old page,
 * which commits its changes if its controls were used, and builds a new one that reads the values
 * back. The tests therefore mark a page to tell whether it was kept, and fetch the page pointer
 * again after each switch.
 */
#include "ui/browser/preferences/VLPreferencesModal.h"

#include "ui/browser/preferences/VLEnginePreferencesScreen.h"
#include "ui/browser/preferences/VLGeneralPreferencesScreen.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
class VLPreferencesModalTest : public VLSettingsScreenTest
{
protected:
    VLPreferencesModal& show()
    {
        editor.manager.showModal (std::make_shared<VLPreferencesModal> (processor), 650, 260, true);
        auto* dialog = dynamic_cast<VLPreferencesModal*> (editor.manager.getShownModals().back());
        EXPECT_NE (dialog, nullptr);
        return *dialog;
    }

    /** Marks the shown page, so a rebuilt one is told from it. */
    static void markPage (VLPreferencesPanel& panel)     { panel.getPage()->getProperties().set ("seen", true); }
    // A new component has no properties, so a missing mark means that the page was rebuilt.
    // Comparing addresses would not do, as a new page may get the address of the one just freed.
    static bool isMarked (VLPreferencesPanel& panel)     { return panel.getPage()->getProperties().contains ("seen"); }

    SettingsEditorStandIn editor { 812, 375 };
};
} // namespace

// Runs on the base fixture with an editor of its own, as it needs neither show() nor the page
// marks.
TEST_F (VLSettingsScreenTest, ThePreferencesDialogClosesWithItsButton)
{
    SettingsEditorStandIn editor (812, 375);
    editor.manager.showModal (std::make_shared<VLPreferencesModal> (processor), 650, 260, true);
    TestWindow window (editor);
    saveScreenshot (editor, "dialogs", "preferences-650x260");

    auto* dialog = dynamic_cast<VLPreferencesModal*> (editor.manager.getShownModals().front());
    ASSERT_NE (dialog, nullptr);
    // An 18 pixel square, 10 from the top and 10 from the right edge: 622 + 18 = 640 of 650.
    EXPECT_EQ (dialog->closeButton.getBounds(), juce::Rectangle<int> (650 - 28, 10, 18, 18));
    window.clickOn (dialog->closeButton);

    EXPECT_TRUE (editor.manager.getShownModals().empty());
}

TEST_F (VLPreferencesModalTest, OpensOnGeneralAndBuildsAFreshPageOnEachSwitchButNotOnTheTabThatIsOn)
{
    auto& dialog = show();
    TestWindow window (editor);
    auto& panel = dialog.panel;

    EXPECT_EQ (panel.getCurrentTab(), "General");
    EXPECT_TRUE (panel.getTabButton ("General")->getToggleState());
    EXPECT_FALSE (panel.getTabButton ("Engine")->getToggleState());
    ASSERT_NE (dynamic_cast<VLGeneralPreferencesScreen*> (panel.getPage()), nullptr);

    // The tabs in a column from the top edge, the page beside them up to the right edge.
    EXPECT_EQ (panel.getTabButton ("General")->getBounds(), juce::Rectangle<int> (0, 0, 70, 70));
    EXPECT_EQ (panel.getTabButton ("Engine")->getBounds(), juce::Rectangle<int> (0, 70, 70, 70));
    // The page starts 5 pixels right of the 70 pixel tabs, leaving room for the separating line,
    // and 75 + 575 fills the dialog's width of 650.
    EXPECT_EQ (panel.getPage()->getBounds(), juce::Rectangle<int> (75, 0, 575, 260));

    markPage (panel);
    window.clickOn (*panel.getTabButton ("General"));
    EXPECT_TRUE (isMarked (panel)) << "the page that was on was built again";

    window.clickOn (*panel.getTabButton ("Engine"));
    auto* engine = dynamic_cast<VLEnginePreferencesScreen*> (panel.getPage());
    ASSERT_NE (engine, nullptr);
    EXPECT_TRUE (panel.getTabButton ("Engine")->getToggleState());
    EXPECT_FALSE (panel.getTabButton ("General")->getToggleState());
    // The synchronous notification marks the page as used, so the switch to "General" below
    // commits the 321.
    engine->maxVoicesSlider.setValue (321.0, juce::sendNotificationSync);
    markPage (panel);

    window.clickOn (*panel.getTabButton ("General"));
    ASSERT_NE (dynamic_cast<VLGeneralPreferencesScreen*> (panel.getPage()), nullptr);
    EXPECT_FALSE (isMarked (panel));
    markPage (panel);

    // The second Engine page is new and shows what the first committed on the way out.
    window.clickOn (*panel.getTabButton ("Engine"));
    // The first Engine page went with the switch, so the old pointer must not be used any more.
    engine = dynamic_cast<VLEnginePreferencesScreen*> (panel.getPage());
    ASSERT_NE (engine, nullptr);
    EXPECT_FALSE (isMarked (panel));
    EXPECT_EQ (engine->maxVoicesSlider.getValue(), 321.0);
    EXPECT_EQ (processor.getMaxVoices(), 321);

    // Counts the pages among the panel's children, because an old page left there would not show
    // through getPage().
    int pages = 0;

    for (auto* child : panel.getChildren())
        pages += (dynamic_cast<VLEnginePreferencesScreen*> (child) != nullptr || dynamic_cast<VLGeneralPreferencesScreen*> (child) != nullptr) ? 1 : 0;

    EXPECT_EQ (pages, 1);

    // A name of no tab leaves no page.
    panel.showTab ("Other");
    EXPECT_EQ (panel.getPage(), nullptr);
}

TEST_F (VLPreferencesModalTest, TheTabsShowTheirIconsAndTheLineSeparatesThemFromThePage)
{
    auto& dialog = show();
    TestWindow window (editor);
    const auto picture = renderComponent (dialog.panel);

    for (const auto* tab : { "General", "Engine" })
    {
        // A 70 by 70 tab is cut to 54 by 62, then loses 20 rows at the bottom, so that only the
        // upper part is searched for the icon's bright pixels.
        const auto area = dialog.panel.getTabButton (tab)->getBounds().reduced (8, 4).withTrimmedBottom (20);
        EXPECT_GT (countPixels (picture, area, [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getAlpha() > 200; }), 40) << tab;
    }

    // x = 72 lies in the gap between the tabs, which end at 70, and the page, which starts at 75;
    // y = 200 is below both tabs, which end at 140.
    EXPECT_EQ (picture.getPixelAt (72, 200).getRed(), 0x80);
    EXPECT_EQ (picture.getPixelAt (72, 200).getGreen(), 0x80);
}
