/*
 * Pins down two helpers: writeFileAtomically passes a stream to a writer callback and lets the
 * bytes reach the target only when that callback returns true, and checkFileName sorts a name into
 * valid, empty or invalid. The write test is one story in a single scratch folder, so each step
 * relies on the files the earlier steps left there. Counting the folder's children after each
 * attempt shows that no temporary file stays beside the target.
 */
#include "foundation/files/VLAtomicFileWrite.h"
#include "foundation/files/VLFileNameCheck.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
int countChildren (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");     // hidden ones too
}

TEST (AtomicFileWrite, TheTargetIsReplacedWholeOrLeftAsItWas)
{
    vltest::ScopedTempFolder scratch;
    const auto target = scratch.getChildFile ("Pad.vlpreset");
    ASSERT_TRUE (target.replaceWithText ("old content"));

    // The bool from writeText becomes the writer's verdict. The other arguments ask for UTF-8 with
    // no byte order mark and untouched line endings, so the file reads back as exactly this text.
    const auto writeNew = [] (juce::OutputStream& stream) { return stream.writeText ("new content", false, false, nullptr); };

    // A writer that gives up half-way (as a full disk makes it) leaves the old file whole.
    EXPECT_FALSE (writeFileAtomically (target, [] (juce::OutputStream& stream)
    {
        stream.writeText ("half", false, false, nullptr);
        return false;
    }));
    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_EQ (countChildren (scratch.getFolder()), 1);

    EXPECT_TRUE (writeFileAtomically (target, writeNew));
    EXPECT_EQ (target.loadFileAsString(), "new content");
    EXPECT_EQ (countChildren (scratch.getFolder()), 1);

    // Targets that cannot be written leave nothing behind.
    const auto folderInTheWay = scratch.getChildFile ("Taken.vlpreset");
    // A child makes the folder non-empty, so it cannot be swapped out as an empty folder could.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").createDirectory().wasOk());

    for (const auto& blocked : { folderInTheWay, scratch.getChildFile ("missing/x.vlpreset"),
                                 target.getChildFile ("below a file.vlpreset") })
    {
        EXPECT_FALSE (writeFileAtomically (blocked, writeNew)) << blocked.getFullPathName();
        // Two children are the preset and the folder in the way; a third would be a leftover
        // temporary file or a newly made "missing" folder.
        EXPECT_EQ (countChildren (scratch.getFolder()), 2) << blocked.getFullPathName();
    }

    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").isDirectory());
    EXPECT_EQ (target.loadFileAsString(), "new content");
}

TEST (FileNameCheck, OnlyNamesThatStayDirectChildrenOfTheirFolderAreValid)
{
    const struct { const char* name; VLFileNameCheck expected; } cases[] = {
        { "Warm Pad", VLFileNameCheck::valid },
        { "Warm Pad.vlpreset", VLFileNameCheck::valid },
        { "Biblioth\xc3\xa8que (2)", VLFileNameCheck::valid },
        { "", VLFileNameCheck::empty },
        { "   ", VLFileNameCheck::empty },
        { "\t ", VLFileNameCheck::empty },
        { "a/b", VLFileNameCheck::invalid },
        { "a\\b", VLFileNameCheck::invalid },
        { "..", VLFileNameCheck::invalid },
        { ".", VLFileNameCheck::invalid },
        { "../Pad", VLFileNameCheck::invalid },
        { ".hidden", VLFileNameCheck::invalid },
        { "Pad\x01", VLFileNameCheck::invalid },
        { "Pad\nTwo", VLFileNameCheck::invalid },
        { "Pad\x7f", VLFileNameCheck::invalid },
    };

    for (const auto& c : cases)
        EXPECT_EQ (checkFileName (juce::String::fromUTF8 (c.name)), c.expected) << c.name;

    // For this one-byte letter, characters and UTF-8 bytes agree, so the limit of 255 holds
    // whichever is counted.
    EXPECT_EQ (checkFileName (juce::String::repeatedString ("a", 255)), VLFileNameCheck::valid);
    EXPECT_EQ (checkFileName (juce::String::repeatedString ("a", 256)), VLFileNameCheck::invalid);
}
} // namespace
