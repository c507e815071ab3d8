// The update check against a versions document served on this machine: what it asks, which
// replies bring up the dialog, how the dialog is laid out and what its buttons store.

#include "ui/store/version/VLVersionChecker.h"

#include "foundation/files/VLWebPageOpener.h"
#include "processor/core/VLAudioProcessor.h"

#include "ui/shell/modals/VLModalTestSupport.h"

#include "support/VLLogCapture.h"
#include "support/VLLoopbackStoreServer.h"
#include "support/VLScopedEnvironmentVariable.h"

using namespace vltest::ui;

namespace
{
using Reply = vltest::LoopbackStoreServer::Reply;
using Delivery = vltest::LoopbackStoreServer::Delivery;

const std::string documentPath = "/vellichordium-versions.json";

Reply versionsReply (const std::string& body, int status = 200, const char* type = "application/json")
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = { { "Content-Type", type } };
    return reply;
}

class VLVersionCheckerTest : public VLModalTest
{
protected:
    // The order of these members matters: the server must be up before its address goes into the
    // environment, and both variables are set before the processor is made. The limit of one
    // second also keeps the stalled and trickling replies below from holding up the test for long.
    vltest::LoopbackStoreServer server;
    vltest::ScopedEnvironmentVariable webSite { "VL_WEBSITE_BASE_ADDRESS", server.address().toRawUTF8() };
    vltest::ScopedEnvironmentVariable timeout { "VL_STORE_TIMEOUT_SECONDS", "1" };
    std::unique_ptr<VLAudioProcessor> processor = makeVst3Processor();

    static std::unique_ptr<VLAudioProcessor> makeVst3Processor()
    {
        // JUCE gives this type to the next processor constructed, so it is set just before and put
        // back right after. It is where the format=VST3 in the request comes from.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        auto made = std::make_unique<VLAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return made;
    }

    // Reads the stored setting itself, not the checker's toggle; a key that was never written
    // counts as false.
    bool dontQuerySetting() const { return processor->settings->getBoolValue ("dontQueryForUpdate", false); }

    /** A checker that found a newer version, shown as the editor shows it. */
    std::shared_ptr<VLVersionChecker> showNewerVersion (EditorStandIn& editor)
    {
        // In the raw string, \n is JSON's own escape, and parsing turns it into the line break
        // expected in the release notes.
        server.setRoute ("GET", documentPath, versionsReply (R"({"tag_name": "1.24.0", "body": "Faster loading.\nNew reverb."})"));
        auto checker = std::make_shared<VLVersionChecker> (*processor);
        // The check comes first because it fetches what showFetchedVersion puts into the dialog.
        // EXPECT is used since googletest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (checker->checkForNewerVersion());
        checker->showFetchedVersion();
        editor.manager.showModal (checker, 500, 280, false);
        return checker;
    }
};
} // namespace

TEST_F (VLVersionCheckerTest, OnlyAVersionAboveTheRunningOneIsNewer)
{
    // The running version is 1.23.5; missing pieces count 0 and a fourth one is ignored.
    const std::pair<const char*, bool> cases[] =
    {
        { "1.23.6", true }, { "1.24", true }, { "2", true },
        { "1.23.5", false }, { "1.23", false }, { "1.23.5.1", false }, { "0.99.99", false }, { "v2.0.0", false },
    };

    for (const auto& [version, newer] : cases)
        EXPECT_EQ ((VLLatestVersionInfo { version, {} }.isNewerThanRunningVersion()), newer) << version;
}

