/*
 * Writes snapshot files with chosen header values, runs the snapshot command on them and compares
 * its output to the letter. A good file must print its header on the output stream and nothing on
 * the error stream; a spoiled one must do the reverse. The tests start from the default contents
 * of the writer and change just the fields they need.
 */
#include "VLDevCommandRunner.h"
#include "support/VLSnapshotFileWriter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vltest::CommandResult;

CommandResult runSnapshotCommand (const juce::StringArray& arguments)
{
    return vltest::runVLDevCommand ("snapshot", arguments);
}
} // namespace

TEST (VLDevSnapshot, PrintsTheHeaderOfAGoodFile)
{
    vltest::ScopedTempFolder folder;
    vltest::SnapshotFileContents contents;
    contents.sampleRate = 48000.0f;
    contents.hopSize = 240;
    contents.frameCount = 12;
    contents.loopStart = 2;
    contents.loopEnd = 10;
    contents.releaseStart = 11;
    contents.baseFrequency = 261.625f;
    contents.channelCount = 2;
    // The values set above differ from one another, so a field printed under the wrong name would
    // show up.
    const auto file = vltest::writeSnapshotFile (folder.getChildFile ("voice.hsshot"), contents);

    const auto result = runSnapshotCommand ({ file.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.err, "");
    // The last line is worked out from the header: 240 / 48000 = 0.005 s per frame. The bin count
    // of 64 was not set above and comes from the writer's defaults.
    EXPECT_EQ (result.out, "magic: SSHOT001\n"
                           "sampleRate: 48000\n"
                           "hopSize: 240\n"
                           "frameCount: 12\n"
                           "binCount: 64\n"
                           "loopStart: 2\n"
                           "loopEnd: 10\n"
                           "releaseStart: 11\n"
                           "baseFrequency: 261.625\n"
                           "channels: 2\n"
                           "frameDuration: 0.005 s\n");
}

TEST (VLDevSnapshot, PrintsTheLoadersExactErrorText)
{
    vltest::ScopedTempFolder folder;

    struct Case
    {
        // Changes otherwise good contents in place, so that the error can be traced to what was
        // changed.
        std::function<void (vltest::SnapshotFileContents&)> spoil;
        juce::String expected;
    };

    // The third case breaks two fields at once and expects the message about frames, which fixes
    // the order of the checks. In the last, the header announces 4 frames and one is written: a
    // frame is 64 values of 4 bytes, so 4 * 256 = 1024 bytes are needed and 256 are there.
    for (const auto& c : { Case { [] (auto& s) { s.magic = "SSHOT999"; }, "Not a valid .hsshot file (bad magic bytes)\n" },
                           Case { [] (auto& s) { s.binCount = 32; }, "Unsupported bin count: 32 (expected 64)\n" },
                           Case { [] (auto& s) { s.frameCount = 0; s.channelCount = 3; }, "Snapshot file contains zero frames\n" },
                           Case { [] (auto& s) { s.framesToWrite = 1; },
                                  "Snapshot file is truncated: 4 frames need 1024 bytes after the header, but it holds 256\n" } })
    {
        // Fresh contents for each case keep one spoiled field from carrying over into the next.
        vltest::SnapshotFileContents contents;
        c.spoil (contents);
        const auto file = vltest::writeSnapshotFile (folder.getChildFile ("bad.hsshot"), contents);

        const auto result = runSnapshotCommand ({ file.getFullPathName() });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_EQ (result.out, "");
        EXPECT_EQ (result.err, c.expected);
    }

    // A file that cannot be opened has a message of its own, with the full path in it.
    const auto missing = folder.getChildFile ("missing.hsshot");
    EXPECT_EQ (runSnapshotCommand ({ missing.getFullPathName() }).err, "Cannot open: " + missing.getFullPathName() + "\n");
}

TEST (VLDevSnapshot, NeedsExactlyOneFile)
{
    // Neither of the two names is created, so the usage text shows that the number of arguments
    // was judged and not the files.
    for (const auto& arguments : { juce::StringArray {}, juce::StringArray { "a.hsshot", "b.hsshot" } })
    {
        const auto result = runSnapshotCommand (arguments);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_TRUE (result.err.startsWith ("usage: vldev snapshot")) << result.err;
    }
}
