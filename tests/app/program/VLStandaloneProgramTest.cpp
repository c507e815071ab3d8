// The built program, started as a user starts it: each run has a user's own HOME and
// runtime folder, a working folder and arguments, and shows its window on the suite's
// virtual display.

#include "VLStandaloneRun.h"
#include "VLUITestSupport.h"
#include "VLX11Windows.h"
#include "support/VLTestSupport.h"
#include "vst3host/VLX11WindowPixels.h"

#include <set>

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Ceiling for each single wait, not a delay: pollUntil returns as soon as its condition holds, so
// the full 30 seconds pass only when something fails.
constexpr int startTimeoutMs = 30000;

class StandaloneProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A second copy's own folder holds a bundle and a text file the first copy's lacks.
        writePreset (first.getChildFile ("dir with space/X.vlpreset"));
        writePreset (second.getChildFile ("Strings.vlbundle/Strings.vlpreset"));
        // Written after the preset above, whose writePreset call has already created this folder.
        second.getChildFile ("notes.txt").replaceWithText ("not a preset");
    }

    // An ASSERT leaves only this helper, not SetUp, but the fatal failure still keeps the test's
    // body from running.
    static void writePreset (const juce::File& file)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<Vellichordium><groups/></Vellichordium>"));
    }

    /** Whether this user's runs have logged loading the named preset file. */
    static bool hasLoaded (const vltest::ProgramUser& u, const juce::String& fileName)
    {
        // Both texts must stand on one line. The logs cover all of this user's runs, so a test has
        // to look for a file that none of the user's earlier runs loaded.
        for (const auto& line : juce::StringArray::fromLines (u.readLogs()))
            if (line.contains ("Loading preset from URL:") && line.contains (fileName))
                return true;

        return false;
    }

    /** Until the run listens for later copies and shows its window. */
    static ::testing::AssertionResult waitUntilRunning (const vltest::ProgramUser& u, vltest::StandaloneRun& run, int windows = 1)
    {
        // The socket file alone proves little, as a killed copy leaves one behind, and the windows
        // are counted over the whole display, whoever owns them. So a second copy beside a first
        // must be awaited with windows = 2. isRunning comes last to catch a run that ended
        // meanwhile.
        if (vltest::pollUntil ([&] { return u.getSocketFile().exists() && countVisibleWindowsNamed ("Vellichordium") >= windows; },
                               startTimeoutMs)
            && run.isRunning())
            return ::testing::AssertionSuccess();

        // isRunning has to be asked before the exit code and signal are read: it is the call that
        // collects them from the ended process.
        return ::testing::AssertionFailure() << "socket " << (u.getSocketFile().exists() ? "present" : "missing") << ", "
                                             << countVisibleWindowsNamed ("Vellichordium") << " windows, "
                                             << (run.isRunning() ? "running" : "ended with status " + juce::String (run.getExitCode())
                                                                                + ", signal " + juce::String (run.getEndingSignal()))
                                             << "\n" << run.getOutput();
    }

    // SIGINT must lead to an orderly exit with status 0; a run that the signal itself ended would
    // show -1 here. After this the process is gone, so its settings file no longer changes.
    static void quit (vltest::StandaloneRun& run)
    {
        run.sendSignal (SIGINT);
        ASSERT_TRUE (run.waitForExit (startTimeoutMs)) << run.getOutput();
        EXPECT_EQ (run.getExitCode(), 0) << run.getOutput();
    }

    // Declared first, since the members below build their paths from it while they are
    // initialised.
    vltest::ScopedTempFolder root;
    vltest::ProgramUser user { root.getChildFile ("user") };
    juce::File first { root.getChildFile ("first") };
    juce::File second { root.getChildFile ("second") };
};

TEST_F (StandaloneProgramTest, OpensTheNamedPresetAndStartsWithoutTheLastRunsState)
{
    // The last run's plug-in state, which this run must not restore.
    ASSERT_TRUE (user.getStandaloneSettingsFile().getParentDirectory().createDirectory());
    // LastRunsPreset is a marker that the end of the test looks for in the logs. shouldMuteInput
    // is the counterpart: it must survive, which shows that only the plug-in state is emptied and
    // the rest of the settings kept.
    ASSERT_TRUE (user.getStandaloneSettingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"filterState\" val=\"" + juce::Base64::toBase64 ("<Vellichordium name='LastRunsPreset'/>") + "\"/>\n"
        "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n</PROPERTIES>\n"));

    // Both paths are relative to the working folder. The first names no existing file, so the
    // program has to go on to the second, whose space must not split it in two.
    vltest::StandaloneRun run (user, first, { "Missing.vlpreset", "dir with space/X.vlpreset" });
    ASSERT_TRUE (run.started());
    ASSERT_TRUE (waitUntilRunning (user, run));
    EXPECT_TRUE (vltest::pollUntil ([&] { return hasLoaded (user, "X.vlpreset"); }, startTimeoutMs)) << user.readLogs();

    quit (run);

    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (user.getStandaloneSettingsFile(), options);
    // getValue gives an empty string for an absent key too, so only containsKey tells an emptied
    // value from a removed one.
    EXPECT_TRUE (settings.containsKey ("filterState"));
    EXPECT_EQ (settings.getValue ("filterState"), juce::String());
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");
    EXPECT_FALSE (user.readLogs().contains ("LastRunsPreset"));

    // No JACK server runs here: the device scan's failed probe is logged, not printed.
    EXPECT_FALSE (run.getOutput().contains ("Cannot connect to server")) << run.getOutput();
    EXPECT_FALSE (run.getOutput().contains ("jack server is not running")) << run.getOutput();
}

