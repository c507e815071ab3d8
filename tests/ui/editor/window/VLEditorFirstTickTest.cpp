// The editor's first effective timer tick: the update check on its task thread and the
// first-run dialogs.

#include "VLEditorTestFixture.h"

#include "ui/store/version/VLVersionChecker.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"

#include "support/VLLogCapture.h"
#include "support/VLLoopbackStoreServer.h"
#include "support/VLScopedEnvironmentVariable.h"

#include <atomic>

namespace
{
/** A fetch that holds the check until the thread is asked to stop, recording what it saw. */
struct LatchedFetch
{
    // The flags are atomic because the fetch sets them on the check's thread while the test reads
    // them on its own. They turn true in the order of their declaration.
    std::atomic<bool> entered { false };
    std::atomic<bool> sawStopRequest { false };
    std::atomic<bool> returned { false };

    // The function keeps a pointer to this object, which must therefore outlive every check that
    // uses it. The test declares the latch before the ScopedFetch, so the latch is destroyed
    // later.
    VLVersionChecker::Fetch make()
    {
        return [this] (const std::function<bool()>& shouldStop) -> std::unique_ptr<VLLatestVersionInfo>
        {
            entered = true;

            // Has no time limit of its own: only a stop request ends the loop, so a test using it
            // must close the editor.
            while (! shouldStop())
                juce::Thread::sleep (1);

            sawStopRequest = true;
            returned = true;
            // A much newer version on purpose: if the result of a stopped check were still used, a
            // dialog would appear and the test would notice.
            return std::make_unique<VLLatestVersionInfo> (VLLatestVersionInfo { "99.0.0", "Everything is new." });
        };
    }
};

// Answers at once with the given version. The version is copied into the function, but calls is
// only pointed to, so the counter must live as long as the fetch is in use.
VLVersionChecker::Fetch answering (const juce::String& version, std::atomic<int>* calls = nullptr)
{
    return [version, calls] (const std::function<bool()>&)
    {
        if (calls != nullptr)
            ++*calls;

        return std::make_unique<VLLatestVersionInfo> (VLLatestVersionInfo { version, "Notes of " + version });
    };
}
} // namespace

TEST_F (VLEditorTest, ClosingTheEditorStopsABlockedUpdateCheckWhichThenShowsNothing)
{
    processor->settings->setValue ("welcomeScreenAlreadyShown", true);
    LatchedFetch latch;
    VLVersionChecker::ScopedFetch fetch (latch.make());

    auto& editor = openEditor();
    // Calls the tick directly instead of waiting for the timer.
    editor.timerCallback();
    // Closing before the fetch has begun would prove nothing about a blocked check, so the test
    // waits until it is inside.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return latch.entered.load(); }));

    closeEditor();

    // The destructor waited for the check, which ended because it was asked to.
    EXPECT_TRUE (latch.sawStopRequest);
    EXPECT_TRUE (latch.returned);

    // Nothing posted by the check reaches a later editor or crashes on the closed one.
    vltest::pumpMessagesFor (200);
    auto& reopened = openEditor();
    vltest::pumpMessagesFor (100);
    EXPECT_EQ (vltest::findShown<VLVersionChecker> (reopened.getModalManager()), nullptr);
}

