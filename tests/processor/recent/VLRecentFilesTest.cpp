/*
 * Exercises a list of at most ten recent presets, newest first, together with its copy in a
 * settings file. Adding and clearing change the list in memory and pass it on to the settings;
 * loadFromSettings reads it back. The fixture can replace its settings holder, so what a later
 * list reads must have come through the file. Other tests write the keys by hand to try out bad
 * contents, or give the list no settings at all.
 */
#include "foundation/settings/VLSettings.h"
#include "processor/recent/VLRecentFiles.h"

#include <gtest/gtest.h>

namespace
{
/** A settings file of its own, read afresh by each holder as another process would. */
class RecentFiles : public ::testing::Test
{
protected:
    // Must stay above the settings, which are built from it: members are initialised in the order
    // of their declaration.
    const juce::String fileName { "RecentFilesTest.xml" };
    std::unique_ptr<VLSettings> settings = std::make_unique<VLSettings> (fileName);

    /** A new holder over the same file, as the next process would see it. */
    VLSettings& restart()
    {
        // The old holder has to be gone before the new one reads the file. Assigning alone would
        // build the new one first, with both alive for a moment. A reference returned earlier is
        // invalid from here on.
        settings.reset();
        settings = std::make_unique<VLSettings> (fileName);
        return *settings;
    }

    juce::String stored (const juce::String& key)   { return settings->getUserSettings()->getValue (key); }

    // Equal numbers give equal URLs, which is how the tests produce a duplicate. The space in the
    // name makes the URL carry an escape.
    static juce::URL urlOf (int i)   { return juce::URL (juce::File ("/presets/Preset " + juce::String (i) + ".vlpreset")); }

    static juce::StringArray namesOf (const VLRecentFiles& list)
    {
        juce::StringArray names;

        for (const auto& entry : list.getEntries())
            names.add (entry.friendlyName);

        return names;
    }

    // Counts the notifications, so a call that changes nothing can be told from one that does.
    struct Counter : VLRecentFiles::Listener
    {
        void recentFilesChanged() override { ++changes; }
        int changes = 0;
    };
};

TEST_F (RecentFiles, NewestComeFirstDuplicatesAreIgnoredAndTheEleventhDropsTheOldest)
{
    VLRecentFiles list (settings.get());
    Counter counter;
    list.addListener (&counter);

    for (int i = 0; i < 11; ++i)
        list.addFile ("Preset " + juce::String (i), urlOf (i), {});

    // The addition that pushes out the oldest entry still notifies once, not once for the drop and
    // once for the new entry.
    EXPECT_EQ (counter.changes, 11);
    ASSERT_EQ (list.getEntries().size(), VLRecentFiles::maxEntries);
    EXPECT_EQ (list.getEntries()[0].url, urlOf (10));
    // Index n holds preset 10 - n, so the last index holds preset 1 and preset 0 has gone.
    EXPECT_EQ (list.getEntries()[9].url, urlOf (1));

    // A URL already listed: no move to the front, no save, no notification.
    list.addFile ("Again", urlOf (5), {});
    EXPECT_EQ (counter.changes, 11);
    // The entry keeps both its place and its first name; "Again" is not taken over.
    EXPECT_EQ (namesOf (list)[5], "Preset 5");
    EXPECT_EQ (list.getEntries()[0].url, urlOf (10));
    list.removeListener (&counter);

    // Stored under the keys the other programs read.
    EXPECT_EQ (stored ("numRecentFiles"), "10");
    // Positions in the keys have two digits and start at 00 for the newest entry.
    EXPECT_EQ (stored ("recentFile00FriendlyName"), "Preset 10");
    EXPECT_EQ (stored ("recentFile00Url"), urlOf (10).toString (false));
    // An entry without a bookmark still writes this key. JUCE's encoding begins with the byte
    // count, so even an empty block gives some text.
    EXPECT_EQ (stored ("recentFile00Bookmark"), juce::MemoryBlock().toBase64Encoding());
}

TEST_F (RecentFiles, TheListPersistsAcrossProcessesBookmarksIncluded)
{
    // The length is given because of the zero byte, at which a plain C string would end. The bytes
    // have to survive being stored as text.
    const juce::MemoryBlock bookmark ("\x01\x02\x00\xff", 4);

    {
        VLRecentFiles list (settings.get());
        list.addFile ("Plain", urlOf (1), {});
        list.addFile ("Marked", urlOf (2), bookmark);
    }

    // A process that saved 11 entries' worth before: the stale twelfth key stays unread.
    settings->getUserSettings()->setValue ("recentFile10Url", urlOf (99).toString (false));
    // The key was set behind the list's back, so it is written out here before the holder is
    // replaced.
    settings->getUserSettings()->saveChanges();

    VLRecentFiles reread (&restart());
    reread.loadFromSettings();

    const auto entries = reread.getEntries();
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].friendlyName, "Marked");
    EXPECT_EQ (entries[0].url, urlOf (2));
    EXPECT_EQ (entries[0].bookmark, bookmark);
    EXPECT_EQ (entries[1].url, urlOf (1));
    EXPECT_TRUE (entries[1].bookmark.isEmpty());

    // "Clear Menu" persists too.
    reread.clear();
    EXPECT_TRUE (reread.getEntries().isEmpty());

    VLRecentFiles afterClear (&restart());
    afterClear.loadFromSettings();
    EXPECT_TRUE (afterClear.getEntries().isEmpty());
    EXPECT_EQ (stored ("numRecentFiles"), "0");
}