TEST_F (VLVersionCheckerTest, ItAsksWithSystemVersionFormatAndHostAndShowsANewerReplyLaidOut)
{
    EditorStandIn editor;
    auto checker = showNewerVersion (editor);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].path, documentPath);
    // The host depends on the program running the tests, so the expected value is worked out here
    // and escaped as a URL parameter.
    const auto host = juce::URL::addEscapeChars (juce::PluginHostType().getHostDescription(), true);
    EXPECT_EQ (juce::String (requests[0].query), "os=Linux&version=1.23.5&format=VST3&host=" + host);

    EXPECT_EQ (checker->titleLabel.getText(), "Vellichordium Version 1.24.0");
    EXPECT_EQ (checker->messageLabel.getText(), "A new version is available - would you like to download it?");
    EXPECT_EQ (checker->releaseNotes.getText(), "Faster loading.\nNew reverb.");
    EXPECT_TRUE (checker->releaseNotes.isReadOnly());
    EXPECT_FALSE (checker->dontAskAgainToggle.getToggleState());
    EXPECT_NE (checker->logo, nullptr);
    EXPECT_EQ (checker->logoArea, juce::Rectangle<int> (10, 10, 26, 26));

    // The dialog is 500 by 280. The title starts at 36, where the logo's area of 10 + 26 ends, and
    // the two buttons of 200 leave 30 at each side and 40 between them. The notes caption is
    // expected to have empty bounds.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] =
    {
        { &checker->titleLabel, { 36, 10, 454, 25 } },
        { &checker->messageLabel, { 36, 40, 454, 25 } },
        { &checker->releaseNotes, { 10, 84, 480, 116 } },
        { &checker->downloadButton, { 30, 210, 200, 35 } },
        { &checker->cancelButton, { 270, 210, 200, 35 } },
        { &checker->dontAskAgainToggle, { 270, 250, 200, 20 } },
        { &checker->notesCaption, {} },
    };

    for (const auto& [component, bounds] : layout)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    saveScreenshot (editor, "store", "version-checker-500x280");

    // A tiny dialog lays out nothing below zero.
    checker->setSize (15, 15);
    // The same list is used again for its components; the bounds in it belong to the full size and
    // are not compared.
    for (const auto& [component, bounds] : layout)
        EXPECT_TRUE (component->getWidth() >= 0 && component->getHeight() >= 0);
}

TEST_F (VLVersionCheckerTest, RepliesThatAreNoVersionsDocumentShowNothingAndAreLoggedAtTheDebugLevel)
{
    // The version in this reply is newer, so accepting it would make the check return true. Its 21
    // characters at one a second go far past the limit of one second.
    auto trickle = versionsReply (R"({"tag_name": "9.0.0"})");
    trickle.delivery = Delivery::trickled;
    trickle.chunkBytes = 1;
    trickle.pauseMs = 1000;

    auto stall = versionsReply ({});
    stall.delivery = Delivery::stall;

    // Also a newer version, cut off in the middle, so that a checker taking what had arrived as a
    // whole document would be noticed.
    auto cutShort = versionsReply (R"({"tag_name": "9.0.0", "body": "Everything"})");
    cutShort.delivery = Delivery::cutMidway;

    // The cases go wrong at different stages: text that is no JSON, JSON of the wrong shape, a
    // missing or empty tag_name even where name holds a version, an error page, a very large body,
    // 100000 nested arrays, and replies that do not arrive whole.
    const std::pair<const char*, Reply> cases[] =
    {
        { "not JSON", versionsReply ("version 9.0.0", 200, "text/plain") },
        { "an array", versionsReply (R"([{"tag_name": "9.0.0"}])") },
        { "no tag_name", versionsReply (R"({"name": "9.0.0", "body": "Notes"})") },
        { "an empty tag_name", versionsReply (R"({"tag_name": ""})") },
        { "an HTML 404 page", versionsReply ("<html><body><h1>404 Not Found</h1></body></html>", 404, "text/html") },
        { "10 MB", versionsReply (std::string (10 * 1024 * 1024, ' ') + "x") },
        { "deeply nested", versionsReply (std::string (100000, '[') + std::string (100000, ']')) },
        { "one byte a second", trickle },
        { "a stalled server", stall },
        { "a reply cut short", cutShort },
    };

    for (const auto& [name, reply] : cases)
    {
        SCOPED_TRACE (name);
        // Each round replaces the route and starts a new log capture, so the count of 1 is for
        // this reply alone.
        server.setRoute ("GET", documentPath, reply);
        vltest::LogCapture logLines;
        VLVersionChecker checker (*processor);
        EXPECT_FALSE (checker.checkForNewerVersion());
        EXPECT_EQ (logLines.count ("Unable to lookup latest version."), 1);
    }

    // Below the debug level the line is not written.
    server.setRoute ("GET", documentPath, versionsReply ("no"));
    // Capturing at the detail level leaves out debug lines, so the same kind of failure must now
    // give a count of 0.
    vltest::LogCapture detailOnly (VLLogger::detailLevel);
    VLVersionChecker checker (*processor);
    EXPECT_FALSE (checker.checkForNewerVersion());
    EXPECT_EQ (detailOnly.count ("Unable to lookup latest version."), 0);

    // No server at all.
    const auto requestsBefore = server.getRequests().size();
    // With the server stopped the request cannot be recorded, so the number of requests stays as
    // it was, while the failure is reported and logged like the others.
    server.stop();
    vltest::LogCapture unreachable;
    VLVersionChecker offline (*processor);
    EXPECT_FALSE (offline.checkForNewerVersion());
    EXPECT_EQ (unreachable.count ("Unable to lookup latest version."), 1);
    EXPECT_EQ (server.getRequests().size(), requestsBefore);
}

