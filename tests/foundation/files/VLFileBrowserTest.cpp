/*
 * Runs the file browser helpers against a fake browser that records the arguments of each start,
 * so the tests can compare what was launched with what was asked for. Launches are detached and
 * finish in their own time, so a test waits for the expected number of starts before it reads
 * them. The last test goes one layer down and calls startDetachedProcess directly, checking its
 * result and that no child process remains.
 */
#include "foundation/files/VLFileBrowser.h"
#include "support/VLFakeFileBrowser.h"
#include "support/VLScopedEnvironmentVariable.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace
{
TEST (FileBrowser, FolderNamesReachTheBrowserAsOneArgumentAndNoShellReadsThem)
{
    vltest::FakeFileBrowser browser;
    vltest::ScopedTempFolder scratch;

    // Each would run a command if any shell saw the name.
    const juce::String names[] =
    {
        "My Libraries",
        "quote\" ; touch injected-1 ; \"",
        "single' ; touch injected-2 ; '",
        "$(touch injected-3)",
        "`touch injected-4`",
        "back\\slash & touch injected-5",
        "Biblioth\xc3\xa8ques",
        "-n",
    };

    for (const auto& name : names)
    {
        const auto folder = scratch.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory().wasOk()) << name;
        EXPECT_TRUE (showFolderInFileBrowser (folder)) << name;
    }

    // The launched programs run on their own, so their records may arrive after the calls have
    // returned, and in another order than the names.
    ASSERT_TRUE (browser.waitForStarts (juce::numElementsInArray (names)));
    const auto starts = browser.getStarts();
    ASSERT_EQ (starts.size(), juce::numElementsInArray (names));

    // Each start must equal a one-element array: a name split at its space, or an extra option,
    // would give another array and fail.
    for (const auto& name : names)
        EXPECT_TRUE (starts.contains (juce::StringArray (scratch.getChildFile (name).getFullPathName()))) << name;

    // The injected commands use relative names, so a shell would create the files in its working
    // directory; both likely folders are checked.
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_FALSE (scratch.getChildFile ("injected-" + juce::String (i)).exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected-" + juce::String (i)).exists());
    }
}

TEST (FileBrowser, OnlyExistingPathsAreShownAndAFileShowsItsFolder)
{
    vltest::FakeFileBrowser browser;
    vltest::ScopedTempFolder scratch;
    const auto file = scratch.getChildFile ("Pads/Warm.vlpreset");
    ASSERT_TRUE (file.create().wasOk());

    EXPECT_FALSE (showFolderInFileBrowser (scratch.getChildFile ("missing")));
    EXPECT_FALSE (showFolderInFileBrowser (file));               // a file is no folder to open
    EXPECT_FALSE (showFolderInFileBrowser (juce::File()));
    EXPECT_FALSE (revealInFileBrowser (scratch.getChildFile ("missing/Warm.vlpreset")));
    EXPECT_FALSE (revealInFileBrowser (juce::File()));

    EXPECT_TRUE (revealInFileBrowser (file));
    EXPECT_TRUE (revealInFileBrowser (scratch.getFolder()));

    ASSERT_TRUE (browser.waitForStarts (2));
    // The wait above ends once two starts are in; this pause gives a start from one of the refused
    // calls time to show up as a third.
    vltest::pumpMessagesFor (50);
    const auto starts = browser.getStarts();
    ASSERT_EQ (starts.size(), 2);
    EXPECT_TRUE (starts.contains (juce::StringArray (file.getParentDirectory().getFullPathName())));
    EXPECT_TRUE (starts.contains (juce::StringArray (scratch.getFolder().getFullPathName())));
}

TEST (FileBrowser, NothingStartsWithoutADesktopSession)
{
    vltest::FakeFileBrowser browser;
    vltest::ScopedTempFolder scratch;

    {
        vltest::ScopedEnvironmentVariable noDisplay ("DISPLAY", nullptr);
        EXPECT_FALSE (hasDesktopSession());
        EXPECT_FALSE (showFolderInFileBrowser (scratch.getFolder()));
        EXPECT_FALSE (revealInFileBrowser (scratch.getFolder()));
    }

    {
        // An empty DISPLAY does not stop a Wayland display from counting as a session.
        vltest::ScopedEnvironmentVariable noDisplay ("DISPLAY", "");
        vltest::ScopedEnvironmentVariable wayland ("WAYLAND_DISPLAY", "wayland-0");
        EXPECT_TRUE (hasDesktopSession());
    }

    EXPECT_FALSE (browser.getLog().exists());
}

TEST (FileBrowser, AProgramThatCannotStartIsReportedAndLeavesNoChildBehind)
{
    vltest::ScopedTempFolder scratch;
    // The script has a proper first line but no execute permission, so it is the permission that
    // makes the start fail.
    const auto notExecutable = scratch.getChildFile ("not-a-program");
    ASSERT_TRUE (notExecutable.replaceWithText ("#!/bin/sh\n"));

    EXPECT_FALSE (startDetachedProcess ({ "vl-no-such-program-anywhere" }));
    EXPECT_FALSE (startDetachedProcess ({ notExecutable.getFullPathName() }));
    EXPECT_FALSE (startDetachedProcess ({}));

    const auto marker = scratch.getChildFile ("ran");
    // With sh -c, the first argument after the command text becomes $0, so the path arrives as
    // data and needs no quoting of its own.
    EXPECT_TRUE (startDetachedProcess ({ "/bin/sh", "-c", "touch \"$0\"", marker.getFullPathName() }));
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return marker.exists(); }));

    // The program was handed to the system: nothing of ours is left to wait for.
    errno = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and a process id for one that ended
    // uncollected; -1 with ECHILD means there is no child at all.
    EXPECT_EQ (waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}
} // namespace
