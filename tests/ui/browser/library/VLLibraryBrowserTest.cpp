// The library screen: opening what was chosen on it, and its way back to the main view.

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/library/VLLibraryBrowser.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class VLLibraryBrowserTest : public ::testing::Test
{
protected:
    VLLibraryBrowser& showBrowser()
    {
        editor.showScreen (libraryBrowserScreen, false);
        return *editor.getLibraryBrowser();
    }

    // Writes the smallest preset these tests open, with an empty groups element.
    juce::File writePreset (const juce::String& name)
    {
        const auto file = temp.getChildFile (name + ".vlpreset");
        file.replaceWithText ("<Vellichordium><groups/></Vellichordium>");
        return file;
    }

    // Members are destroyed in reverse order: the editor goes before the processor it refers to,
    // and the folder with the presets goes last.
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    VLAudioProcessorEditor editor { processor, processor.instrument };
};
} // namespace

TEST_F (VLLibraryBrowserTest, AChosenItemOpensByItsRecordOrElseByItsPathAndTheMainViewReturns)
{
    // This file is never written, so the URL is well formed but leads nowhere.
    const auto missing = juce::URL (temp.getChildFile ("Gone.vlpreset"));
    const auto cello = writePreset ("Cello"), viola = writePreset ("Viola"), bass = writePreset ("Bass");

    // opened is the file that should be current after the row. The rows depend on their order: the
    // last one opens nothing and expects bass, left over from the row before.
    struct Case { juce::URL recorded; juce::String path; juce::File opened; };
    const Case cases[] {
        { juce::URL (cello), {}, cello },                                   // the record's own URL
        { juce::URL(), viola.getFullPathName(), viola },                    // no URL: the path alone
        { missing, bass.getFullPathName(), bass },                          // a stale URL: the path
        { missing, temp.getChildFile ("Also gone.vlpreset").getFullPathName(), bass },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.recorded.toString (false) + " | " + c.path);
        // Clears messages left by the previous row, which would otherwise be counted for this one.
        editor.getModalManager().dismissAll();
        const auto before = processor.fileManager.getCurrentPresetUrl().getLocalFile();

        showBrowser().openChosenItem (c.path, c.recorded);

        // A row counts as opening when its file differs from the one current before it. Viola
        // after cello gives true, bass after bass gives false, so neighbouring rows that both open
        // something must name different files.
        const bool opens = c.opened != before;
        EXPECT_EQ (editor.getCurrentScreen(), opens ? (int) mainViewScreen : (int) libraryBrowserScreen);
        EXPECT_EQ (editor.getLibraryBrowser() == nullptr, opens);
        EXPECT_EQ (processor.fileManager.getCurrentPresetUrl().getLocalFile(), c.opened);

        juce::StringArray messages;
        // Modals of other types are skipped, so the check depends only on message dialogs.
        for (auto* modal : editor.getModalManager().getShownModals())
            if (auto* message = dynamic_cast<VLSimpleMessageModal*> (modal))
                messages.add (message->messageLabel.getText());

        // The message must appear exactly when nothing opened; a successful fallback to the path
        // stays silent.
        EXPECT_EQ (messages.contains (VLLibraryBrowser::unableToLoadMessage), ! opens);
    }
}

TEST_F (VLLibraryBrowserTest, TheBackButtonReturnsToTheMainViewAndTheScreenIsMadeAfreshEachVisit)
{
    auto& browser = showBrowser();
    EXPECT_EQ (browser.titleLabel.getText(), "SAMPLE LIBRARIES");
    ASSERT_EQ (browser.tabs.getNumTabs(), 2);
    EXPECT_EQ (browser.tabs.getTabNames(), (juce::StringArray { "SAMPLE STORE", "FILE BROWSER" }));
    EXPECT_EQ (browser.backButton.getBounds(), juce::Rectangle<int> (10, 10, 46, 36));

    vltest::ui::TestWindow window (editor);
    // Leaving the screen ends the life of what browser refers to, so nothing after this click may
    // use it.
    window.clickOn (browser.backButton);

    EXPECT_EQ (editor.getCurrentScreen(), mainViewScreen);
    EXPECT_EQ (editor.getLibraryBrowser(), nullptr);

    // A new reference is taken from the new visit, which starts on the first tab again.
    auto& again = showBrowser();
    EXPECT_EQ (again.tabs.getCurrentTabIndex(), 0);
}
