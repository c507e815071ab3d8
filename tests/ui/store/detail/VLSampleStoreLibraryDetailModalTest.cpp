/*
 * Exercises the store's product detail dialog: what its button and menu do to download, buy,
 * reveal or delete a library, and how its cover arrives. A test makes a product of a given kind,
 * shows the dialog, triggers an action and pumps messages until the state changes. The stack of
 * shown dialogs is the main gauge: one means the detail dialog alone, two means a question or
 * message lies over it. Side effects are read from the server's hit counts, the recorded web
 * pages, the calls made on the screen and the files on disk.
 */
#include "ui/store/detail/VLSampleStoreLibraryDetailModal.h"

#include "foundation/files/VLWebPageOpener.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLYesNoModal.h"
#include "ui/store/account/VLLoginModal.h"
#include "ui/store/detail/VLStoreProductOffer.h"

#include "VLStoreDetailTest.h"

#include "support/VLFakeFileBrowser.h"
#include "support/VLLogCapture.h"

using namespace vltest;
using namespace vltest::ui;

namespace
{
class VLStoreDetailActionsTest : public VLStoreDetailTest
{
protected:
    // Must be declared before the recorder, whose callback appends to it. The list grows over a
    // whole test, so loops clear it first.
    juce::StringArray openedPages;
    ScopedWebPageRecorder pages { [this] (const juce::String& address) { openedPages.add (address); } };

    juce::String topMessage() const
    {
        // When the top dialog is not a message, a marker text is returned instead of following a
        // null pointer, so a comparison fails with a readable value.
        auto* message = topDialog<VLSimpleMessageModal>();
        return message != nullptr ? message->messageLabel.getText() : juce::String ("(no message)");
    }
};
} // namespace

