/*
 * Exercises the recognition, reading and writing of a library's VLLibraryInfo.xml against real
 * files in temporary folders. The reading tests fill an InfoValues with known values, let the
 * reader overwrite it and compare the joined text, so a value that was wrongly replaced shows as
 * clearly as one that was wrongly kept. The writing tests go the other way: they write, then parse
 * the file again or look at its modification time. Both directions share one rule, that a missing
 * or empty value leaves what was there before.
 */
#include <foundation/library/VLLibraryInfoFile.h>
#include <support/VLLogCapture.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Holds the four values that the reader takes by reference, preset to values that the test files
// don't contain. Whatever still reads "given" or 9.9.9 afterwards was left alone by the reader.
struct InfoValues
{
    juce::String name = "given name";
    juce::String productId = "given id";
    juce::URL coverArt { "https://example.invalid/given.png" };
    VLVersionNumber version { 9, 9, 9 };

    void readFrom (const juce::File& folder) { readLibraryInfoFile (folder, name, productId, coverArt, version); }

    // Joins all four values so that one comparison covers them, for example
    // "Strings|12|...|1.2.0". The false leaves URL parameters out of the text.
    std::string describe() const
    {
        return (name + "|" + productId + "|" + coverArt.toString (false) + "|" + version.toString()).toStdString();
    }
};
} // namespace

TEST (VLLibraryInfoFile, WhatCountsAsASampleLibrary)
{
    vltest::ScopedTempFolder temp;
    const auto marked = temp.getChildFile ("Marked");
    ASSERT_TRUE (marked.getChildFile ("VLLibraryInfo.xml").create().wasOk());
    // An entry with the right name that is a folder must not mark its parent as a library.
    const auto infoFolder = temp.getChildFile ("InfoIsAFolder");
    ASSERT_TRUE (infoFolder.getChildFile ("VLLibraryInfo.xml").createDirectory().wasOk());
    ASSERT_TRUE (temp.getChildFile ("Plain").createDirectory().wasOk());
    // This is a plain file, not a folder: the extension alone makes it count.
    ASSERT_TRUE (temp.getChildFile ("Archive.vllibrary").create().wasOk());

    // Neither "Missing" path is created. The one ending in .VLBundle still counts, so the
    // extension decides without a look at the disk and in either case of letters.
    const std::pair<juce::File, bool> cases[] = {
        { marked, true },
        { infoFolder, false },
        { temp.getChildFile ("Plain"), false },
        { temp.getChildFile ("Archive.vllibrary"), true },
        { temp.getChildFile ("Missing.VLBundle"), true },
        { temp.getChildFile ("Missing"), false },
    };

    for (const auto& [file, expected] : cases)
        EXPECT_EQ (isSampleLibraryFolder (file), expected) << file.getFileName();

    // These paths need not exist, as the name decides. Case is ignored, and the extension must
    // come last, so ".vlpreset.txt" is no preset.
    EXPECT_TRUE (isPresetFile (juce::File ("/a/Pad.VLPRESET")));
    EXPECT_FALSE (isPresetFile (juce::File ("/a/Pad.vlpreset.txt")));
}

