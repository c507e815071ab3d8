/*
 * Builds a small library tree on disk and compares what the search functions return with exact
 * lists of relative paths, so both the choice of files and their order are fixed.
 * findChildFilesMatching is tested first for depth, hidden names, links and pattern lists;
 * findPresetFiles and findLibraryFiles are then tested on the same tree, the latter reporting a
 * library folder as one entry in place of its files. Two text helpers, for file extensions and
 * trailing backslashes, are covered at the end and do not use the tree.
 */
#include <foundation/files/VLFileSearch.h>
#include <gtest/gtest.h>
#include <support/VLTestSupport.h>

namespace
{
/** A library folder tree; entries ending in '/' are folders. */
class VLFileSearch : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so links added by one test are not seen by the next.
    void SetUp() override
    {
        for (const auto* entry : {
                 "Top.vlpreset", "Notes.txt", ".Hidden.vlpreset", "Archive.vllibrary", "Piano Set.zip",
                 "Plain/Inner.vlpreset", "Plain/Deeper/Deep.vlpreset", "Plain/Deeper/Deepest/Deepest.vlpreset",
                 ".Secret/Secret.vlpreset",
                 "Strings.vlbundle/Presets/Legato.vlpreset", "Strings.vlbundle/Presets/Nested.vlbundle/N.vlpreset",
                 "Marked/VLLibraryInfo.xml", "Marked/Marked.vlpreset",
                 "FolderNamedLikeInfo/VLLibraryInfo.xml/", "FolderNamedLikeInfo/Kept.vlpreset",
                 "Empty/" })
        {
            // File::create makes missing parent folders too, so a nested file needs no entry for
            // its folder; only folders that must exist by themselves, or under a file's name, need
            // the trailing slash.
            const auto file = root().getChildFile (entry);
            ASSERT_TRUE (juce::String (entry).endsWithChar ('/') ? file.createDirectory().wasOk() : file.create().wasOk()) << entry;
        }
    }

    juce::File root() const { return temp.getFolder(); }

    // Keeps the order of the results, which the tests compare as well as the names.
    juce::StringArray relative (const juce::Array<juce::File>& files) const
    {
        juce::StringArray names;

        for (const auto& f : files)
            names.add (f.getRelativePathFrom (root()));

        return names;
    }

    vltest::ScopedTempFolder temp;
};