TEST_F (VLVersionCheckerTest, DownloadOpensTheProductPageAndOnlyCancelStoresTheToggle)
{
    struct Case { const char* button; bool ticked; bool storedAfter; int pagesOpened; };
    // The toggle is stored by one way out, Cancel while ticked. Download and a click outside drop
    // a ticked toggle, and Download alone opens a page.
    const Case cases[] =
    {
        { "Download", true, false, 1 },
        { "Cancel", true, true, 0 },
        { "Cancel", false, false, 0 },
        { "outside", true, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + (c.ticked ? " ticked" : ""));
        // All cases share one processor and its settings. Without this reset the opt-out stored by
        // the ticked Cancel would make the next case's check return false before asking.
        processor->setShouldQueryForUpdate (true);
        juce::StringArray opened;
        // Takes the addresses that would be opened in a web browser for as long as it lives. The
        // list is declared before it because the callback writes into it.
        const ScopedWebPageRecorder recorder ([&] (const juce::String& address) { opened.add (address); });

        EditorStandIn editor;
        auto checker = showNewerVersion (editor);
        TestWindow window (editor);

        if (c.ticked)
            window.clickOn (checker->dontAskAgainToggle);

        EXPECT_EQ (checker->dontAskAgainToggle.getToggleState(), c.ticked);
        EXPECT_FALSE (dontQuerySetting());   // the toggle alone stores nothing

        const juce::String button (c.button);

        if (button == "Download")
            window.clickOn (checker->downloadButton);
        else if (button == "Cancel")
            window.clickOn (checker->cancelButton);
        else
            window.click ({ 5.0f, 5.0f });

        // All the ways out, the click outside included, must leave no dialog showing.
        EXPECT_TRUE (shown (editor.manager).empty());
        EXPECT_EQ (dontQuerySetting(), c.storedAfter);
        EXPECT_EQ (opened.size(), c.pagesOpened);

        if (c.pagesOpened > 0)
        {
            // The product page is on the test server's address because the web site's base address
            // was set to it for these tests.
            EXPECT_EQ (opened[0], server.address ("/product/vellichordium-plugin/"));
        }

        // A stored opt-out stops the next check before it asks anything.
        const auto requestsBefore = server.getRequests().size();
        // A new checker reads the stored setting: after an opt-out its toggle starts ticked and
        // the check returns false with no request. Otherwise the route still serves 1.24.0, so the
        // check returns true after exactly one more request.
        VLVersionChecker next (*processor);
        EXPECT_EQ (next.dontAskAgainToggle.getToggleState(), c.storedAfter);
        EXPECT_EQ (next.checkForNewerVersion(), ! c.storedAfter);
        EXPECT_EQ (server.getRequests().size(), requestsBefore + (c.storedAfter ? 0 : 1));
    }
}