TEST (VLLibraryInfoFile, ReadingReplacesOnlyWhatTheFileHas)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getFolder();
    const auto info = folder.getChildFile ("VLLibraryInfo.xml");

    struct Case
    {
        const char* what;
        juce::String content; ///< empty: no file
        std::string expected;
    };

    // A relative coverArt is resolved against the library folder. Building the expected text
    // through juce::URL gives it the same form and escaping as the value read.
    const auto art = juce::URL (folder.getChildFile ("art/cover.png")).toString (false);
    const InfoValues given;

    // Empty attributes differ by kind: name="" is present and replaces the name with nothing,
    // while version="" keeps 9.9.9. A file that is refused, such as one with 20000 nested elements
    // or more than 2 << 20 = 2097152 characters, must leave all four values alone rather than some
    // of them. The 500 <b/> siblings stay at one level below the root and so pass the depth limit.
    const Case cases[] = {
        { "no file", {}, given.describe() },
        { "every attribute", "<VellichordiumLibraryInfo name=\"Strings\" productId=\"12\" coverArt=\"art/cover.png\" version=\"1.2\"/>",
          ("Strings|12|" + art + "|1.2.0").toStdString() },
        { "root in other case, some attributes", "<vellichordiumlibraryinfo name=\"\" version=\"\"/>",
          "|given id|https://example.invalid/given.png|9.9.9" },
        { "foreign root", "<Other name=\"x\" productId=\"1\"/>", given.describe() },
        { "malformed", "<VellichordiumLibraryInfo name=\"x\" ", given.describe() },
        { "not XML", "\x01\x02 binary", given.describe() },
        { "nested too deep", "<VellichordiumLibraryInfo name=\"deep\">" + juce::String::repeatedString ("<a>", 20000)
                                 + juce::String::repeatedString ("</a>", 20000) + "</VellichordiumLibraryInfo>",
          given.describe() },
        { "too large", "<VellichordiumLibraryInfo name=\"big\">" + juce::String::repeatedString ("x", 2 << 20)
                           + "</VellichordiumLibraryInfo>",
          given.describe() },
        { "comments and self-closing children are not nesting",
          "<?xml version=\"1.0\"?><!-- <a><a><a> --><VellichordiumLibraryInfo name=\"ok\">"
              + juce::String::repeatedString ("<b/>", 500) + "</VellichordiumLibraryInfo>",
          "ok|given id|https://example.invalid/given.png|9.9.9" },
    };

    for (const auto& c : cases)
    {
        // All cases use the same path, so the file of the previous case goes first. This keeps the
        // "no file" case independent of its place in the table.
        info.deleteFile();

        if (c.content.isNotEmpty())
        {
            ASSERT_TRUE (info.replaceWithText (c.content));
        }

        // Fresh values for each case, because the reader leaves some untouched and results would
        // otherwise carry over.
        InfoValues values;
        values.readFrom (folder);
        EXPECT_EQ (values.describe(), c.expected) << c.what;
    }

    // Only an existing folder is read.
    InfoValues values;
    // The info file of the last case still exists and holds name="ok". Passing the file itself in
    // place of its folder must not pick that up.
    values.readFrom (info);
    EXPECT_EQ (values.describe(), given.describe());
}

TEST (VLLibraryInfoFile, WritingKeepsWhatItDoesNotOwn)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getChildFile ("Strings.vlbundle");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto info = folder.getChildFile ("VLLibraryInfo.xml");

    // The maker attribute and the notes child have no matching parameter in the writer, so they
    // can survive only if the existing file is parsed and changed rather than built anew.
    ASSERT_TRUE (info.replaceWithText ("<VellichordiumLibraryInfo name=\"Old\" productId=\"5\" maker=\"someone\">"
                                       "<notes text=\"keep me\"/></VellichordiumLibraryInfo>"));

    // The empty id and the zero version mean "not given". The image is never created; its location
    // inside the folder is enough for it to be stored as the relative path Images/c.png.
    ASSERT_TRUE (writeLibraryInfoFile (folder, "Strings", {}, juce::URL (folder.getChildFile ("Images/c.png")), {}));

    const auto text = info.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // With every CR LF pair taken out, a line feed that remains would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << text;

    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("name"), "Strings");
    EXPECT_EQ (element->getStringAttribute ("productId"), "5"); // an empty id writes nothing
    EXPECT_EQ (element->getStringAttribute ("maker"), "someone");
    EXPECT_EQ (element->getStringAttribute ("coverArt"), "Images/c.png");
    // The file had no version before, and a zero version must not add one as 0.0.0.
    EXPECT_FALSE (element->hasAttribute ("version"));
    ASSERT_NE (element->getChildByName ("notes"), nullptr);

    ASSERT_TRUE (writeLibraryInfoFile (folder, "Strings", "12", juce::URL ("https://example.invalid/c.png"), { 1, 0, 0 }));
    const auto again = juce::parseXML (info);
    EXPECT_EQ (again->getStringAttribute ("productId"), "12");
    EXPECT_EQ (again->getStringAttribute ("version"), "1.0.0");
    EXPECT_EQ (again->getStringAttribute ("coverArt"), "Images/c.png"); // a remote image is not a path of the folder
}