TEST_F (RecentFiles, ReadingSkipsEmptyUrlsAndStopsAtTenWhateverTheCountClaims)
{
    // The count is text, since the key may hold anything. The number stored says how many entries
    // are really written, and emptyUrls names those positions, as two digits, whose URL is left
    // blank.
    struct Case { const char* count; int stored; juce::StringArray emptyUrls; juce::StringArray expected; };
    // A blank URL is skipped without ending the reading: position 01 is missing but 02 is still
    // found. A count below the number stored is obeyed, one far above it is cut to ten of the
    // twelve, and a negative or unreadable one gives an empty list.
    const Case cases[] =
    {
        { "3", 3, { "01" }, { "Preset 0", "Preset 2" } },
        { "2", 5, {}, { "Preset 0", "Preset 1" } },
        { "2000000000", 12, {}, { "Preset 0", "Preset 1", "Preset 2", "Preset 3", "Preset 4",
                                  "Preset 5", "Preset 6", "Preset 7", "Preset 8", "Preset 9" } },
        { "-4", 3, {}, {} },
        { "junk", 3, {}, {} },
    };

    for (const auto& c : cases)
    {
        auto* file = restart().getUserSettings();
        // Removes the keys of the row before, which could otherwise fill gaps in this one.
        file->clear();
        file->setValue ("numRecentFiles", c.count);

        for (int i = 0; i < c.stored; ++i)
        {
            const auto position = juce::String (i).paddedLeft ('0', 2);
            file->setValue ("recentFile" + position + "FriendlyName", "Preset " + juce::String (i));
            file->setValue ("recentFile" + position + "Url", c.emptyUrls.contains (position) ? juce::String() : urlOf (i).toString (false));
        }

        file->saveChanges();

        // Loads through another new holder, so the values are read from the file just saved.
        VLRecentFiles list (&restart());
        list.loadFromSettings();
        EXPECT_EQ (namesOf (list), c.expected) << c.count;
    }
}

// Loading, adding and clearing must all cope with a null settings pointer.
TEST_F (RecentFiles, WithoutASettingsFileTheListLivesInMemory)
{
    VLRecentFiles list (nullptr);
    list.loadFromSettings();
    list.addFile ("Only", urlOf (1), {});
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Only" }));
    list.clear();
    EXPECT_TRUE (list.getEntries().isEmpty());
}
} // namespace
