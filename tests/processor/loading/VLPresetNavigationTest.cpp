// Stepping through a library's presets: the neighbours the arrows open, from the list or
// from the database's order, picking a listed preset, and loading the current one again.

#include "VLLoadingRoadSupport.h"

#include "database/access/VLDatabase.h"

using vltest::LoadingRoadTest;

namespace
{
constexpr int presetKind = 2;

// The fixture tells the two sources of neighbours apart by giving them different presets. SetUp
// writes five preset files but registers just four, so C can be reached through a list alone,
// while "0 Before" and "D After" lie outside the list A, B, C and come from the database. Tests
// load through loadFromLibrary and then read the neighbour URLs the file manager holds, or follow
// them and look at the current preset.
class PresetNavigation : public LoadingRoadTest
{
protected:
    void SetUp() override
    {
        writeSample ("tone.wav");

        for (const auto* name : { "0 Before", "A", "B", "C", "D After" })
            writePreset (name, { "tone.wav" });

        // The database knows all but the listed C, in byte order of their paths.
        auto& database = processor.database;
        const auto generation = database.getCurrentSearchIndex();

        // A negative result means the entry was not added. Leaving C out makes "D After" the
        // database's successor of B, which the deleted-file check below relies on.
        for (const auto* name : { "0 Before", "A", "B", "D After" })
            ASSERT_GE (database.addSearchIndexEntry (generation, preset (name), name, presetKind), 0);
    }

    juce::File preset (const juce::String& name) const   { return folder.getChildFile (name + ".vlpreset"); }

    juce::Array<juce::URL> list (const juce::StringArray& names) const
    {
        juce::Array<juce::URL> urls;

        for (const auto& name : names)
            urls.add (juce::URL (preset (name)));

        return urls;
    }

    // Waits for the load to settle, since the neighbours and the current preset are read right
    // after it. A failed ASSERT leaves just this helper, so the calling test carries on with its
    // own checks.
    void loadFromLibrary (const juce::URL& presetUrl, const juce::URL& canonicalUrl, const juce::Array<juce::URL>& presets)
    {
        ASSERT_TRUE (fileManager.loadPresetFromUrl (presetUrl, canonicalUrl, presets, false, VLLoadingProgress::originUser).succeeded);
        ASSERT_TRUE (waitUntilSettled());
    }

    /** The file name of a neighbour, "-" for none. */
    static juce::String nameOf (const juce::URL& url)
    {
        // The dash cannot be mistaken for one of the preset names, so a missing neighbour fails a
        // comparison readably.
        return url.isEmpty() ? juce::String ("-") : url.getLocalFile().getFileNameWithoutExtension();
    }

