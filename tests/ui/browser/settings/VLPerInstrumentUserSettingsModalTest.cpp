#include "ui/browser/settings/VLPerInstrumentUserSettingsModal.h"

#include "ui/browser/settings/VLAdvancedMPESettingsScreen.h"
#include "ui/browser/settings/VLMainMIDISettingsScreen.h"
#include "ui/browser/settings/VLVelocitySettingsScreen.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
class VLPerInstrumentUserSettingsModalTest : public VLSettingsScreenTest
{
protected:
    VLPerInstrumentUserSettingsModal& show()
    {
        editor.manager.showModal (std::make_shared<VLPerInstrumentUserSettingsModal> (processor), 570, 278, true);
        // The newest dialog is the last in the list, so this finds the right one even when another
        // is already open underneath.
        auto* dialog = dynamic_cast<VLPerInstrumentUserSettingsModal*> (editor.manager.getShownModals().back());
        EXPECT_NE (dialog, nullptr);
        return *dialog;
    }

    SettingsEditorStandIn editor { 812, 375 };
};
} // namespace

TEST_F (VLPerInstrumentUserSettingsModalTest, EachTabShowsItsOwnPageAndOnlyThatOne)
{
    auto& dialog = show();
    TestWindow window (editor);
    auto& panel = dialog.panel;

    struct Case
    {
        const char* tab;
        // A function and not a type name, because dynamic_cast needs its target class at compile
        // time.
        std::function<bool (juce::Component*)> isPage;
        const char* picture;
    };

    // "Main" comes round again to show that a page can be returned to after others; it has no
    // picture because the first round already saved one.
    const Case cases[] = {
        { "Main", [] (juce::Component* c) { return dynamic_cast<VLMainMIDISettingsScreen*> (c) != nullptr; }, "per-instrument-settings-main" },
        { "Velocity", [] (juce::Component* c) { return dynamic_cast<VLVelocitySettingsScreen*> (c) != nullptr; }, "per-instrument-settings-velocity" },
        { "MPE", [] (juce::Component* c) { return dynamic_cast<VLAdvancedMPESettingsScreen*> (c) != nullptr; }, "per-instrument-settings-mpe" },
        { "Main", [] (juce::Component* c) { return dynamic_cast<VLMainMIDISettingsScreen*> (c) != nullptr; }, nullptr },
    };

    // The first tab shows from the start.
    EXPECT_EQ (panel.getCurrentTab(), "Main");

    for (const auto& c : cases)
    {
        window.clickOn (*panel.getTabButton (c.tab));

        EXPECT_EQ (panel.getCurrentTab(), c.tab);
        EXPECT_TRUE (c.isPage (panel.getPage())) << c.tab;
        EXPECT_TRUE (panel.getTabButton (c.tab)->getToggleState()) << c.tab;

        // Counts the settings pages among the panel's children, so a previous page that was merely
        // covered or hidden would make this 2.
        int pages = 0;

        for (auto* child : panel.getChildren())
            pages += dynamic_cast<VLSettingsScreen*> (child) != nullptr ? 1 : 0;

        EXPECT_EQ (pages, 1) << c.tab;
        // The page starts 75 pixels in and ends at 555 of the dialog's 570.
        EXPECT_EQ (panel.getPage()->getBounds(), juce::Rectangle<int> (75, 0, 480, 278)) << c.tab;

        if (c.picture != nullptr)
            saveScreenshot (editor, "dialogs", c.picture);
    }

    // A name of no tab leaves no page.
    panel.showTab ("Other");
    EXPECT_EQ (panel.getPage(), nullptr);
}

TEST_F (VLPerInstrumentUserSettingsModalTest, TheCloseButtonDismissesTheDialogOverTheOthers)
{
    // A second dialog below, to show that closing removes only the one on top.
    editor.manager.showMessage ("underneath");
    auto& dialog = show();
    TestWindow window (editor);

    // The 18 pixel button starts at 542 and ends at 560, so it keeps 10 pixels from the right
    // edge, the same as from the top.
    EXPECT_EQ (dialog.closeButton.getBounds(), juce::Rectangle<int> (570 - 28, 10, 18, 18));
    window.clickOn (dialog.closeButton);

    // From here on the manager is asked and not the dialog, which may no longer exist after the
    // click.
    ASSERT_EQ (editor.manager.getShownModals().size(), 1u);
    EXPECT_NE (dynamic_cast<VLSimpleMessageModal*> (editor.manager.getShownModals().front()), nullptr);
}

TEST_F (VLPerInstrumentUserSettingsModalTest, TheMpePageShowsEveryCaptionWholeInTheDialog)
{
    auto& dialog = show();
    TestWindow window (editor);
    window.clickOn (*dialog.panel.getTabButton ("MPE"));
    auto* page = dynamic_cast<VLAdvancedMPESettingsScreen*> (dialog.panel.getPage());
    ASSERT_NE (page, nullptr);
    saveScreenshot (editor, "dialogs", "per-instrument-settings-mpe-captions");

    for (auto* input : { &page->timbreCurveInput, &page->timbreMinInput, &page->timbreMaxInput,
                         &page->pressureCurveInput, &page->pressureMinInput, &page->pressureMaxInput })
    {
        auto& caption = input->caption;
        const auto text = caption.getText();
        // The font as drawn, which may be smaller than the caption's set font; the set font is
        // measured separately below.
        const auto font = caption.getFontToDraw();
        SCOPED_TRACE (text);

        // The whole caption fits its box on one line, so none is cut short with an ellipsis.
        EXPECT_LE (font.getStringWidthFloat (text), caption.getTextBox().getWidth());

        // Only a caption too wide for the box is drawn smaller than its set height.
        const auto atSetHeight = caption.getFont().getStringWidthFloat (text) <= caption.getTextBox().getWidth();
        // Works both ways: a caption that fits must keep its set height, and one that does not
        // must have been shrunk.
        EXPECT_EQ (font.getHeight() == caption.getFixedFontHeight(), atSetHeight);
    }

    EXPECT_LT (page->pressureCurveInput.caption.getFontToDraw().getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (page->pressureMinInput.caption.getFontToDraw().getHeight(), 16.0f);
}