// Indexing writes a library's info file once per preset; an unchanged file stays untouched.
TEST (VLLibraryInfoFile, WritingTheSameValuesLeavesTheFileAlone)
{
    vltest::ScopedTempFolder temp;
    const auto folder = temp.getChildFile ("Strings.vlbundle");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto info = folder.getChildFile ("VLLibraryInfo.xml");

    ASSERT_TRUE (writeLibraryInfoFile (folder, "Strings", "12", {}, { 1, 0, 0 }));
    // Months count from 0 here, so this is 1 January 2001. A time this far back makes a rewrite
    // visible even on a disk that stores whole seconds.
    const auto past = juce::Time (2001, 0, 1, 0, 0);
    ASSERT_TRUE (info.setLastModificationTime (past));

    ASSERT_TRUE (writeLibraryInfoFile (folder, "Strings", "12", {}, { 1, 0, 0 }));
    ASSERT_TRUE (writeLibraryInfoFile (folder, "Strings", {}, {}, {})); // nothing given that differs
    EXPECT_EQ (info.getLastModificationTime(), past);

    // The counterpart of the check above: a name that differs does reach the disk, and the changed
    // time shows that the comparison can detect a write.
    ASSERT_TRUE (writeLibraryInfoFile (folder, "Violins", {}, {}, {}));
    EXPECT_NE (info.getLastModificationTime(), past);
    EXPECT_EQ (juce::parseXML (info)->getStringAttribute ("name"), "Violins");
}

TEST (VLLibraryInfoFile, WritingNeedsAFolderOrABundleName)
{
    vltest::ScopedTempFolder temp;
    vltest::LogCapture log;

    // A missing folder without a bundle name is turned down before anything is tried, so neither a
    // folder nor a log line appears.
    EXPECT_FALSE (writeLibraryInfoFile (temp.getChildFile ("Missing"), "x", {}, {}, {}));
    EXPECT_FALSE (temp.getChildFile ("Missing").exists());
    EXPECT_EQ (log.getNewMessages().size(), 0);

    // A bundle path that does not exist is attempted, fails and says so.
    const auto bundle = temp.getChildFile ("New.vlbundle");
    EXPECT_FALSE (writeLibraryInfoFile (bundle, "x", {}, {}, {}));
    EXPECT_EQ (log.count ("Unable to write a VLLibraryInfo.xml file to " + bundle.getChildFile ("VLLibraryInfo.xml").getFullPathName()), 1);
}

// A library folder comes from elsewhere: an info file that is a FIFO without a writer or
// a link to an endless device neither blocks nor feeds the reader; it reads as no file.
TEST (VLLibraryInfoFile, OnlyARegularInfoFileIsRead)
{
    vltest::ScopedTempFolder temp;
    const auto fifoFolder = temp.getChildFile ("Fifo");
    const auto deviceFolder = temp.getChildFile ("Device");
    ASSERT_TRUE (fifoFolder.createDirectory().wasOk());
    ASSERT_TRUE (deviceFolder.createDirectory().wasOk());
    // Opening a FIFO for reading waits until a writer opens it, so a reader that went by the name
    // alone would hang this test instead of failing it.
    ASSERT_EQ (::mkfifo (fifoFolder.getChildFile ("VLLibraryInfo.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (deviceFolder.getChildFile ("VLLibraryInfo.xml"), false));

    const InfoValues given;

    for (const auto& folder : { fifoFolder, deviceFolder })
    {
        InfoValues values;
        values.readFrom (folder);
        EXPECT_EQ (values.describe(), given.describe()) << folder.getFileName();
    }
}
