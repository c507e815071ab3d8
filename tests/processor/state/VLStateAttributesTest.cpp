// The bookkeeping attributes of host state: stripped from presets written to disk, moved
// from their old names, and pointed at this machine's library folder.

#include "processor/state/VLStateAttributes.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The attributes sit on a chain of nested elements one level deeper than stripping is expected to
// reach, so a single tree shows the removal as well as its limit. The root counts as level 0 and
// is stripped too.
TEST (StateAttributes, StrippingReachesTenLevelsBelowTheRootAndNoFurther)
{
    juce::XmlElement root ("Vellichordium");
    root.setAttribute ("_presetName", "x");
    root.setAttribute ("name", "kept");
    // An underscore marks a bookkeeping attribute only at the start of the name; inside it, as
    // here, the attribute must survive.
    root.setAttribute ("a_b", "kept");

    auto* element = &root;

    // Each new element becomes the parent of the next, so the loop builds depth rather than eleven
    // siblings.
    for (int level = 1; level <= 11; ++level)
    {
        element = element->createNewChildElement ("level" + juce::String (level));
        element->setAttribute ("_index", level);
        element->setAttribute ("value", level);
    }

    // The depth comes from the constant while the expectations below spell out 11, so changing
    // stripDepth fails here until the test is changed with it.
    VLStateAttributes::strip (root, VLStateAttributes::stripDepth);

    EXPECT_FALSE (root.hasAttribute ("_presetName"));
    EXPECT_EQ (root.getStringAttribute ("name"), "kept");
    EXPECT_EQ (root.getStringAttribute ("a_b"), "kept");

    element = &root;

    for (int level = 1; level <= 11; ++level)
    {
        element = element->getChildElement (0);
        // Compares two booleans: level 10 must have lost its _index, level 11 must still have it.
        EXPECT_EQ (element->hasAttribute ("_index"), level == 11) << level;
        EXPECT_TRUE (element->hasAttribute ("value")) << level;
    }
}

TEST (StateAttributes, OldNamesMoveToTheUnderscoreNamesUnlessTheseArePresent)
{
    // libraryUrl is given under both names with different values, to show that the underscore name
    // wins.
    auto state = juce::parseXML ("<Vellichordium samplePath='/old/samples' presetName='Piano' libraryUrl='file:///old'"
                                 " _libraryUrl='file:///new' libraryBookmark='0.' libraryCanonicalUrl='file:///lib'/>");
    VLStateAttributes::migrateLegacyNames (*state);

    const std::pair<const char*, const char*> expected[] =
    {
        { "_samplePath", "/old/samples" }, { "_presetName", "Piano" }, { "_libraryUrl", "file:///new" },
        { "_libraryBookmark", "0." }, { "_libraryCanonicalUrl", "file:///lib" },
    };

    for (const auto& [name, value] : expected)
    {
        EXPECT_EQ (state->getStringAttribute (name), value) << name;
        EXPECT_FALSE (state->hasAttribute (juce::String (name).substring (1))) << name;
    }
}