TEST_F (StandaloneProgramTest, ItsWindowShowsTheInstrumentsEditor)
{
    vltest::StandaloneRun run (user, first, {});
    ASSERT_TRUE (run.started());
    ASSERT_TRUE (waitUntilRunning (user, run));

    int width = 0, height = 0;
    const auto window = findVisibleWindowNamed ("Vellichordium", width, height);
    // Width and height are set only when a window was found, so the test must stop here otherwise.
    ASSERT_NE (window, 0ul);
    EXPECT_GE (width, 812);
    EXPECT_GE (height, 375);

    // The editor's background picture, not a plain fill, once the program has drawn it.
    std::vector<std::uint32_t> pixels;
    // The pixels live outside the lambda so that the last reading is still there for the
    // screenshot. A plain fill counts as one colour and an empty reading as none, so both lead to
    // another try.
    const auto drawn = vltest::pollUntil ([&]
    {
        pixels = vltest::readX11WindowPixels (window, 0, 0, width, height);
        return std::set<std::uint32_t> (pixels.begin(), pixels.end()).size() > 50;
    }, startTimeoutMs);
    EXPECT_TRUE (drawn);

    // Guards the indexing below, which needs a full reading: at width 812, the pixel x = 3, y = 2
    // is element 2 * 812 + 3 = 1627. The picture is saved even when the colour check failed, to
    // show what was there.
    if (pixels.size() == (size_t) (width * height))
    {
        juce::Image picture (juce::Image::RGB, width, height, false);

        // The OR makes each pixel opaque whatever its top byte holds: 0x00336699 becomes
        // 0xff336699.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | pixels[(size_t) (y * width + x)])));

        vltest::ui::saveScreenshot (picture, "standalone", "window");
    }

    quit (run);
}

TEST_F (StandaloneProgramTest, ALaterStartHandsItsFilesToTheRunningCopyAndEnds)
{
    vltest::StandaloneRun running (user, first, {});
    ASSERT_TRUE (waitUntilRunning (user, running));

    // Relative to the later copy's folder, which the running copy's lacks; the scan
    // goes on past the text file.
    vltest::StandaloneRun later (user, second, { "notes.txt", "\"Strings.vlbundle\"" });
    // No shell strips the quotes around Strings.vlbundle, so they reach the program as part of the
    // argument and it has to cope with them.
    ASSERT_TRUE (later.waitForExit (startTimeoutMs)) << later.getOutput();
    EXPECT_EQ (later.getExitCode(), 0) << later.getOutput();
    // Still polled after the later copy's end, because the running copy may load the file only
    // after the hand-over.
    EXPECT_TRUE (vltest::pollUntil ([&] { return hasLoaded (user, "Strings.vlpreset"); }, startTimeoutMs)) << user.readLogs();

    // A start without files only ends; neither showed a window of its own.
    vltest::StandaloneRun bare (user, second, {});
    ASSERT_TRUE (bare.waitForExit (startTimeoutMs)) << bare.getOutput();
    EXPECT_EQ (bare.getExitCode(), 0);
    // The other two copies have ended, so the one window left must be the first copy's.
    EXPECT_EQ (countVisibleWindowsNamed ("Vellichordium"), 1);
    EXPECT_TRUE (running.isRunning());

    quit (running);
}