// Tries each way to start a download against the two conditions for it. The folder is asked for
// first, then the login, and only when both are settled does the download begin.
TEST_F (VLStoreDetailActionsTest, ADownloadStartsOnlyOnceALibraryFolderIsChosenAndTheUserIsLoggedIn)
{
    enum class Trigger { actionButton, updateMenuItem, buyMenuItem };
    enum class Expect { locationDialog, loginDialog, download };

    // The purchased row with status 1 and nobody logged in fails both conditions and expects the
    // location dialog, which fixes the order of the questions. Statuses 1, 2 and 3 all lead to
    // that dialog; 0 lets the check go on to the login.
    const struct
    {
        Kind kind;
        Trigger trigger;
        int folderStatus;
        bool loggedIn;
        Expect expected;
    } cases[] = {
        { Kind::free, Trigger::actionButton, 2, true, Expect::locationDialog },
        { Kind::free, Trigger::actionButton, 0, false, Expect::loginDialog },
        { Kind::free, Trigger::actionButton, 0, true, Expect::download },
        // "Buy Product..." on a free product is the same as "GET".
        { Kind::free, Trigger::buyMenuItem, 3, true, Expect::locationDialog },
        { Kind::free, Trigger::buyMenuItem, 0, true, Expect::download },
        { Kind::purchased, Trigger::actionButton, 1, false, Expect::locationDialog },
        { Kind::purchased, Trigger::actionButton, 0, false, Expect::loginDialog },
        { Kind::purchased, Trigger::actionButton, 0, true, Expect::download },
        { Kind::updatable, Trigger::actionButton, 2, true, Expect::locationDialog },
        { Kind::updatable, Trigger::actionButton, 0, false, Expect::loginDialog },
        { Kind::updatable, Trigger::actionButton, 0, true, Expect::download },
        // The menu's update asks the same as the button.
        { Kind::updatable, Trigger::updateMenuItem, 2, true, Expect::locationDialog },
        { Kind::updatable, Trigger::updateMenuItem, 0, false, Expect::loginDialog },
        { Kind::updatable, Trigger::updateMenuItem, 0, true, Expect::download },
    };

    answerDownloadAddresses();
    const std::string addressRequest = downloadAddressPath;
    // The server's count runs on through all the cases, so the expected number is added up
    // alongside it instead of starting again at zero.
    int downloadsAsked = 0;

    for (const auto& c : cases)
    {
        const auto what = juce::String ((int) c.kind) + "/" + juce::String ((int) c.trigger) + "/" + juce::String (c.folderStatus)
                          + (c.loggedIn ? " logged in" : " logged out");
        processor.fileManager.progress.sampleLibraryFolderStatus = c.folderStatus;
        // The token is held or emptied for each case, as the processor and its login state are
        // shared by all of them.
        VLOnlineManagerTestAccess::holdToken (processor.onlineManager, c.loggedIn ? "token-abc" : "", c.loggedIn);

        auto dialog = show (makeProduct (c.kind));

        if (c.trigger == Trigger::actionButton)
            dialog->actionButton.triggerClick();
        else
            dialog->menuItemChosen (c.trigger == Trigger::updateMenuItem ? VLStoreMenuItem::update : VLStoreMenuItem::actionButton);

        // A button's triggerClick is delivered through the message queue, so the result is not
        // there yet. Either a second dialog or a running download ends the wait.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shownModals().size() > 1 || dialog->isDownloading(); })) << what;

        // The last entry is the topmost dialog. When a download starts, that is the detail dialog
        // itself, and its size is then not checked.
        const auto top = shownModals().back()->getBounds();

        switch (c.expected)
        {
            case Expect::locationDialog:
                EXPECT_NE (topDialog<VLSpecifySampleLibraryLocationModal>(), nullptr) << what;
                EXPECT_EQ (top.getWidth(), 320) << what;
                EXPECT_EQ (top.getHeight(), 200) << what;
                break;

            case Expect::loginDialog:
                EXPECT_NE (topDialog<VLLoginModal>(), nullptr) << what;
                EXPECT_EQ (top.getWidth(), 400) << what;
                EXPECT_EQ (top.getHeight(), 180) << what;
                break;

            case Expect::download:
                EXPECT_EQ (shownModals().size(), 1u) << what;
                // Counted before the wait below, which needs the new total.
                ++downloadsAsked;
                break;
        }

        // The store is asked for the download's address exactly when the dialog shows it downloading.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return server.getHits (addressRequest) == downloadsAsked; })) << what;

        EXPECT_EQ (dialog->isDownloading(), c.expected == Expect::download) << what;
        // The progress bar takes up no space unless a download runs. It and the action button swap
        // places: while one is in use the other is out of sight.
        EXPECT_EQ (dialog->progressBar.getBounds().isEmpty(), c.expected != Expect::download) << what;
        EXPECT_NE (dialog->actionButton.isVisible(), c.expected == Expect::download) << what;
        editor.manager.dismissAll();
    }

    // Nothing else asked meanwhile.
    pumpMessagesFor (300);
    // The waits above stop as soon as the count fits, so a surplus request could arrive after
    // them. The pause before this check would bring it to light.
    EXPECT_EQ (server.getHits (addressRequest), downloadsAsked);
}

TEST_F (VLStoreDetailActionsTest, InALowEditorTheLoginDialogIs150High)
{
    // A separate editor, because 170 is below the 180 that the login dialog needs at its full
    // height.
    EditorStandIn low (812, 170);
    auto dialog = std::make_shared<VLSampleStoreLibraryDetailModal> (processor, &screen, makeProduct (Kind::free));
    low.manager.showModal (dialog, 550, 300, true);

    // Called directly rather than through triggerClick, so the login dialog is there on return and
    // no messages need pumping.
    dialog->buttonClicked (&dialog->actionButton);

    const auto modals = shown (low.manager);
    // A fatal check, because the lines below rely on the last entry being the login dialog over
    // the detail dialog.
    ASSERT_EQ (modals.size(), 2u);
    ASSERT_NE (dynamic_cast<VLLoginModal*> (modals.back()), nullptr);
    EXPECT_EQ (modals.back()->getBounds().getHeight(), 150);
}