TEST_F (VLEditorTest, ANewerVersionIsShownAloneAndOlderOnesOrAnOptOutShowNothing)
{
    processor->settings->setValue ("welcomeScreenAlreadyShown", true);

    struct Case { const char* version; bool optedOut; bool shown; int fetches; };
    // The two middle versions are fetched but not shown, so a fetch alone does not lead to a
    // dialog. The last row repeats the newest version with the opt-out, which must prevent the
    // fetch itself: 0 calls.
    const Case cases[] { { "99.0.0", false, true, 1 }, { "1.23.5", false, false, 1 }, { "1.2.0", false, false, 1 }, { "99.0.0", true, false, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.version) + (c.optedOut ? " opted out" : ""));
        // Set in every round, as all rounds share one processor and its settings.
        processor->setShouldQueryForUpdate (! c.optedOut);
        std::atomic<int> fetches { 0 };
        VLVersionChecker::ScopedFetch fetch (answering (c.version, &fetches));

        auto& editor = openEditor();
        editor.timerCallback();
        // The tick that acts also stops the timer, so the first-run work is done once for each
        // editor.
        EXPECT_FALSE (editor.isTimerRunning());

        // A dialog that should appear ends the wait early, so its limit can be long. That none
        // appears can only be shown by letting the time run out, hence the short limit for those
        // rows.
        vltest::pumpMessagesUntil ([&] { return vltest::findShown<VLVersionChecker> (editor.getModalManager()) != nullptr; },
                                   c.shown ? 5000 : 300);
        auto* shown = vltest::findShown<VLVersionChecker> (editor.getModalManager());
        EXPECT_EQ (shown != nullptr, c.shown);
        EXPECT_EQ (fetches.load(), c.fetches);

        if (shown != nullptr)
        {
            EXPECT_EQ (shown->titleLabel.getText(), "Vellichordium Version " + juce::String (c.version));
            EXPECT_EQ (shown->releaseNotes.getText(), "Notes of " + juce::String (c.version));
            EXPECT_EQ (shown->getWidth(), 500);
            EXPECT_EQ (shown->getHeight(), 280);
        }

        closeEditor();
    }
}

TEST_F (VLEditorTest, TheFirstTickWaitsForTheEditorToBeActiveAndForTheLoadToEnd)
{
    VLVersionChecker::ScopedFetch fetch (answering ("1.0.0"));

    // An editor the host has not made its own does not act.
    auto detached = std::make_unique<VLAudioProcessorEditor> (*processor, processor->instrument);
    // This editor was constructed directly and not through the processor, so it is not the active
    // one. The tick does nothing and leaves the timer running, to try again later.
    detached->timerCallback();
    EXPECT_TRUE (detached->isTimerRunning());
    EXPECT_EQ (detached->getVersionChecker(), nullptr);
    detached.reset();

    auto& editor = openEditor();
    // The flag is set by hand to hold the editor in the state of an unfinished load, where a tick
    // must again change nothing.
    processor->fileManager.progress.loading = true;
    editor.timerCallback();
    EXPECT_TRUE (editor.isTimerRunning());

    processor->fileManager.progress.loading = false;
    editor.timerCallback();
    EXPECT_FALSE (editor.isTimerRunning());
    EXPECT_NE (editor.getVersionChecker(), nullptr);
}

TEST_F (VLEditorTest, TheWelcomeDialogAppearsOncePerSettingsFileAndTheLocationDialogOnlyWhileTheFolderIsUnusable)
{
    VLVersionChecker::ScopedFetch fetch (answering ("1.0.0"));
    // With this status the location dialog would be due as well; the welcome dialog comes alone
    // and takes its place in this editor.
    processor->fileManager.progress.sampleLibraryFolderStatus = 2;

    {
        auto& editor = openEditor();
        editor.timerCallback();
        auto* welcome = vltest::findShown<VLWelcomeModal> (editor.getModalManager());
        ASSERT_NE (welcome, nullptr);
        EXPECT_EQ (welcome->getWidth(), 320);
        EXPECT_EQ (welcome->getHeight(), 300);
        EXPECT_EQ (vltest::findShown<VLSpecifySampleLibraryLocationModal> (editor.getModalManager()), nullptr);
        // The setting is already stored while the dialog is still open, so closing the editor
        // without an answer does not bring it back.
        EXPECT_TRUE (processor->settings->getBoolValue ("welcomeScreenAlreadyShown", false));
        closeEditor();
    }

    struct Case { int status; bool locationShown; };

    // The first row has the same status as the block above, so only the stored welcome setting
    // makes the difference. Status 0 alone asks for no folder.
    for (const auto& c : { Case { 2, true }, Case { 1, true }, Case { 3, true }, Case { 0, false } })
    {
        SCOPED_TRACE (c.status);
        processor->fileManager.progress.sampleLibraryFolderStatus = c.status;
        auto& editor = openEditor();
        editor.timerCallback();

        EXPECT_EQ (vltest::findShown<VLWelcomeModal> (editor.getModalManager()), nullptr);
        auto* location = vltest::findShown<VLSpecifySampleLibraryLocationModal> (editor.getModalManager());
        EXPECT_EQ (location != nullptr, c.locationShown);

        if (location != nullptr)
        {
            EXPECT_EQ (location->getWidth(), 320);
            EXPECT_EQ (location->getHeight(), 240);
        }

        closeEditor();
    }
}