TEST_F (StandaloneProgramTest, AMalformedHandOverIsLoggedAndTheRunningCopyGoesOn)
{
    vltest::StandaloneRun running (user, first, {});
    ASSERT_TRUE (waitUntilRunning (user, running));

    // Zeroed first, because the path is copied below without its terminator and the zeros supply
    // it.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto socketPath = user.getSocketFile().getFullPathName();
    std::memcpy (address.sun_path, socketPath.toRawUTF8(), (size_t) socketPath.getNumBytesAsUTF8());
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    // Also catches a failed socket call, since connect refuses a descriptor of -1.
    ASSERT_EQ (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    const char garbage[] = "VLH1\xff\xff\xff\x7f";
    // Sends the eight bytes without the array's terminating zero. With MSG_NOSIGNAL a connection
    // closed early makes send fail, where SIGPIPE would end the whole test program.
    ASSERT_EQ (::send (fd, garbage, 8, MSG_NOSIGNAL), 8);
    char answer = 0;
    // Blocks until a byte comes or the other side closes; a close gives 0 and leaves answer at 0,
    // so both checks fail.
    EXPECT_EQ (::recv (fd, &answer, 1, 0), 1);
    EXPECT_EQ (answer, 'R');
    ::close (fd);

    EXPECT_TRUE (vltest::pollUntil ([&] { return user.readLogs().contains ("Refused a message from another copy"); }, startTimeoutMs))
        << user.readLogs();

    // A proper hand-over must still work after the refused one, this time with an absolute path.
    vltest::StandaloneRun later (user, second, { second.getChildFile ("Strings.vlbundle").getFullPathName() });
    ASSERT_TRUE (later.waitForExit (startTimeoutMs)) << later.getOutput();
    EXPECT_EQ (later.getExitCode(), 0);
    EXPECT_TRUE (vltest::pollUntil ([&] { return hasLoaded (user, "Strings.vlpreset"); }, startTimeoutMs)) << user.readLogs();

    quit (running);
}

TEST_F (StandaloneProgramTest, AKilledCopyLeavesNothingThatStopsTheNextStart)
{
    {
        vltest::StandaloneRun killed (user, first, {});
        ASSERT_TRUE (waitUntilRunning (user, killed));
        // SIGKILL cannot be caught, so the copy gets no chance to remove its socket file.
        killed.sendSignal (SIGKILL);
        ASSERT_TRUE (killed.waitForExit (startTimeoutMs));
        // The display drops the killed copy's window a moment later; until then it would
        // pass for the next copy's.
        ASSERT_TRUE (vltest::pollUntil ([] { return countVisibleWindowsNamed ("Vellichordium") == 0; }, startTimeoutMs));
    }

    // Without this leftover the rest of the test would prove nothing about stale sockets.
    ASSERT_TRUE (user.getSocketFile().exists()); // left behind, stale

    vltest::StandaloneRun next (user, first, { "dir with space/X.vlpreset" });
    // The stale file already meets the socket half of this wait, so here it is the window that
    // tells when the new copy is up.
    ASSERT_TRUE (waitUntilRunning (user, next));
    EXPECT_TRUE (vltest::pollUntil ([&] { return hasLoaded (user, "X.vlpreset"); }, startTimeoutMs)) << user.readLogs();

    // Reaches the new copy through the same socket path, which shows that it listens there in
    // place of the dead one.
    vltest::StandaloneRun later (user, second, { "Strings.vlbundle" });
    ASSERT_TRUE (later.waitForExit (startTimeoutMs));
    EXPECT_EQ (later.getExitCode(), 0) << later.getOutput();
    EXPECT_TRUE (vltest::pollUntil ([&] { return hasLoaded (user, "Strings.vlpreset"); }, startTimeoutMs)) << user.readLogs();

    quit (next);
}

TEST_F (StandaloneProgramTest, AnotherUserRunsACopyOfTheirOwn)
{
    vltest::ProgramUser otherUser { root.getChildFile ("other") };

    vltest::StandaloneRun mine (user, first, {});
    ASSERT_TRUE (waitUntilRunning (user, mine));

    vltest::StandaloneRun theirs (otherUser, second, { "Strings.vlbundle" });
    // Two windows, because both users share the display; the sockets are apart, as each user has a
    // runtime folder of their own.
    ASSERT_TRUE (waitUntilRunning (otherUser, theirs, 2));
    EXPECT_TRUE (vltest::pollUntil ([&] { return hasLoaded (otherUser, "Strings.vlpreset"); }, startTimeoutMs)) << otherUser.readLogs();
    // Checked only after the other user's load was seen, so a file handed to the wrong copy has
    // had time to show.
    EXPECT_FALSE (hasLoaded (user, "Strings.vlpreset"));

    quit (theirs);
    quit (mine);
}
} // namespace

TEST_F (StandaloneProgramTest, WithoutADisplayItSaysSoAndEndsWithAnErrorInsteadOfCrashing)
{
    // A display no X server answers, as a start over ssh without forwarding sees.
    vltest::StandaloneRun run (user, first, {}, { "DISPLAY=:4242" });
    // Needed before the wait: a run that never started counts as ended, so waitForExit would
    // succeed at once.
    ASSERT_TRUE (run.started());
    ASSERT_TRUE (run.waitForExit (startTimeoutMs)) << run.getOutput();

    // A crash by signal would give -1 here, not 1.
    EXPECT_EQ (run.getExitCode(), 1) << run.getOutput();
    EXPECT_TRUE (run.getOutput().contains ("Vellichordium needs a graphical desktop, but could not open the display \":4242\" (DISPLAY)"))
        << run.getOutput();
    // The override reached only the child, so this still counts on the suite's own display; -1
    // would mean that it could not be opened.
    EXPECT_EQ (countVisibleWindowsNamed ("Vellichordium"), 0);
}