TEST_F (VLStoreDetailActionsTest, WhatIsNotOwnedIsSoldOnTheWebSiteEvenWhenInstalled)
{
    // Being installed makes no difference to the button: without ownership it leads to the web
    // site, just as for a product that was never downloaded.
    for (const auto kind : { Kind::priced, Kind::installedNotOwned })
    {
        openedPages.clear();
        auto dialog = show (makeProduct (kind));
        dialog->actionButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shownModals().size() > 1; }));

        // The user gets both, the message in the plug-in and the product's page in the browser.
        EXPECT_EQ (topMessage(), "This product can be purchased via the Tarnwick website.");
        EXPECT_EQ (openedPages, juce::StringArray ("https://www.example.com/products/glass-harp"));
        EXPECT_FALSE (dialog->isDownloading());
        // An empty call list shows that the button did not load the installed library instead.
        EXPECT_TRUE (screen.calls.isEmpty());
        editor.manager.dismissAll();
    }

    // The menu's load still loads what is installed: back to the main view, the dialog closed.
    auto dialog = show (makeProduct (Kind::installedNotOwned));
    dialog->menuItemChosen (VLStoreMenuItem::loadLibrary);
    EXPECT_EQ (screen.calls, juce::StringArray ("showMainView"));
    EXPECT_TRUE (dialog->dismissed);
    EXPECT_TRUE (shownModals().empty());
}

TEST_F (VLStoreDetailActionsTest, TheProductPageOpensOnlyForAPlainWebAddress)
{
    // An address is refused for either of two reasons: it contains a character with a meaning in a
    // shell, such as $, a backtick or a quote, or its scheme is not http or https. A query and a
    // fragment are allowed, as in "/p?id=7#top". An empty address is refused and logged like the
    // others.
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {
        { "https://www.example.com/products/glass-harp", true },
        { "http://www.example.com/p?id=7#top", true },
        { "https://www.example.com/$(touch /tmp/x)", false },
        { "https://www.example.com/`id`", false },
        { "https://www.example.com/\"glass\"", false },
        { "https://www.example.com/it's", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "ftp://www.example.com/glass", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        openedPages.clear();
        // Made anew for each address, so that the count below covers this attempt alone.
        LogCapture logged;
        auto product = makeProduct (Kind::priced);
        product->url = c.url;
        show (product)->menuItemChosen (VLStoreMenuItem::websiteListing);

        EXPECT_EQ (openedPages.size(), c.opened ? 1 : 0) << c.url;
        const auto refusal = "The page of store product 7 was not opened: \"" + juce::String (c.url) + "\"";
        // A refusal is logged exactly once, with the address in quotes, and an opened page leaves
        // no such line.
        EXPECT_EQ (logged.count (refusal), c.opened ? 0 : 1) << c.url;
        editor.manager.dismissAll();
    }
}

TEST_F (VLStoreDetailActionsTest, RevealShowsAPlainFolderItselfAndALibraryInTheFolderThatHoldsIt)
{
    FakeFileBrowser fileBrowser;
    // The name holds a space and a command substitution. Were it passed through a shell, a file
    // named "y" would appear, which the end of the test looks for.
    const auto plain = library.getChildFile ("Quillon $(touch y)");
    const auto bundle = library.getChildFile ("Seven.vlbundle");
    const auto archive = library.getChildFile ("Seven.vllibrary");
    // Creating the file also creates the folders above it, which makes the plain library a real
    // folder.
    plain.getChildFile ("Main.vlpreset").create();
    archive.create();

    const struct
    {
        juce::File libraryPath;
        juce::File shown;
    } cases[] = {
        { plain, plain },
        { bundle, library },
        { archive, library },
    };

    auto product = makeProduct (Kind::installed);
    auto dialog = show (product);

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        // The product is changed under the open dialog, which therefore has to read the path anew
        // each time the menu item is chosen.
        product->sampleLibraries.getReference (0).fileUrl = juce::URL (cases[i].libraryPath);
        dialog->menuItemChosen (VLStoreMenuItem::revealLibrary);
        // The starts add up over the rounds, so round i waits for i + 1 of them.
        ASSERT_TRUE (fileBrowser.waitForStarts (i + 1)) << cases[i].libraryPath.getFullPathName();
        // The file browser must get the path as one single argument, with spaces and symbols
        // unchanged.
        EXPECT_EQ (fileBrowser.getStarts()[i], juce::StringArray (cases[i].shown.getFullPathName()));
    }

    // A library that has gone shows nothing; nothing ran a name through a shell.
    product->sampleLibraries.getReference (0).fileUrl = juce::URL (library.getChildFile ("Gone.vlbundle"));
    dialog->menuItemChosen (VLStoreMenuItem::revealLibrary);
    pumpMessagesFor (200);
    // Still three starts after the pause, one for each case above, so the missing library caused
    // none.
    EXPECT_EQ (fileBrowser.getStarts().size(), (int) std::size (cases));
    EXPECT_FALSE (library.getChildFile ("y").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("y").exists());
}