TEST_F (VLFileSearch, DepthBoundsTheWalkAndHiddenNamesAreNeverReturnedOrEntered)
{
    struct Case
    {
        int depth;
        juce::StringArray expected;
    };

    // Depth counts the folder levels entered below the root, and a negative one acts like 0.
    // Plain/Deeper/Deep.vlpreset lies two folders down, so it first appears at 2, while N.vlpreset
    // in the nested bundle lies three down and is absent from every list here.
    const Case cases[] = {
        { 0, { "Top.vlpreset" } },
        { -1, { "Top.vlpreset" } },
        { 1, { "Top.vlpreset", "FolderNamedLikeInfo/Kept.vlpreset", "Marked/Marked.vlpreset", "Plain/Inner.vlpreset" } },
        { 2, { "Top.vlpreset", "FolderNamedLikeInfo/Kept.vlpreset", "Marked/Marked.vlpreset", "Plain/Inner.vlpreset",
               "Plain/Deeper/Deep.vlpreset", "Strings.vlbundle/Presets/Legato.vlpreset" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (relative (findChildFilesMatching (root(), c.depth, juce::File::findFiles, "*.vlpreset")), c.expected)
            << "depth " << c.depth;

    // Depth 10 is more than the tree has, and "*" would match dotted names too, so only the
    // hidden-name rule can keep them out.
    const auto all = relative (findChildFilesMatching (root(), 10, juce::File::findFiles, "*"));
    EXPECT_TRUE (all.contains ("Plain/Deeper/Deepest/Deepest.vlpreset"));

    for (const auto& name : all)
        EXPECT_FALSE (name.startsWithChar ('.') || name.contains ("/.")) << name;
}

TEST_F (VLFileSearch, LinkedFoldersAreNotEntered)
{
    // A link back up the tree would otherwise be walked round and round, and one out of it
    // would bring in whatever it points to.
    ASSERT_TRUE (root().createSymbolicLink (root().getChildFile ("Plain/Loop"), true));
    // createSymbolicLink is called on the folder pointed to and takes the path of the link to
    // make. Marked is therefore reachable by two paths, and only the real one may be listed.
    ASSERT_TRUE (root().getChildFile ("Marked").createSymbolicLink (root().getChildFile ("Linked"), true));

    const auto found = relative (findChildFilesMatching (root(), 10, juce::File::findFiles, "*.vlpreset"));

    EXPECT_TRUE (found.contains ("Marked/Marked.vlpreset"));
    EXPECT_FALSE (found.contains ("Linked/Marked.vlpreset"));

    for (const auto& name : found)
        EXPECT_FALSE (name.contains ("Loop")) << name;
}

TEST_F (VLFileSearch, PatternListsKeepTheirOrderAndRepeats)
{
    // Semicolons, bars and commas all separate patterns, and results come pattern by pattern.
    // Top.vlpreset matches both "*.vlpreset" and "Top.*", so it is listed twice.
    EXPECT_EQ (relative (findChildFilesMatching (root(), 0, juce::File::findFiles, "*.zip;*.vlpreset|Top.*,*.txt")),
               juce::StringArray ({ "Piano Set.zip", "Top.vlpreset", "Top.vlpreset", "Notes.txt" }));

    EXPECT_EQ (relative (findChildFilesMatching (root(), 0, juce::File::findDirectories, "*")),
               juce::StringArray ({ "Empty", "FolderNamedLikeInfo", "Marked", "Plain", "Strings.vlbundle" }));

    // An empty pattern matches nothing, rather than everything.
    EXPECT_TRUE (findChildFilesMatching (root(), 3, juce::File::findFiles, "").isEmpty());
    // Spaces around a pattern are dropped and the empty piece between the semicolons is skipped.
    EXPECT_EQ (relative (findChildFilesMatching (root(), 0, juce::File::findFiles, " *.zip ;;\"Top.vlpreset\"")),
               juce::StringArray ({ "Piano Set.zip" })); // quotes are kept, so the quoted name matches nothing
    EXPECT_TRUE (findChildFilesMatching (root().getChildFile ("missing"), 3, juce::File::findFiles, "*").isEmpty());
}

TEST_F (VLFileSearch, PresetFilesLookOneLevelDeep)
{
    EXPECT_EQ (relative (findPresetFiles (root())),
               juce::StringArray ({ "Top.vlpreset", "FolderNamedLikeInfo/Kept.vlpreset", "Marked/Marked.vlpreset",
                                    "Plain/Inner.vlpreset" }));
}

TEST_F (VLFileSearch, LibraryFoldersStandForTheirContents)
{
    // Results are grouped by kind: presets, .vllibrary files, zips, then library folders. Marked
    // counts as a library because it holds VLLibraryInfo.xml, and even at depth 0 it is
    // recognised.
    EXPECT_EQ (relative (findLibraryFiles (root(), 0)),
               juce::StringArray ({ "Top.vlpreset", "Archive.vllibrary", "Piano Set.zip", "Marked", "Strings.vlbundle" }));

    // A bundle nested in a bundle is listed after its parent; a folder merely named
    // like the info file does not mark a library.
    EXPECT_EQ (relative (findLibraryFiles (root(), 4)),
               juce::StringArray ({ "Top.vlpreset", "Archive.vllibrary", "Piano Set.zip",
                                    "FolderNamedLikeInfo/Kept.vlpreset", "Plain/Inner.vlpreset",
                                    "Plain/Deeper/Deep.vlpreset", "Plain/Deeper/Deepest/Deepest.vlpreset",
                                    "Marked", "Strings.vlbundle", "Strings.vlbundle/Presets/Nested.vlbundle" }));
}

TEST (VLFileSearchCase, NamesFromCaseInsensitiveFileSystemsAreFound)
{
    vltest::ScopedTempFolder temp;

    for (const auto* entry : { "Piano.VLPRESET", "Kit.VLBundle/Kit.vlpreset", "Lib/vllibraryinfo.XML", "Lib/Lib.vlpreset",
                               "Set.ZIP" })
        ASSERT_TRUE (temp.getChildFile (entry).create().wasOk()) << entry;

    juce::StringArray names;

    for (const auto& f : findLibraryFiles (temp.getFolder(), 1))
        names.add (f.getRelativePathFrom (temp.getFolder()));

    // Lib is recognised by its differently cased info file, so Lib.vlpreset is not listed
    // separately; the same goes for the preset in Kit.VLBundle.
    EXPECT_EQ (names, juce::StringArray ({ "Piano.VLPRESET", "Set.ZIP", "Kit.VLBundle", "Lib" }));
    // findPresetFiles does not treat library folders specially, so the presets inside Kit.VLBundle
    // and Lib count along with the one at the top.
    EXPECT_EQ (findPresetFiles (temp.getFolder()).size(), 3);
}

TEST_F (VLFileSearch, FileExtensions)
{
    // The result runs from the last dot, dot included, and is the whole text when there is no dot.
    // A trailing slash is ignored and percent escapes are decoded first: "Strings%2Evlbundle"
    // becomes "Strings.vlbundle" and gives ".vlbundle".
    const std::pair<const char*, const char*> cases[] = {
        { "archive.tar.gz", ".gz" },
        { "notes", "notes" },
        { ".hidden", ".hidden" },
        { "a+b.zip", ".zip" },
        { "Piano%20Set.zip/", ".zip" },
        { "https://example.com/dl/Strings%2Evlbundle", ".vlbundle" },
        { "/path/to/Piano.VLPRESET", ".VLPRESET" },
        { "", "" },
        { "trailing.", "." },
        { "100%", "100%" },
    };

    for (const auto& [text, extension] : cases)
        EXPECT_EQ (getFileExtension (text), juce::String (extension)) << text;
}

TEST_F (VLFileSearch, TrailingBackslash)
{
    // An empty path stays empty, and one already ending in a backslash is unchanged. A forward
    // slash does not count as the ending, so "a/" still gains a backslash.
    const std::pair<const char*, const char*> cases[] = {
        { "", "" }, { "C:\\Samples\\", "C:\\Samples\\" }, { "C:\\Samples", "C:\\Samples\\" }, { "a/", "a/\\" },
    };

    for (const auto& [before, after] : cases)
    {
        juce::String path (before);
        ensureTrailingBackslash (path);
        EXPECT_EQ (path, juce::String (after)) << before;
    }
}
} // namespace