TEST (StateAttributes, LibraryFoldersOfTheSavingMachineBecomeThisMachines)
{
    const juce::File library ("/home/player/Sample Libraries");
    const juce::String here = library.getFullPathName();
    const juce::String hereUrl = juce::URL (library).toString (false);

    struct Case
    {
        const char* what;
        const char* samplePath;
        const char* libraryUrl;
        // These own their text because the expected values are joined at run time; a const char*
        // to such a temporary would dangle.
        juce::String expectedPath;
        juce::String expectedUrl;
    };

    // The path up to the library root is replaced and the rest kept: a backslash in the rest of
    // the sample path becomes a slash, while the rest of the URL keeps its spelling, a plain space
    // or %20. The last case lies under no library root and must come through unchanged.
    const Case cases[] =
    {
        { "placeholder",
          "{instrumentLibraryRoot}/My Library", "file://{instrumentLibraryRoot}/My Library/Piano.vlpreset",
          here + "/My Library", hereUrl + "/My Library/Piano.vlpreset" },
        { "placeholder written on Windows",
          "{instrumentLibraryRoot}/My Library\\Strings", "file://{instrumentLibraryRoot}/My Library/Strings/Piano.vlpreset",
          here + "/My Library/Strings", hereUrl + "/My Library/Strings/Piano.vlpreset" },
        { "Windows default folder",
          "C:\\Users\\someone\\AppData\\Roaming\\Hartwynne\\Vellichordium\\Sample Libraries\\My Library",
          "file:///C:/Users/someone/AppData/Roaming/Hartwynne/Vellichordium/Sample%20Libraries/My%20Library/Piano.vlpreset",
          here + "/My Library", juce::URL (library.getChildFile ("My Library/Piano.vlpreset")).toString (false) },
        { "elsewhere", "/data/samples", "file:///data/samples/Piano.vlpreset", "/data/samples", "file:///data/samples/Piano.vlpreset" },
    };

    for (const auto& c : cases)
    {
        // A fresh element per case, so _libraryCanonicalUrl really is missing before the call.
        juce::XmlElement state ("Vellichordium");
        state.setAttribute ("_samplePath", c.samplePath);
        state.setAttribute ("_libraryUrl", c.libraryUrl);

        VLStateAttributes::bringLibraryPathsHere (state, library);
        EXPECT_EQ (state.getStringAttribute ("_samplePath"), c.expectedPath) << c.what;
        EXPECT_EQ (state.getStringAttribute ("_libraryUrl"), c.expectedUrl) << c.what;
        EXPECT_EQ (juce::URL (state.getStringAttribute ("_libraryUrl")).getLocalFile().getFullPathName(),
                   juce::URL (c.expectedUrl).getLocalFile().getFullPathName()) << c.what;

        // Missing before, present but empty after.
        EXPECT_TRUE (state.hasAttribute ("_libraryCanonicalUrl")) << c.what;
        // A missing attribute also reads as an empty string, so this check needs the one above to
        // prove presence.
        EXPECT_EQ (state.getStringAttribute ("_libraryCanonicalUrl"), "") << c.what;
    }
}

TEST (StateAttributes, RelocationMovesTheSampleFolderAndThePresetWhenItIsThere)
{
    vltest::ScopedTempFolder temp;
    const auto oldFolder = temp.getChildFile ("gone/My Library");
    const auto newFolder = temp.getChildFile ("moved/My Library");
    // The folder must exist before the preset can be written into it.
    newFolder.getChildFile ("Presets").createDirectory();
    newFolder.getChildFile ("Presets/Piano.vlpreset").replaceWithText ("<Vellichordium/>");

    // The flag says whether the preset URL should follow the move. Only Presets/Piano.vlpreset
    // exists under the new folder, so only the first case does.
    const std::pair<juce::File, bool> cases[] =
    {
        { oldFolder.getChildFile ("Presets/Piano.vlpreset"), true },
        { oldFolder.getChildFile ("Presets/Organ.vlpreset"), false },     // not in the new folder
        { temp.getChildFile ("moved/Piano.vlpreset"), false },             // outside the old folder
    };

    for (const auto& [preset, follows] : cases)
    {
        juce::XmlElement state ("Vellichordium");
        state.setAttribute ("_samplePath", oldFolder.getFullPathName());
        state.setAttribute ("_libraryUrl", juce::URL (preset).toString (false));
        // A mutable copy, because the call updates the folder passed to it and oldFolder is needed
        // again for the next case.
        auto sampleFolder = oldFolder;

        VLStateAttributes::relocateToFolder (state, newFolder, sampleFolder);
        // The sample folder moves in all three cases, even when the preset stays behind.
        EXPECT_EQ (sampleFolder, newFolder);
        EXPECT_EQ (state.getStringAttribute ("_samplePath"), newFolder.getFullPathName());
        // Compared as files, so URL escaping plays no part. The followed name is fixed, so another
        // case marked true would need its own expected file.
        EXPECT_EQ (juce::URL (state.getStringAttribute ("_libraryUrl")).getLocalFile(),
                   follows ? newFolder.getChildFile ("Presets/Piano.vlpreset") : preset) << preset.getFullPathName();
    }
}
} // namespace
