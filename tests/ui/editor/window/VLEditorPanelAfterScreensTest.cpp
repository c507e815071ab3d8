// The main view's panel after a walk through the editor's screens, as a user takes it:
// pictures under build/screenshots/panel-scrolling.

#include "VLEditorTestFixture.h"

#include "ui/performance/mainview/VLMainViewScreen.h"
#include "ui/performance/view/VLPerformanceView.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

namespace
{
// Adds a temporary preset folder to the editor fixture, with helpers that take the steps a user
// would: the editor is opened past its first run, then presets written to that folder are opened
// through the file manager.
class VLEditorPanelAfterScreensTest : public VLEditorTest
{
protected:
    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = temp.getFolder().getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    VLAudioProcessorEditor& openEditorAfterFirstRun()
    {
        // The first run's welcome would lie over the panel.
        if (auto* settings = processor->settings)
            settings->setValue ("welcomeScreenAlreadyShown", true);

        return openEditor();
    }

    // The ASSERT below can only leave this helper, not the test that called it, so a preset that
    // did not open is reported and the test body goes on.
    void open (const juce::File& preset)
    {
        processor->fileManager.openFile (juce::URL (preset), true, false, VLLoadingProgress::originUser);
        ASSERT_EQ (processor->fileManager.getCurrentPresetUrl().getLocalFile(), preset);
        // Until the samples have loaded and the loading dialog has closed.
        vltest::pumpMessagesUntil ([this]
        {
            return processor->fileManager.isLoadSettled() && ! getEditor().getModalManager().isVisible();
        });
        // Another 50 ms of messages, so that callbacks still queued when the wait ends are
        // delivered before the caller looks at the editor.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // A view without a tab counts as showing no bars, because a preset without a panel may leave
    // the view with no tab at all.
    static bool showsAScrollBar (VLMainViewScreen& mainView)
    {
        auto* tab = mainView.getPerformanceView().getTab();
        return tab != nullptr && (tab->getVerticalScrollBar().isVisible() || tab->getHorizontalScrollBar().isVisible());
    }

    vltest::ScopedTempFolder temp;
};
} // namespace

TEST_F (VLEditorPanelAfterScreensTest, APresetWithoutAPanelAfterALargeOneShowsNoScrollBars)
{
    const auto large = write ("Large.vlpreset", "<Vellichordium><groups/><ui width=\"1000\" height=\"600\"><tab>"
                                               "<rectangle x=\"10\" y=\"10\" width=\"300\" height=\"400\" fillColor=\"FF3070A0\"/>"
                                               "</tab></ui></Vellichordium>");

    // An empty designSize, which is the point (0, 0), marks the case that has no size of its own
    // to compare.
    const struct { const char* name; const char* text; juce::Point<int> designSize; } withoutPanel[] = {
        { "no-ui", "<Vellichordium><groups/></Vellichordium>", {} },
        { "sized-ui", "<Vellichordium><groups/><ui width=\"700\" height=\"300\"/></Vellichordium>", { 700, 300 } },
    };

    for (const auto& c : withoutPanel)
    {
        SCOPED_TRACE (c.name);
        const auto plain = write (juce::String (c.name) + ".vlpreset", c.text);

        auto& editor = openEditorAfterFirstRun();
        vltest::ui::TestWindow window (editor);
        // The processor outlives each pass and keeps what it had loaded, so the large preset is
        // opened again in every case to bring its panel back.
        open (large);
        vltest::ui::saveScreenshot (editor, "panel-scrolling", juce::String ("editor-large-panel-before-") + c.name);

        // To the preset editor and back with F12, then BROWSE, and the preset without a panel from there.
        ASSERT_TRUE (window.focus (editor.getMainView().getKeyboard()));
        ASSERT_TRUE (window.pressKey (juce::KeyPress (juce::KeyPress::F12Key)));
        ASSERT_EQ (processor->currentScreen, presetEditorScreen);
        ASSERT_TRUE (window.pressKey (juce::KeyPress (juce::KeyPress::F12Key)));
        ASSERT_EQ (processor->currentScreen, mainViewScreen);
        window.clickOn (editor.getMainView().getBrowseButton());
        ASSERT_EQ (processor->currentScreen, libraryBrowserScreen);
        open (plain);

        // Opening a preset may already have left the browser; only if it did not is the main view
        // asked for here.
        if (processor->currentScreen != mainViewScreen)
            editor.showScreen (mainViewScreen, false);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        vltest::ui::saveScreenshot (editor, "panel-scrolling", juce::String ("editor-after-large-panel-") + c.name);

        auto& view = editor.getMainView().getPerformanceView();
        EXPECT_FALSE (showsAScrollBar (editor.getMainView()));

        if (c.designSize != juce::Point<int>())
        {
            EXPECT_EQ (juce::Point<int> (view.getDesignWidth(), view.getDesignHeight()), c.designSize);
        }

        // The next pass needs an editor that starts without this one's view state.
        closeEditor();
    }
}