TEST_F (VLEditorTest, DontAskAgainWithCancelLeavesTheNextEditorAskingNothing)
{
    vltest::LoopbackStoreServer server;
    const vltest::ScopedEnvironmentVariable webSite ("VL_WEBSITE_BASE_ADDRESS", server.address().toRawUTF8());
    vltest::LoopbackStoreServer::Reply reply;
    // No fetch is replaced in this test: the real one asks the loopback server and reads the
    // version and the notes from this reply. A version of two parts is compared and shown as it
    // stands.
    reply.body = R"({"tag_name": "99.0", "body": "All new."})";
    server.setRoute ("GET", "/vellichordium-versions.json", reply);

    processor = vltest::makePluginProcessor();
    processor->settings->setValue ("welcomeScreenAlreadyShown", true);

    {
        auto& editor = openEditor();
        editor.timerCallback();
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return vltest::findShown<VLVersionChecker> (editor.getModalManager()) != nullptr; }));
        auto* checker = vltest::findShown<VLVersionChecker> (editor.getModalManager());
        EXPECT_EQ (checker->titleLabel.getText(), "Vellichordium Version 99.0");

        vltest::ui::TestWindow window (editor);
        // The toggle comes first, since Cancel closes the dialog that holds both.
        window.clickOn (checker->dontAskAgainToggle);
        window.clickOn (checker->cancelButton);
        EXPECT_EQ (vltest::findShown<VLVersionChecker> (editor.getModalManager()), nullptr);
        closeEditor();
    }

    EXPECT_TRUE (processor->settings->getBoolValue ("dontQueryForUpdate", false));
    EXPECT_EQ (server.getHits ("/vellichordium-versions.json"), 1);

    auto& reopened = openEditor();
    reopened.timerCallback();
    vltest::pumpMessagesFor (300);
    closeEditor();
    // The count is still the one from the first editor, so the second asked for nothing rather
    // than merely hiding the answer.
    EXPECT_EQ (server.getHits ("/vellichordium-versions.json"), 1);
}

TEST_F (VLEditorTest, AnUnreachableOrStalledWebSiteShowsNothingAndTheEditorStillClosesPromptly)
{
    for (const bool reachable : { false, true })
    {
        SCOPED_TRACE (reachable ? "stalled" : "unreachable");
        vltest::LoopbackStoreServer server;
        vltest::LoopbackStoreServer::Reply silent;
        silent.delivery = vltest::LoopbackStoreServer::Delivery::stall;
        server.setRoute ("GET", "/vellichordium-versions.json", silent);

        // The stopped server still gives its address, where now nothing answers.
        if (! reachable)
            server.stop();

        // A stall long enough that only the editor's stop request can end it.
        const vltest::ScopedEnvironmentVariable webSite ("VL_WEBSITE_BASE_ADDRESS", server.address().toRawUTF8());
        const vltest::ScopedEnvironmentVariable stallTimeout ("VL_STORE_TIMEOUT_SECONDS", "600");
        processor = vltest::makePluginProcessor();
        processor->settings->setValue ("welcomeScreenAlreadyShown", true);
        // Starts after the processor is made, so messages from its construction are not captured.
        vltest::LogCapture log;

        auto& editor = openEditor();
        editor.timerCallback();

        // A stalled check must have sent its request, so that closing meets it halfway. An
        // unreachable one only needs time to fail and write its message.
        if (reachable)
            ASSERT_TRUE (server.waitForRequests (1));
        else
            vltest::pumpMessagesFor (300);

        EXPECT_EQ (vltest::findShown<VLVersionChecker> (editor.getModalManager()), nullptr);
        closeEditor();
        vltest::pumpMessagesFor (100);

        // A failed connection is logged once, while a check ended by the closing editor logs no
        // failure.
        EXPECT_EQ (log.count ("Unable to lookup latest version."), reachable ? 0 : 1);
        for (const auto& line : log.getNewMessages())
            EXPECT_FALSE (line.contains ("did not stop within")) << line;
    }
}
