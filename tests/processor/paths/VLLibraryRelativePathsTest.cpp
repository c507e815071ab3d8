/*
 * Checks the rewriting of file locations between a real library folder and a placeholder form that
 * also holds on other machines. Two functions put the placeholder in, one for URLs and one for
 * plain paths, and two more expand it again for a given folder. A fifth maps library folders laid
 * out as on other systems onto a given one. The tests compare text and file names alone, so none
 * of the files has to exist, and input that does not qualify is expected back unchanged.
 */
#include "processor/paths/VLLibraryRelativePaths.h"

#include <gtest/gtest.h>

namespace
{
// The space in the last folder name matters: it is %20 in a URL but a plain space in a path, so a
// match has to compare decoded names.
const juce::File root ("/home/anna/.config/Hartwynne/Vellichordium/Sample Libraries");

TEST (LibraryRelativePaths, FilesBelowTheLibraryFolderAreWrittenWithThePlaceholder)
{
    // A match comes back decoded, so %24%22q%22 becomes $"q", while a URL that does not match
    // keeps its escapes. The folder ending in "Libraries Old" begins with the same text as the
    // library folder but is a different one, so a plain prefix test would wrongly accept it. The
    // https URL contains the folder's path too, yet names no local file.
    const std::pair<juce::String, juce::String> urls[] =
    {
        { "file:///home/anna/.config/Hartwynne/Vellichordium/Sample%20Libraries/Pads/Warm.vlpreset",
          "file://{instrumentLibraryRoot}/Pads/Warm.vlpreset" },
        { "file:///home/anna/.config/Hartwynne/Vellichordium/Sample%20Libraries/My%20Library/%24%22q%22.vlpreset",
          "file://{instrumentLibraryRoot}/My Library/$\"q\".vlpreset" },
        { "file:///home/anna/Other/Warm.vlpreset", "file:///home/anna/Other/Warm.vlpreset" },
        { "file:///home/anna/.config/Hartwynne/Vellichordium/Sample%20Libraries%20Old/Warm.vlpreset",
          "file:///home/anna/.config/Hartwynne/Vellichordium/Sample%20Libraries%20Old/Warm.vlpreset" },
        { "file:///mnt/Warm.vlpreset", "file:///mnt/Warm.vlpreset" },
        { "https://example.com/home/anna/.config/Hartwynne/Vellichordium/Sample%20Libraries/a",
          "https://example.com/home/anna/.config/Hartwynne/Vellichordium/Sample%20Libraries/a" },
        { "", "" },
    };

    for (const auto& [url, expected] : urls)
        EXPECT_EQ (toLibraryRelativeUrl (root, url), expected) << url;

    // Dots are resolved before the comparison: Pads/../Keys stays below the root and is written as
    // Keys, whereas /../Elsewhere leaves the root and is returned as given, dots included.
    const std::pair<juce::String, juce::String> paths[] =
    {
        { root.getFullPathName() + "/Pads/Samples", "{instrumentLibraryRoot}/Pads/Samples" },
        { root.getFullPathName() + "/Pads/../Keys", "{instrumentLibraryRoot}/Keys" },
        { root.getFullPathName() + "/../Elsewhere", root.getFullPathName() + "/../Elsewhere" },
        { "/home/anna/Samples", "/home/anna/Samples" },
        { "Pads/Samples", "Pads/Samples" },                   // relative: nothing to compare
        { "", "" },
    };

    for (const auto& [path, expected] : paths)
        EXPECT_EQ (toLibraryRelativePath (root, path), expected) << path;

    // A default File has an empty path, so there is no folder to compare with and the input must
    // survive as it is.
    EXPECT_EQ (toLibraryRelativePath ({}, "/home/anna/Samples"), "/home/anna/Samples");
    EXPECT_EQ (toLibraryRelativeUrl ({}, "file:///home/anna/Samples"), "file:///home/anna/Samples");
}

TEST (LibraryRelativePaths, ThePlaceholderFindsTheSameFilesBelowAnotherMachinesFolder)
{
    // Space, quotes and dollar sign are legal in this folder name but special in URLs or in text
    // replacement, so a careless expansion would yield another folder.
    const juce::File elsewhere ("/data/Shared \"Libs\"/$HOME");
    const auto preset = root.getChildFile ("My Library/Piano.vlpreset");
    const auto samples = root.getChildFile ("My Library/Samples");

    const auto url = toLibraryRelativeUrl (root, juce::URL (preset).toString (false));
    const auto path = toLibraryRelativePath (root, samples.getFullPathName());

    // Expanding with the original root must give the original file again. The same text expanded
    // with the other folder must keep the part below the root.
    EXPECT_EQ (juce::URL (expandLibraryRootInUrl (url, root)).getLocalFile(), preset);
    EXPECT_EQ (juce::File (expandLibraryRootInPath (path, root)), samples);
    EXPECT_EQ (juce::URL (expandLibraryRootInUrl (url, elsewhere)).getLocalFile(), elsewhere.getChildFile ("My Library/Piano.vlpreset"));
    EXPECT_EQ (juce::File (expandLibraryRootInPath (path, elsewhere)), elsewhere.getChildFile ("My Library/Samples"));

    // Every occurrence, and nothing else.
    EXPECT_EQ (expandLibraryRootInPath ("{instrumentLibraryRoot}/a;{instrumentLibraryRoot}/b", juce::File ("/L")), "/L/a;/L/b");
    EXPECT_EQ (expandLibraryRootInUrl ("file://{instrumentLibraryRoot}/a|file://{instrumentLibraryRoot}/b", juce::File ("/L")),
               "file:///L/a|file:///L/b");
    EXPECT_EQ (expandLibraryRootInUrl ("{instrumentLibraryRoot}/a", juce::File ("/L")), "{instrumentLibraryRoot}/a");
}

TEST (LibraryRelativePaths, ForeignLibraryFoldersMapOntoThisMachinesFolder)
{
    const juce::File libs ("/data/Libs");

    // The part after the library folder is kept and put below the given one, so ...\Sample
    // Libraries\Pads\Samples becomes /data/Libs/Pads/Samples. Backslashes in that part turn into
    // slashes, even when the rest of the path uses slashes. The Windows layout is recognised in
    // another letter case too, and with a slash before the drive letter.
    const std::pair<juce::String, juce::String> cases[] =
    {
        { "C:\\Users\\user1\\AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries\\Pads\\Samples", "/data/Libs/Pads/Samples" },
        { "c:\\users\\USER1\\appdata\\roaming\\hartwynne\\vellichordium\\sample libraries\\Pads", "/data/Libs/Pads" },
        { "C:\\Users\\a b\\AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries\\$lib \"q\"\\x.wav", "/data/Libs/$lib \"q\"/x.wav" },
        { "/C:/Users/user1/AppData/Roaming/Hartwynne/Vellichordium/Sample Libraries/Pads/Samples", "/data/Libs/Pads/Samples" },
        { "/Users/anna/Music/Audio Music Apps/Hartwynne/Vellichordium/Sample Libraries/Pads\\Sub", "/data/Libs/Pads/Sub" },
        { "~/Music/Audio Music Apps/Hartwynne/Vellichordium/Sample Libraries/Pads", "/data/Libs/Pads" },
        { "/home/user1/.config/Vellichordium/Sample Libraries/Pads", "/data/Libs/Pads" },
        { "~/.config/Vellichordium/Sample Libraries/Pads", "/data/Libs/Pads" },
        { "/home/other/.config/Hartwynne/Vellichordium/Sample Libraries/Pads/Samples", "/data/Libs/Pads/Samples" },
        { "~/.config/Hartwynne/Vellichordium/Sample Libraries/Pads", "/data/Libs/Pads" },
        // Left alone: this machine's folder, other folders, a library folder with nothing below it.
        { "/data/Libs/Pads", "/data/Libs/Pads" },
        { "/data/Libs", "/data/Libs" },
        { "/elsewhere/Pads", "/elsewhere/Pads" },
        { "C:\\Users\\user1\\Documents\\Pads", "C:\\Users\\user1\\Documents\\Pads" },
        { "/home/user1/.config/Vellichordium/Sample Libraries", "/home/user1/.config/Vellichordium/Sample Libraries" },
        { "Pads/Samples", "Pads/Samples" },
        { "", "" },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (rewriteForeignLibraryPath (path, libs), expected) << path;

    // The given folder itself is not foreign, so even its trailing slash is kept. In the next
    // check there is no folder to map onto, and the path stays.
    EXPECT_EQ (rewriteForeignLibraryPath ("/data/Libs/", juce::File ("/data/Libs")), "/data/Libs/");
    EXPECT_EQ (rewriteForeignLibraryPath ("/home/user1/.config/Vellichordium/Sample Libraries/Pads", {}),
               "/home/user1/.config/Vellichordium/Sample Libraries/Pads");

    // Another user's folder in this program's own Linux layout, onto this user's.
    EXPECT_EQ (rewriteForeignLibraryPath ("/home/bert/.config/Hartwynne/Vellichordium/Sample Libraries/Keys/a.wav", root),
               root.getFullPathName() + "/Keys/a.wav");
}
} // namespace
