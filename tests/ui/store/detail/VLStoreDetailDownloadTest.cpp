// The dialog's downloads against the store client and a loopback server.

#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/store/detail/VLSampleStoreLibraryDetailModal.h"

#include "VLStoreDetailTest.h"

#include "store/VLDownloadTest.h"

using namespace vltest;
using namespace vltest::ui;

namespace
{
// Runs the dialog's downloads through the real store client, with archives and failures served by
// a loopback server. A test first sets what the server sends, then opens a dialog with
// startInDialog and pumps messages until the dialog or the recorded events show the expected
// state. Results are read from four places: the dialog, the calls recorded by the screen, the
// client's events in the record, and the library rows. The server's reply has to be set before the
// dialog starts, because the request follows from its button.
class VLStoreDetailDownloadTest : public DownloadTest
{
protected:
    VLStoreDetailDownloadTest()
    {
        processor->fileManager.progress.sampleLibraryFolderStatus = 0;
        holdToken();
        makeOwned (productId, "Strings");
    }

    // Purchased with nothing installed is a state whose action button downloads, whatever the
    // price says.
    std::shared_ptr<VLStoreProduct> makeOwned (const juce::String& id, const juce::String& title)
    {
        auto product = addProduct (id, title, {}, false);
        product->purchased = true;
        product->price = "$9.99";
        return product;
    }

    /** The product's dialog on the overlay, its download started with its action button. */
    std::shared_ptr<VLSampleStoreLibraryDetailModal> startInDialog (const juce::String& id)
    {
        auto dialog = std::make_shared<VLSampleStoreLibraryDetailModal> (*processor, &screen, client().getProductById (id));
        editor.manager.showModal (dialog, 550, 300, true);
        // Calling the handler directly skips the posted message of triggerClick, so the dialog
        // must already be downloading when this returns.
        dialog->buttonClicked (&dialog->actionButton);
        EXPECT_TRUE (dialog->isDownloading());
        return dialog;
    }

    std::vector<VLModal*> shownModals() const    { return editor.manager.getShownModals(); }

    /** An archive that arrives in a few seconds, a little at a time. */
    Reply slowArchive (const std::string& bytes)
    {
        Reply slow;
        slow.body = bytes;
        slow.delivery = Delivery::trickled;
        // 256 bytes with a pause of 20 ms make at most 12,800 bytes a second.
        slow.chunkBytes = 256;
        slow.pauseMs = 20;
        return slow;
    }

    /** A library folder with a preset; with padding, a file of random digits that keeps the archive large. */
    std::string libraryArchive (const char* folder, bool padded = false)
    {
        std::vector<ArchiveEntry> entries { { juce::String (folder) + "/VLLibraryInfo.xml", "<VLLibraryInfo/>" },
                                            { juce::String (folder) + "/Main.vlpreset", minimalPreset } };

        if (padded)
        {
            // The fixed seed gives the same digits on every run. A hex digit carries four bits, so
            // 80,000 of them cannot be packed much below 40,000 bytes; at 256 bytes a chunk that
            // is over 150 pauses, or about three seconds.
            juce::Random random (7);
            juce::String digits;

            while (digits.length() < 80000)
                digits << juce::String::toHexString (random.nextInt64());

            entries.push_back ({ juce::String (folder) + "/padding.txt", digits });
        }

        return zipOf (entries);
    }

    juce::String lastOutcomeMessage (const juce::String& id) const
    {
        // Walks from the newest event back, passing over progress events and other products, so
        // the first match is the product's latest end.
        for (auto it = record.events.rbegin(); it != record.events.rend(); ++it)
            if (it->finished && it->productId == id)
                return it->message;

        // Differs from an empty message, so a product that never finished can be told from one
        // that ended without text.
        return "(none)";
    }

    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    RecordingLibraryScreen screen;
    EditorStandIn editor;
};
} // namespace

TEST_F (VLStoreDetailDownloadTest, ADownloadInstallsTheLibraryRefreshesItsTileLoadsItAndCloses)
{
    serveArchive (libraryArchive ("Strings"));
    auto dialog = startInDialog (productId);

    // The dialog closes itself only after a success, so this wait also covers the installation.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return dialog->dismissed; }));
    EXPECT_EQ (screen.calls, juce::StringArray ({ "refreshStoreTile 7", "showMainView" }));
    EXPECT_EQ (libraryRows().joinIntoString (" | "), "Strings.vlbundle");
    EXPECT_EQ (dialog->getProduct()->sampleLibraries.size(), 1);
    EXPECT_TRUE (shownModals().empty());
    expectNoTemporaryLeftovers();
}

