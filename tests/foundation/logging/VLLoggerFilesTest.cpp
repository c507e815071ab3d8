/*
 * Checks the rules for log files apart from the logger itself: the form of a line, the form of a
 * file name, which names count as the logger's own, and which files the clean-up removes. The
 * clean-up takes the present time, the file just opened and a report function as arguments, so the
 * tests choose the ages freely and collect the report lines. The name rule feeds the clean-up: a
 * file that isn't recognised as the logger's own survives whatever its age.
 */
#include "support/VLTestSupport.h"

#include <foundation/logging/VLLogFiles.h>

#include <gtest/gtest.h>

#include <map>

TEST (VLLogFiles, StampPadsMillisecondsToThreeDigits)
{
    struct Case { int milliseconds; const char* expected; };

    const Case cases[] = {
        { 0,   "2024-03-05 14:07:09.000: m" },
        { 5,   "2024-03-05 14:07:09.005: m" },
        { 42,  "2024-03-05 14:07:09.042: m" },
        { 999, "2024-03-05 14:07:09.999: m" },
    };

    // Months count from 0, so 2 is March. The last argument asks for local time, which makes the
    // expected text the same in every time zone.
    for (const auto& c : cases)
        EXPECT_EQ (VLLogFiles::formatLine (juce::Time (2024, 2, 5, 14, 7, 9, c.milliseconds, true), "m"), c.expected);
}

TEST (VLLogFiles, FileNamePadsTheNumberToFiveDigits)
{
    // The 999 milliseconds must neither appear in the name nor round the second up to 10.
    const juce::Time created (2024, 2, 5, 14, 7, 9, 999, true);

    EXPECT_EQ (VLLogFiles::makeFileName (7, created), "VLLog_00007_2024-03-05_14-07-09.log");
    EXPECT_EQ (VLLogFiles::makeFileName (1, created), "VLLog_00001_2024-03-05_14-07-09.log");
    EXPECT_EQ (VLLogFiles::makeFileName (4217, created), "VLLog_04217_2024-03-05_14-07-09.log");
    EXPECT_EQ (VLLogFiles::makeFileName (99998, created), "VLLog_99998_2024-03-05_14-07-09.log");
}

TEST (VLLogFiles, RecognisesOnlyTheLoggersOwnNames)
{
    // A " (2)" before the extension still counts as the logger's own name. The prefix must match
    // in case and stand at the start, and .log must be the end of the name.
    const std::map<juce::String, bool> cases = {
        { "VLLog_04217_2024-03-05_14-07-09.log",     true },
        { "VLLog_04217_2024-03-05_14-07-09 (2).log", true },
        { "other.log",                               false },
        { "vllog_04217_2024-03-05_14-07-09.log",     false },
        { "VLLog_04217_2024-03-05_14-07-09.txt",     false },
        { "VLLog_04217_2024-03-05_14-07-09.log.bak", false },
        { "MyVLLog_1.log",                           false },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (VLLogFiles::isLogFileName (name), expected) << name;
}

TEST (VLLogFiles, CleanUpDeletesOnlyOwnFilesOlderThanSevenDaysWithinTwoFolderLevels)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getChildFile ("Vellichordium");
    const auto outside = temp.getChildFile ("elsewhere");

    // File times are whole seconds on disk, so "now" is too.
    const auto now = juce::Time ((juce::Time::getCurrentTime().toMilliseconds() / 1000) * 1000);
    const auto sevenDays = juce::RelativeTime::days (7);
    const auto oneSecond = juce::RelativeTime::seconds (1);
    const auto twoWeeks = juce::RelativeTime::days (14);

    // The age is subtracted from "now" to give the file's modification time.
    struct Case { const char* path; juce::RelativeTime age; bool survives; };

    // Seven days exactly is still young enough; one second more is not. The short names, such as
    // VLLog_00002_b.log, carry no date and are deleted all the same, so the age comes from the
    // modification time and not from the name.
    const Case cases[] = {
        { "VLLog_00001_a.log",                     sevenDays,             true },  // exactly seven days
        { "VLLog_00002_b.log",                     sevenDays + oneSecond, false },
        { "VLLog_00003_c.log",                     juce::RelativeTime::hours (1), true },
        { "VLLog_00004_d (2).log",                 twoWeeks,       false },
        { "sub/VLLog_00005_e.log",                 twoWeeks,       false }, // one level down
        { "sub/deeper/VLLog_00006_f.log",          twoWeeks,       false }, // two levels down
        { "sub/deeper/deepest/VLLog_00007_g.log",  twoWeeks,       true },  // three levels down
        { ".VLLog_00008_h.log",                    twoWeeks,       true },  // hidden name
        { ".hidden/VLLog_00009_i.log",             twoWeeks,       true },  // hidden folder
        { "other.log",                             twoWeeks,       true },  // another program's log
        { "sub/plugin.log",                        twoWeeks,       true },
        { "VLLog_00010_j.txt",                     twoWeeks,       true },
        { "VLLog_00011_current.log",               twoWeeks,       true },  // the file just opened
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("x"));
        ASSERT_TRUE (file.setLastModificationTime (now - c.age));
        // Makes sure the disk kept the exact time. If it were rounded, the two cases one second
        // apart would no longer test the limit.
        ASSERT_EQ (file.getLastModificationTime(), now - c.age);
    }

    // A linked folder leading outside, and a link whose time cannot be read.
    const auto outsideLog = outside.getChildFile ("VLLog_00012_k.log");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (outsideLog.replaceWithText ("x"));
    ASSERT_TRUE (outsideLog.setLastModificationTime (now - twoWeeks));
    // The link sits inside the log folder and its target beside it, so a search that followed
    // links would reach the old log outside and delete it.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("linked"), false));
    const auto dangling = folder.getChildFile ("VLLog_00013_dangling.log");
    // The target is never created, so there is no modification time behind this name to judge it
    // by.
    ASSERT_TRUE (juce::File::createSymbolicLink (dangling, temp.getChildFile ("missing").getFullPathName(), false));

    juce::StringArray reports;
    VLLogFiles::deleteOldLogFiles (folder, now, folder.getChildFile ("VLLog_00011_current.log"),
                                   [&reports] (const juce::String& line) { reports.add (line); });

    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.path).exists(), c.survives) << c.path;

    EXPECT_TRUE (outsideLog.exists());
    // exists() follows a link and would be false here even if the link were still in place, so the
    // link itself is asked for.
    EXPECT_TRUE (dangling.isSymbolicLink());

    // The count comes first and the deletions follow it, one line for each file.
    ASSERT_FALSE (reports.isEmpty());
    EXPECT_TRUE (reports[0].startsWith ("Found ") && reports[0].endsWith (" log files.")) << reports[0];

    juce::StringArray deleted;

    for (int i = 1; i < reports.size(); ++i)
        deleted.add (reports[i]);

    // The order in which folders are visited isn't fixed, so the lines are sorted. The sort must
    // respect case: "V" then comes before "s", which is the order of the list below.
    deleted.sort (false);
    juce::StringArray expected;

    for (const auto* path : { "VLLog_00002_b.log", "VLLog_00004_d (2).log", "sub/VLLog_00005_e.log", "sub/deeper/VLLog_00006_f.log" })
        expected.add ("Deleting file " + folder.getChildFile (path).getFullPathName());

    EXPECT_EQ (deleted, expected);
}

