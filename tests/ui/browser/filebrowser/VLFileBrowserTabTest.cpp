// The file browser as the library screen's "FILE BROWSER" tab: what is chosen there opens
// and the editor returns to the main view; what cannot be opened leaves the screen as it is.

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/library/VLLibraryBrowser.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

using namespace vltest;
using namespace vltest::ui;

namespace
{
// Runs the browser inside a complete editor, with two small libraries on disk, to see what a load
// request does to the screen. Each case shows the tab, finds a library's row, asks for it to be
// loaded by mouse and then checks which screen is current. The browser belongs to the library
// screen and is gone once the editor has returned to the main view.
class VLFileBrowserTabTest : public ::testing::Test
{
protected:
    // Processor and editor exist by now, as members are built first. The folder still counts,
    // because the library screen is shown later.
    VLFileBrowserTabTest()
    {
        for (const auto* name : { "Strings", "Choir" })
        {
            const auto preset = libraryRoot.getChildFile (juce::String (name) + ".vlbundle/" + name + ".vlpreset");
            preset.getParentDirectory().createDirectory();
            preset.replaceWithText ("<Vellichordium><groups/></Vellichordium>");
        }

        processor.fileManager.sampleLibraryFolder = libraryRoot;
    }

    // The returned reference is good while the library screen is shown. Tab 1 is the file browser.
    VLFileBrowser& showFileBrowserTab()
    {
        editor.showScreen (libraryBrowserScreen, false);
        auto* screen = editor.getLibraryBrowser();
        screen->tabs.setCurrentTabIndex (1);
        pumpMessagesFor (30);
        return screen->fileBrowser;
    }

    // Looks at the first level alone, where both libraries lie; null when no name fits.
    VLFileBrowserTreeViewItem* row (VLFileBrowser& browser, const juce::String& name)
    {
        auto& root = browser.getRootItem();

        for (int i = 0; i < root.getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<VLFileBrowserTreeViewItem*> (root.getSubItem (i)); item->path.endsWith (name))
                return item;

        return nullptr;
    }

    /** A point on the item's name in the editor's coordinates (the first click opens the
        pane over the tree's right half). */
    juce::Point<float> rowCentre (VLFileBrowser& browser, VLFileBrowserTreeViewItem& item)
    {
        // The position of an open item covers its sub-items too, so the height is cut down to the
        // item's own row.
        const auto row = item.getItemPosition (false).withHeight (item.getItemHeight());
        const juce::Point<int> inTree (row.getX() + 60, row.getCentreY());
        return editor.getLocalPoint (&browser.treeView, inTree).toFloat();
    }

    juce::StringArray messages()
    {
        juce::StringArray texts;

        for (auto* modal : editor.getModalManager().getShownModals())
            if (auto* message = dynamic_cast<VLSimpleMessageModal*> (modal))
                texts.add (message->messageLabel.getText());

        return texts;
    }

    // Declared first and so destroyed last, after the editor and the processor that use files in
    // it.
    ScopedTempFolder temp;
    const juce::File libraryRoot { temp.getChildFile ("Sample Libraries") };
    VLAudioProcessor processor;
    VLAudioProcessorEditor editor { processor, processor.instrument };
};
} // namespace

TEST_F (VLFileBrowserTabTest, ADoubleClickOnALibraryOpensItAndReturnsToTheMainView)
{
    auto& browser = showFileBrowserTab();
    TestWindow window (editor);
    pumpMessagesFor (30);
    saveScreenshot (editor, "file-browser", "library-screen-tab");

    auto* strings = row (browser, "Strings.vlbundle");
    ASSERT_NE (strings, nullptr);
    window.doubleClick (rowCentre (browser, *strings));

    // Loading finishes through messages, so this waits for the screen to change instead of
    // checking at once.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return editor.getCurrentScreen() == mainViewScreen; }));
    EXPECT_EQ (editor.getLibraryBrowser(), nullptr);
    EXPECT_EQ (processor.fileManager.getCurrentPresetUrl().getLocalFile(),
               libraryRoot.getChildFile ("Strings.vlbundle/Strings.vlpreset"));
    EXPECT_TRUE (messages().isEmpty());
}

TEST_F (VLFileBrowserTabTest, ALibraryDeletedOnDiskBeforeLoadIsReportedAndTheScreenStays)
{
    auto& browser = showFileBrowserTab();
    TestWindow window (editor);
    auto* choir = row (browser, "Choir.vlbundle");
    ASSERT_NE (choir, nullptr);
    choir->setSelected (true, true);
    ASSERT_TRUE (browser.detail.isVisible());

    // Deleted after it was selected, so the pane still offers a library that is no longer there.
    ASSERT_TRUE (libraryRoot.getChildFile ("Choir.vlbundle").deleteRecursively());
    window.clickOn (browser.detail.loadButton);
    // No change is expected to wait for, so a fixed time gives a wrong screen change the chance to
    // happen.
    pumpMessagesFor (100);

    EXPECT_EQ (editor.getCurrentScreen(), libraryBrowserScreen);
    ASSERT_NE (editor.getLibraryBrowser(), nullptr);
    EXPECT_TRUE (messages().contains (VLLibraryBrowser::unableToLoadMessage)) << messages().joinIntoString (" | ");
}