TEST_F (VLStoreDetailActionsTest, DeletingAsksFirstAndRefusesTheLoadedLibrary)
{
    auto product = makeProduct (Kind::installed);
    auto dialog = show (product);
    const auto folder = library.getChildFile ("Seven.vlbundle");

    // Opens the question and checks its wording and size each time. It returns null when no
    // question is on top, so callers have to test the result before pressing a button.
    const auto ask = [&]
    {
        dialog->menuItemChosen (VLStoreMenuItem::deleteLibrary);
        auto* question = topDialog<VLYesNoModal>();

        if (question != nullptr)
        {
            EXPECT_EQ (question->questionLabel.getText(), "Are you sure you want to\ndelete this sample library?");
            EXPECT_EQ (question->getBounds().getWidth(), 300);
            EXPECT_EQ (question->getBounds().getHeight(), 150);
        }

        return question;
    };

    // "No" keeps everything.
    auto* question = ask();
    ASSERT_NE (question, nullptr);
    saveScreenshot (editor, "store-detail", "detail-delete-question");
    // The second button is "No". The click arrives through the message queue, hence the wait until
    // the detail dialog is alone again.
    question->secondButton.triggerClick();
    pumpMessagesUntil ([&] { return shownModals().size() == 1; });
    EXPECT_TRUE (folder.isDirectory());

    // The loaded library stays.
    processor.fileManager.libraryUrl = juce::URL (folder.getChildFile ("Main.vlpreset"));
    // What is loaded is a preset inside the library's folder, not the folder itself, and that is
    // enough to count as the loaded library.
    question = ask();
    ASSERT_NE (question, nullptr);
    question->firstButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return topDialog<VLSimpleMessageModal>() != nullptr; }));
    EXPECT_EQ (topMessage(), "You can't delete the currently loaded library.");
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (product->sampleLibraries.size(), 1);
    EXPECT_TRUE (screen.calls.isEmpty());
    // Closes the message alone, so the same detail dialog can ask once more.
    editor.manager.dismissModal (shownModals().back());

    // Once another preset plays, it goes, and the tile is told.
    processor.fileManager.libraryUrl = {};
    question = ask();
    ASSERT_NE (question, nullptr);
    question->firstButton.triggerClick();
    // The product's list is emptied as part of a successful deletion, so it marks the moment when
    // the results can be checked.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return product->sampleLibraries.isEmpty(); }));
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (dialog->actionButton.getButtonText(), "DOWNLOAD");
    // The screen is told once, with the product's number, and no other call is made on it.
    EXPECT_EQ (screen.calls, juce::StringArray ("refreshStoreTile 7"));
    EXPECT_EQ (shownModals().size(), 1u);
}

TEST_F (VLStoreDetailActionsTest, AFailedDeletionLeavesTheDialogAsItWas)
{
    auto product = makeProduct (Kind::installed);
    auto dialog = show (product);

    // Without its product row the deletion reports failure.
    const auto row = processor.database.getProductByProductId (7);
    // The open dialog keeps its own product object, so the menu still offers the deletion although
    // the database no longer knows the product.
    ASSERT_TRUE (processor.database.removeProduct (row));

    dialog->menuItemChosen (VLStoreMenuItem::deleteLibrary);
    auto* question = topDialog<VLYesNoModal>();
    ASSERT_NE (question, nullptr);
    question->firstButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownModals().size() == 1; }));

    EXPECT_EQ (product->sampleLibraries.size(), 1);
    // The button would read "DOWNLOAD" after a deletion that worked. "LOAD" shows that the library
    // still counts as installed.
    EXPECT_EQ (dialog->actionButton.getButtonText(), "LOAD");
    EXPECT_TRUE (screen.calls.isEmpty());
}