    juce::String current() const    { return nameOf (fileManager.libraryUrl); }
};

TEST_F (PresetNavigation, NeighboursComeFromTheListAndFromTheDatabaseAtItsEnds)
{
    const auto abc = list ({ "A", "B", "C" });
    // The copy has B's file name but a URL that is not in the list, so its position can be found
    // through the canonical URL alone.
    const auto copyOfB = folder.getChildFile ("elsewhere/B.vlpreset");
    ASSERT_TRUE (copyOfB.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (preset ("B").copyFileTo (copyOfB));

    // C is last in the list and unknown to the database, yet its path still has a place in the
    // byte order: it sorts after B and before "D After", which becomes its next preset. At the
    // other end '0' sorts before 'A', so "0 Before" precedes A.
    const struct { const char* name; juce::URL presetUrl, canonicalUrl; const char* previous; const char* next; } cases[] = {
        { "middle", juce::URL (preset ("B")), juce::URL (preset ("B")), "A", "C" },
        { "last: the database after it", juce::URL (preset ("C")), juce::URL (preset ("C")), "B", "D After" },
        { "first: the database before it", juce::URL (preset ("A")), juce::URL (preset ("A")), "0 Before", "B" },
        { "listed under its canonical URL only", juce::URL (copyOfB), juce::URL (preset ("B")), "A", "C" },
    };

    for (const auto& c : cases)
    {
        loadFromLibrary (c.presetUrl, c.canonicalUrl, abc);
        EXPECT_EQ (fileManager.libraryPresetUrls, abc) << c.name;
        EXPECT_EQ (nameOf (fileManager.previousPresetUrl), c.previous) << c.name;
        EXPECT_EQ (nameOf (fileManager.nextPresetUrl), c.next) << c.name;
        EXPECT_TRUE (fileManager.hasPreviousPreset()) << c.name;
        EXPECT_TRUE (fileManager.hasNextPreset()) << c.name;
    }

    // A listed file that was deleted: the database's neighbour instead.
    loadFromLibrary (juce::URL (preset ("B")), juce::URL (preset ("B")), abc);
    // C goes after the load has already stored it as the next preset, so the search has to run
    // again to notice.
    ASSERT_TRUE (preset ("C").deleteFile());
    fileManager.findNextPreset();
    EXPECT_EQ (nameOf (fileManager.nextPresetUrl), "D After");

    // An empty list: the database on the preset's file, then on the library's URL.
    fileManager.libraryPresetUrls.clear();
    // "zz" sorts after all registered paths. The next search therefore finds nothing for this URL
    // and falls back to the canonical A, giving B, while the previous search succeeds at once with
    // "D After".
    fileManager.libraryUrl = juce::URL (folder.getChildFile ("zz/Past the end.vlpreset"));
    fileManager.libraryCanonicalUrl = juce::URL (preset ("A"));
    fileManager.findNextPreset();
    fileManager.findPreviousPreset();
    EXPECT_EQ (nameOf (fileManager.nextPresetUrl), "B");
    EXPECT_EQ (nameOf (fileManager.previousPresetUrl), "D After");

    // Nothing anywhere: no arrow.
    fileManager.libraryUrl = juce::URL (folder.getChildFile ("zz/Past the end.vlpreset"));
    // With both URLs past the end the fallback fails too. Just the next side is checked, because
    // "D After" still lies before this path.
    fileManager.libraryCanonicalUrl = juce::URL (folder.getChildFile ("zz/Past the end.vlpreset"));
    fileManager.findNextPreset();
    EXPECT_FALSE (fileManager.hasNextPreset());
}

TEST_F (PresetNavigation, TheArrowsOpenTheNeighboursAndDoNothingWithoutOne)
{
    loadFromLibrary (juce::URL (preset ("B")), juce::URL (preset ("B")), list ({ "A", "B", "C" }));

    // C as the next preset can only have come from the list.
    fileManager.loadNextPreset();
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (current(), "C");

    fileManager.loadPreviousPreset();
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (current(), "B");

    // A neighbour not known yet is looked for first.
    fileManager.previousPresetUrl = juce::URL();
    fileManager.loadPreviousPreset();
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (current(), "A");

    // At the very start there is nothing to open.
    loadFromLibrary (juce::URL (preset ("0 Before")), juce::URL (preset ("0 Before")), list ({ "0 Before" }));
    // This preset is first in its list and first in the database, so both sources are exhausted.
    EXPECT_FALSE (fileManager.hasPreviousPreset());
    // No wait follows: the call must not start a load, so the state is checked immediately.
    fileManager.loadPreviousPreset();
    EXPECT_EQ (current(), "0 Before");
    EXPECT_FALSE (progress.loading);
}

TEST_F (PresetNavigation, AListedPresetLoadsByItsPositionKeepingTheLibrary)
{
    const auto abc = list ({ "A", "B", "C" });
    // The folder stands in as canonical URL because it differs from each preset's URL, so the
    // checks below can tell whether loading by index kept it or replaced it.
    const juce::URL library (folder.getFolder());
    loadFromLibrary (juce::URL (preset ("A")), library, abc);

    // Valid positions are 0 to 2; these two lie directly outside either end. The loaded preset
    // must survive both requests.
    for (const int index : { -1, 3 })
    {
        vltest::LogCapture log;
        fileManager.loadLibraryPresetByIndex (index);
        EXPECT_EQ (log.count ("We've received a request to load a library preset with index " + juce::String (index)
                              + " this is out of range. This should never happen."), 1) << index;
        EXPECT_EQ (current(), "A") << index;
        EXPECT_FALSE (progress.loading) << index;
    }

    fileManager.loadLibraryPresetByIndex (2);
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (current(), "C");
    EXPECT_EQ (fileManager.libraryCanonicalUrl, library);
    EXPECT_EQ (fileManager.libraryPresetUrls, abc);
    EXPECT_EQ (nameOf (fileManager.previousPresetUrl), "B");
}

TEST_F (PresetNavigation, ReloadingReadsTheCurrentFileAgainAndNeedsOne)
{
    vltest::LogCapture log;
    // Nothing has been loaded yet, so the reload must give up before a load is even logged.
    EXPECT_FALSE (fileManager.reloadCurrentPreset());
    EXPECT_EQ (countStartingWith (log.getNewMessages(), "Loading preset from URL:"), 0);
    EXPECT_FALSE (progress.loading);

    loadFromLibrary (juce::URL (preset ("B")), juce::URL (preset ("B")), {});
    // The file changes on disk while B is loaded. The new attribute and the rise from one sound to
    // two can show up only if the reload reads the file again; naming the same sample twice still
    // makes two sounds.
    writePreset ("B", { "tone.wav", "tone.wav" }, "edited='yes'");

    EXPECT_TRUE (fileManager.reloadCurrentPreset());
    ASSERT_TRUE (waitUntilSettled());
    EXPECT_EQ (current(), "B");
    EXPECT_EQ (processor.parameterTree.state["edited"].toString(), "yes");
    EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 2);

    // The current URL still names B, but without its file the reload is refused.
    ASSERT_TRUE (preset ("B").deleteFile());
    EXPECT_FALSE (fileManager.reloadCurrentPreset());
}
} // namespace