TEST_F (VLStoreDetailDownloadTest, AFailedDownloadShowsTheClientsTextReturnsToIdleAndLeavesNoFile)
{
    Reply missing;
    missing.status = 404;
    serveDownload (missing);
    auto dialog = startInDialog (productId);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! dialog->isDownloading(); }));
    // The dialog has to show the very text the client reported, so the outcome is fetched here for
    // the comparison below.
    const auto outcome = waitForOutcome (productId, 1);
    ASSERT_FALSE (outcome.success);

    // back() on an empty vector is undefined, hence the check before the cast.
    auto* message = shownModals().empty() ? nullptr : dynamic_cast<VLSimpleMessageModal*> (shownModals().back());
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->messageLabel.getText(), outcome.message);
    EXPECT_TRUE (dialog->actionButton.isVisible());
    EXPECT_EQ (dialog->actionButton.getButtonText(), "DOWNLOAD");
    EXPECT_FALSE (dialog->dismissed);
    EXPECT_TRUE (screen.calls.isEmpty());
    EXPECT_TRUE (libraryRows().isEmpty());
    expectNoTemporaryLeftovers();
}

TEST_F (VLStoreDetailDownloadTest, ClosingADialogDuringItsDownloadStopsOnlyThatDownload)
{
    makeOwned ("8", "Keys");
    // Both archives are padded and slow, so the two downloads overlap long enough for one to be
    // closed in the middle.
    serveDownload (slowArchive (libraryArchive ("Strings", true)), productId, "/files/first.zip");
    serveDownload (slowArchive (libraryArchive ("Keys", true)), "8", "/files/second.zip");

    auto first = startInDialog (productId);
    auto second = startInDialog ("8");
    // Progress above zero in both shows that bytes of each have arrived, so the close meets a
    // running download and not one still waiting.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return first->getProgress() > 0.0 && second->getProgress() > 0.0; }));
    saveScreenshot (editor, "store-detail", "detail-two-downloads");

    first->closeButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return first->dismissed; }));

    // Every view hears that the first ended; the second dialog keeps downloading.
    ASSERT_EQ (record.countFinished (productId), 1);
    EXPECT_EQ (lastOutcomeMessage (productId), "The download was cancelled.");
    EXPECT_TRUE (second->isDownloading());
    EXPECT_EQ (shownModals(), std::vector<VLModal*> { second.get() });

    // The second download now runs to its real end, which shows that cancelling the first did not
    // disturb it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return second->dismissed; }));
    EXPECT_EQ (screen.calls, juce::StringArray ({ "refreshStoreTile 8", "showMainView" }));
    EXPECT_EQ (libraryRows ("8").joinIntoString (" | "), "Keys.vlbundle");
    EXPECT_TRUE (libraryRows (productId).isEmpty());
    // Checked after the second has ended, so a late event for the cancelled product would be
    // noticed.
    expectOneOutcomeLast (productId);
    expectOneOutcomeLast ("8");
    expectNoTemporaryLeftovers();
}

TEST_F (VLStoreDetailDownloadTest, ACloseOfEveryDialogDuringADownloadCancelsIt)
{
    Reply silent;
    // The headers promise 100,000 bytes and none follow, so the download can end only by being
    // cancelled or by failing.
    silent.delivery = Delivery::headersThenSilence;
    silent.headers = { { "Content-Length", "100000" } };
    serveDownload (silent);
    auto dialog = startInDialog (productId);
    // Waits until the request for the file has reached the server; an earlier close would test a
    // download that had not got that far.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getHits (downloadPath) > 0; }));

    // As a dialog shown alone does: the dismissed flag stays unset.
    editor.manager.dismissAll();

    EXPECT_FALSE (dialog->dismissed);
    EXPECT_FALSE (dialog->isDownloading());
    // No messages are pumped after dismissAll, so the cancellation must have been reported before
    // it returned.
    ASSERT_EQ (record.countFinished (productId), 1);
    EXPECT_EQ (lastOutcomeMessage (productId), "The download was cancelled.");
    EXPECT_TRUE (shownModals().empty());
    expectNoTemporaryLeftovers();
}