TEST_F (VLStoreDetailActionsTest, AClickOutsideTheDeleteQuestionClosesItAndTheDialogUnderIt)
{
    auto product = makeProduct (Kind::installed);
    auto dialog = show (product);
    TestWindow window (editor);

    dialog->menuItemChosen (VLStoreMenuItem::deleteLibrary);
    ASSERT_EQ (shownModals().size(), 2u);
    // A single click outside takes down the question and the detail dialog together, and it counts
    // as no answer, so nothing is deleted.
    window.click ({ 5.0f, 5.0f });

    EXPECT_TRUE (shownModals().empty());
    EXPECT_EQ (product->sampleLibraries.size(), 1) << "closed without an answer";
    EXPECT_TRUE (library.getChildFile ("Seven.vlbundle").isDirectory());
}

TEST_F (VLStoreDetailActionsTest, TheMenuOpensAtTheMouseWithTheStatesItems)
{
    // Needed for the last step: a free product asks for a login first when nobody is logged in,
    // and no download would start.
    logIn();
    auto dialog = show (makeProduct (Kind::free));
    TestWindow window (editor);

    // The menu opens in a window of its own, which has to be waited for before it can be pictured
    // or pressed.
    window.clickOn (dialog->menuButton);
    auto* menuWindow = waitForMenuWindow (editor);
    ASSERT_NE (menuWindow, nullptr);
    saveScreenshot (pictureWithMenu (editor, *menuWindow), "store-detail", "detail-get-menu");

    ASSERT_TRUE (pressMenuEntry (*menuWindow, "Buy Product..."));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return dialog->isDownloading(); }));
    EXPECT_FALSE (dialog->actionButton.isVisible());
}

TEST_F (VLStoreDetailActionsTest, ACoverNotInMemoryIsLoadedInTheBackgroundAndShownWhenItArrives)
{
    juce::Image picture (juce::Image::RGB, 120, 90, true);
    juce::Graphics (picture).fillAll (juce::Colours::teal);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));

    LoopbackStoreServer::Reply served;
    // The length is passed explicitly, because PNG data contains zero bytes and would be cut short
    // at the first one if read as a C string.
    served.body = std::string ((const char*) png.getData(), png.getDataSize());
    served.headers = { { "Content-Type", "image/png" } };
    // Holds the picture back long enough for the check right after opening to find the cover still
    // empty.
    served.delayMs = 200;
    server.setRoute ("GET", "/covers/7.png", served);

    LoopbackStoreServer::Reply missing;
    missing.status = 404;
    server.setRoute ("GET", "/covers/gone.png", missing);

    for (const auto* path : { "/covers/7.png", "/covers/gone.png" })
    {
        const bool arrives = juce::String (path) == "/covers/7.png";
        auto product = makeProduct (Kind::priced);
        product->thumbnail = server.address (path);
        auto dialog = show (product);

        // Opening never waits for the picture, nor shows the tiles' placeholder.
        EXPECT_FALSE (dialog->cover.getImage().isValid()) << path;

        if (arrives)
        {
            ASSERT_TRUE (pumpMessagesUntil ([&] { return dialog->cover.getImage().isValid(); })) << path;
            // The size of 120 by 90 identifies the picture as the one served.
            EXPECT_EQ (dialog->cover.getImage().getBounds(), picture.getBounds());
        }
        else
        {
            // A missing picture gives no visible change to wait for. The hit is needed as well as
            // the loading count, because the count could also read zero before loading has begun.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getHits (path) > 0 && product->thumbnailLoading.load() == 0; }));
            // Extra time for anything that might still be put on the cover after the failed load.
            pumpMessagesFor (300);
            EXPECT_FALSE (dialog->cover.getImage().isValid()) << path;
        }

        editor.manager.dismissAll();
    }
}
