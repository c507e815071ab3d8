// The dialog's download states as the store client reports them to its listeners.

#include "ui/shell/dialogs/VLSimpleMessageModal.h"

#include "VLStoreDetailTest.h"

using namespace vltest;
using namespace vltest::ui;

namespace
{
// Holds the detail dialog in a running download and plays the store client's part by calling
// downloadProgressChanged and downloadFinished on it directly. The fixture's server stalls the
// address request that the button click sets off, so a started download stays under way until the
// test reports its end or closes the dialog. Each test begins with showDownloading, which needs a
// product kind whose button downloads, and then reads the dialog, the overlay and the calls
// recorded by the screen.
class VLStoreDetailDownloadStateTest : public VLStoreDetailTest
{
protected:
    std::shared_ptr<VLSampleStoreLibraryDetailModal> showDownloading (Kind kind)
    {
        logIn();
        auto dialog = show (makeProduct (kind));
        dialog->actionButton.triggerClick();
        // triggerClick posts the click as a message, so the download begins only once messages are
        // pumped. This is an EXPECT because an ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return dialog->isDownloading(); }));
        return dialog;
    }
};
} // namespace

TEST_F (VLStoreDetailDownloadStateTest, ADownloadShowsTheBarInTheButtonsPlaceAndIgnoresClicksOutside)
{
    auto dialog = showDownloading (Kind::free);
    const auto buttonPlace = juce::Rectangle<int> (280, 162, 260, 36);

    EXPECT_FALSE (dialog->actionButton.isVisible());
    EXPECT_TRUE (dialog->progressBar.isVisible());
    EXPECT_EQ (dialog->progressBar.getBounds(), buttonPlace);
    EXPECT_FALSE (dialog->dismissesOnOutsideClick());

    TestWindow window (editor);
    // The dialog's top left corner lies at (131, 100), so (5, 5) falls on the overlay outside it.
    window.click ({ 5.0f, 5.0f });
    EXPECT_EQ (shownModals().size(), 1u);
    EXPECT_FALSE (dialog->dismissed);

    // Only this product's progress moves the bar.
    dialog->downloadProgressChanged ("8", 0.9);
    // Ids must be compared as text: "07" equals 7 as a number but is not this product.
    dialog->downloadProgressChanged ("07", 0.9);
    EXPECT_EQ (dialog->getProgress(), 0.0);
    dialog->downloadProgressChanged ("7", 0.4);
    EXPECT_EQ (dialog->getProgress(), 0.4);
    pumpMessagesFor (200);      // the bar follows the value on its own timer
    saveScreenshot (editor, "store-detail", "detail-downloading");

    // Another product's end changes nothing.
    dialog->downloadFinished (true, "8", {});
    dialog->downloadFinished (false, "8", "The download failed.");
    EXPECT_TRUE (dialog->isDownloading());
    EXPECT_EQ (shownModals().size(), 1u);
    EXPECT_TRUE (screen.calls.isEmpty());

    // The menu stays usable but starts no second download.
    dialog->menuItemChosen (7);
    pumpMessagesFor (100);
    EXPECT_TRUE (dialog->isDownloading());
    EXPECT_EQ (shownModals().size(), 1u);
}

TEST_F (VLStoreDetailDownloadStateTest, AFailedDownloadShowsTheClientsTextAndReturnsToIdle)
{
    auto dialog = showDownloading (Kind::purchased);
    dialog->downloadFinished (false, "7", "The archive holds no sample library.");

    EXPECT_FALSE (dialog->isDownloading());
    EXPECT_TRUE (dialog->actionButton.isVisible());
    EXPECT_FALSE (dialog->progressBar.isVisible());
    EXPECT_TRUE (dialog->dismissesOnOutsideClick());
    EXPECT_EQ (dialog->actionButton.getButtonText(), "DOWNLOAD");

    // The message lies on top of the dialog, which stays open beneath it. The pointer is used
    // below, so a null has to end the test here.
    auto* message = topDialog<VLSimpleMessageModal>();
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->messageLabel.getText(), "The archive holds no sample library.");
    EXPECT_EQ (message->getBounds().getWidth(), 320);
    EXPECT_EQ (message->getBounds().getHeight(), 150);
    EXPECT_TRUE (screen.calls.isEmpty());
    EXPECT_FALSE (dialog->dismissed);
}

TEST_F (VLStoreDetailDownloadStateTest, ASuccessfulDownloadRefreshesTheTileLoadsTheLibraryAndCloses)
{
    auto dialog = showDownloading (Kind::updatable);
    dialog->downloadFinished (true, "7", {});

    // The comparison includes the order: the tile is refreshed before the main view is shown.
    EXPECT_EQ (screen.calls, juce::StringArray ({ "refreshStoreTile 7", "showMainView" }));
    EXPECT_TRUE (dialog->dismissed);
    EXPECT_TRUE (shownModals().empty());
    EXPECT_FALSE (dialog->isDownloading());
}

TEST_F (VLStoreDetailDownloadStateTest, ClosingTheDialogInAnyWayEndsItsDownload)
{
    // Its close button, and a close of every dialog that leaves the dismissed flag unset.
    for (const bool throughCloseButton : { true, false })
    {
        auto dialog = showDownloading (Kind::free);

        if (throughCloseButton)
        {
            dialog->closeButton.triggerClick();
            // The button's click is posted and has to be pumped, while the effect of dismissAll is
            // checked at once.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return shownModals().empty(); }));
        }
        else
        {
            editor.manager.dismissAll();
        }

        EXPECT_TRUE (shownModals().empty()) << throughCloseButton;
        // True in the first pass and false in the second, so the end of the download cannot depend
        // on this flag.
        EXPECT_EQ (dialog->dismissed, throughCloseButton);
        EXPECT_FALSE (dialog->isDownloading()) << throughCloseButton;

        // The client's word that the download was cancelled opens nothing over a closed dialog->
        dialog->downloadFinished (false, "7", "The download was cancelled.");
        EXPECT_TRUE (shownModals().empty()) << throughCloseButton;
    }
}
