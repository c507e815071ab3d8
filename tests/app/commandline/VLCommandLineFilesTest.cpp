/*
 * Checks how command-line arguments become files to open. A temporary folder serves as the working
 * folder, and the callbacks record paths instead of opening anything, so the returned flag and the
 * recorded list can both be compared. Besides quoting, relative paths and unsuitable names, the
 * tests cover the conversion to absolute paths, which keeps arguments valid for a process working
 * in another folder.
 */
#include "app/commandline/VLCommandLineFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A working folder with a preset, a bundle folder, a text file and a folder that is
    no bundle; each scan records what it would have opened. */
class CommandLineFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made first, because the preset is then written inside it.
        folder.getChildFile ("dir with space").createDirectory();
        folder.getChildFile ("dir with space/X.vlpreset").replaceWithText ("<Vellichordium/>");
        folder.getChildFile ("Upper.VLPRESET").replaceWithText ("<Vellichordium/>");
        // Bundles are folders, so "Plain folder" below is the counterpart that shows a folder
        // alone is not enough.
        folder.getChildFile ("Strings.vlbundle").createDirectory();
        folder.getChildFile ("notes.txt").replaceWithText ("not a preset");
        folder.getChildFile ("Plain folder").createDirectory();
        folder.getChildFile ("Library.zip").replaceWithText ("zip");
    }

    juce::StringArray scan (const juce::StringArray& arguments, bool* opened = nullptr)
    {
        // The list shows how often the callback ran, which the flag alone would not tell.
        juce::StringArray seen;
        const auto result = VLCommandLineFiles::openFirstAccepted (arguments, folder.getFolder(),
                                                                   [&] (const juce::URL& url)
                                                                   { seen.add (url.getLocalFile().getFullPathName()); });
        if (opened != nullptr)
            *opened = result;

        return seen;
    }

    juce::String path (const juce::String& relative) const { return folder.getChildFile (relative).getFullPathName(); }

    vltest::ScopedTempFolder folder;
};

TEST_F (CommandLineFilesTest, OpensOnlyTheFirstArgumentThatNamesAnExistingAcceptedFile)
{
    // The first rows cover double and single quotes, relative paths and a detour through "..". The
    // rows with several arguments pass over a missing file, an option or a text file until
    // something fits, and then stop: "Upper.VLPRESET" wins over the bundle after it. The last
    // rows, down to an empty argument list, open nothing.
    const struct
    {
        juce::StringArray arguments;
        juce::String expected; // relative to the working folder; empty: nothing opened
    } cases[] = {
        { { "\"" + path ("dir with space/X.vlpreset") + "\"" }, "dir with space/X.vlpreset" },
        { { "'dir with space/X.vlpreset'" }, "dir with space/X.vlpreset" },
        { { "Upper.VLPRESET" }, "Upper.VLPRESET" },
        { { "./Strings.vlbundle" }, "Strings.vlbundle" },
        { { "dir with space/../Strings.vlbundle" }, "Strings.vlbundle" },
        { { "Library.zip" }, "Library.zip" },
        { { "Missing.vlpreset", "Strings.vlbundle" }, "Strings.vlbundle" },
        { { "Upper.VLPRESET", "Strings.vlbundle" }, "Upper.VLPRESET" },
        { { "--verbose", "notes.txt", "Strings.vlbundle" }, "Strings.vlbundle" },
        { { "notes.txt" }, {} },
        { { "Plain folder" }, {} },
        { { "Missing.vlpreset" }, {} },
        { { "" }, {} },
        { { "\"\"" }, {} },
        { { "'\"'" }, {} },
        { { ".vlpreset" }, {} },
        { {}, {} },
    };

    for (const auto& c : cases)
    {
        bool opened = false;
        const auto seen = scan (c.arguments, &opened);
        const auto description = c.arguments.joinIntoString (" | ");

        if (c.expected.isEmpty())
        {
            EXPECT_FALSE (opened) << description;
            EXPECT_TRUE (seen.isEmpty()) << description << " opened " << seen.joinIntoString (", ");
        }
        else
        {
            EXPECT_TRUE (opened) << description;
            // Comparing the whole list also catches a second file opened after the right one.
            EXPECT_EQ (seen, juce::StringArray (path (c.expected))) << description;
        }
    }
}

TEST_F (CommandLineFilesTest, TwoPathsInOneArgumentNameNoFile)
{
    // Both halves name existing files, so the empty list shows that the argument is not split at
    // its inner quotes.
    EXPECT_TRUE (scan ({ "\"" + path ("Upper.VLPRESET") + "\" \"" + path ("Library.zip") + "\"" }).isEmpty());
}

TEST_F (CommandLineFilesTest, PathsForTheRunningCopyAreAbsoluteAgainstThisCopysFolder)
{
    // Five arguments become three paths: the empty one and the bare pair of quotes are dropped,
    // the quotes around the preset go, and the path that is already absolute stays as it is.
    const auto absolute = VLCommandLineFiles::makeAbsolute ({ "Strings.vlbundle", "\"dir with space/X.vlpreset\"", "",
                                                              "''", "/elsewhere/Y.vlpreset" },
                                                            folder.getFolder());

    EXPECT_EQ (absolute, juce::StringArray (path ("Strings.vlbundle"), path ("dir with space/X.vlpreset"),
                                            "/elsewhere/Y.vlpreset"));

    // Scanned in another folder, they still name this copy's files.
    vltest::ScopedTempFolder elsewhere;
    juce::StringArray seen;
    EXPECT_TRUE (VLCommandLineFiles::openFirstAccepted (absolute, elsewhere.getFolder(),
                                                        [&] (const juce::URL& url) { seen.add (url.getLocalFile().getFullPathName()); }));
    EXPECT_EQ (seen, juce::StringArray (path ("Strings.vlbundle")));
}
} // namespace