TEST (VLLogFiles, CleanUpKeepsOnlyTheNewestFilesUpToTheLimitAndAlwaysTheOneJustOpened)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getChildFile ("Vellichordium");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto now = juce::Time ((juce::Time::getCurrentTime().toMilliseconds() / 1000) * 1000);

    // Two more runs of the last days than are kept; the file just opened is the oldest here,
    // as a clock set back would make it.
    const int numFiles = VLLogFiles::maxKeptFiles + 2;
    juce::Array<juce::File> files;

    for (int i = 0; i < numFiles; ++i)
    {
        const auto file = folder.getChildFile (VLLogFiles::makeFileName (i, now - juce::RelativeTime::minutes (i)));
        ASSERT_TRUE (file.replaceWithText ("x"));
        ASSERT_TRUE (file.setLastModificationTime (now - juce::RelativeTime::minutes (i)));
        files.add (file);
    }

    // Being the oldest, this file would be the first to go if it weren't passed as the current
    // one.
    const auto current = files.getLast();
    VLLogFiles::deleteOldLogFiles (folder, now, current, [] (const juce::String&) {});

    EXPECT_TRUE (current.exists());

    // The current file takes up one of the kept places, which leaves maxKeptFiles - 1 for the
    // newest others. Of the maxKeptFiles + 2 files, those with index maxKeptFiles - 1 and
    // maxKeptFiles are deleted.
    for (int i = 0; i < numFiles - 1; ++i)
        EXPECT_EQ (files[i].exists(), i < VLLogFiles::maxKeptFiles - 1) << i;

    EXPECT_EQ (VLLogFiles::findLogFiles (folder).size(), VLLogFiles::maxKeptFiles);
}

TEST (VLLogFiles, CleanUpOfAMissingFolderFindsNothing)
{
    vltest::ScopedTempFolder temp;
    juce::StringArray reports;

    VLLogFiles::deleteOldLogFiles (temp.getChildFile ("absent"), juce::Time::getCurrentTime(), {},
                                   [&reports] (const juce::String& line) { reports.add (line); });

    // A missing folder is no error: it gives the usual count line and nothing else.
    EXPECT_EQ (reports, juce::StringArray ("Found 0 log files."));
}
