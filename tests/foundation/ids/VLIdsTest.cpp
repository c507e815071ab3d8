/*
 * Checks the table of identifiers against a reference list, and checks that its order, grouping
 * and spelling stay fixed. Most tests walk the list from getAllIds() by position, so an added,
 * removed or moved name shifts everything after it and has to be matched in the reference file and
 * in the group counts. The remaining tests compare string addresses, to show that equal names
 * share one pooled string wherever they were made.
 */
#include <foundation/ids/VLIds.h>

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <set>
#include <string>

namespace
{
// The vocabulary as the product defines it, one name per line, in declaration order.
juce::StringArray readVocabularyList()
{
    // The folder comes from a macro set by the build. A file that cannot be read gives an empty
    // text and so an empty list, which the first size check of the test below reports.
    const juce::File listFile (juce::String (VL_TEST_DATA_DIR) + "/foundation/ids/vocabulary.txt");
    juce::StringArray names;
    names.addLines (listFile.loadFileAsString());
    names.removeEmptyStrings();
    return names;
}

juce::StringArray allIdTexts()
{
    juce::StringArray texts;

    for (const auto& id : VLIds::getAllIds())
        texts.add (id.toString());

    return texts;
}

// JUCE pools the text of identifiers, so equal names point to the same characters. Comparing
// addresses proves that sharing, where comparing texts would only prove equal spelling.
const void* pooledAddress (const juce::Identifier& id)
{
    return id.getCharPointer().getAddress();
}
} // namespace

TEST (VLIds, MatchesTheVocabularyListInCountAndOrder)
{
    const auto expected = readVocabularyList();
    ASSERT_EQ (expected.size(), 1030) << "the reference list could not be read";

    const auto actual = allIdTexts();
    ASSERT_EQ (actual.size(), 1030);

    // Stops at the first difference, because one missing name would make every later position
    // differ as well.
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_EQ (actual[i], expected[i]) << "first difference at position " << i;
}

TEST (VLIds, TextsAreDistinctAndCaseSensitive)
{
    std::set<std::string> seen;

    // insert() reports false in second when the text is already in the set.
    for (const auto& text : allIdTexts())
        EXPECT_TRUE (seen.insert (text.toStdString()).second) << "duplicate: " << text;

    // The constant's underscore stands for a hyphen in the text, which a C++ name cannot contain.
    // The two constants are therefore different names and not two spellings of one.
    EXPECT_EQ (VLIds::labeled_knob.toString(), "labeled-knob");
    EXPECT_EQ (VLIds::labeledKnob.toString(), "labeledKnob");
    EXPECT_NE (VLIds::labeled_knob, VLIds::labeledKnob);
}

TEST (VLIds, GroupsFollowOneAnotherWithTheirCounts)
{
    struct Group { const char* name; int count; const char* first; const char* last; };

    // Listed in the order of the table, each with its size and its first and last name. The counts
    // add up to 1030: State takes positions 0 to 26, UI description 27 to 108, and so on.
    const Group groups[] = {
        { "State",                        27,  "_samplePath", "libraryBookmark" },
        { "UI description",               82,  "ui",          "markerDiameter" },
        { "Bindings and note sequences",  44,  "binding",     "triggerOnLoad" },
        { "UI description, continued",    4,   "xyPad",       "showCenterLine" },
        { "Tags",                         6,   "tags",        "polyphony" },
        { "Effects",                      31,  "effects",     "sampleRateReduction" },
        { "MIDI",                         7,   "cc",          "velocity" },
        { "Modulators",                   10,  "modulators",  "mpeTimbre" },
        { "Groups",                       10,  "groups",      "_groupIndex" },
        { "Sounds and oscillators",       207, "sample",      "wavetableFrameInterpolation" },
        { "Zones",                        51,  "ampVelTrack", "_fileSampleRate" },
        { "CC ranges",                    512, "onLoCC0",     "hiCC127" },
        { "Store JSON",                   20,  "message",     "purchases" },
        { "Buses",                        19,  "buses",       "output8Volume" },
    };

    const auto& ids = VLIds::getAllIds();
    int start = 0;

    for (const auto& group : groups)
    {
        SCOPED_TRACE (group.name);
        // Keeps the last index of the group within the list before it is read.
        ASSERT_LE (start + group.count, ids.size());
        EXPECT_EQ (ids[start].toString(), group.first);
        EXPECT_EQ (ids[start + group.count - 1].toString(), group.last);
        start += group.count;
    }

    // The groups must cover the list to its end, so a name added after the last group is noticed.
    EXPECT_EQ (start, ids.size());
}

TEST (VLIds, CcRangeNamesCoverControllers0To127Only)
{
    // No name is counted twice: "onLoCC5" does not start with "loCC", since startsWith() looks
    // only at the beginning and respects case. Four prefixes with 128 controllers each give the
    // 512 names.
    const juce::String prefixes[] = { "onLoCC", "onHiCC", "loCC", "hiCC" };
    const auto texts = allIdTexts();
    int ccNames = 0;

    for (const auto& text : texts)
        for (const auto& prefix : prefixes)
            if (text.startsWith (prefix) && text.substring (prefix.length()).containsOnly ("0123456789"))
                ++ccNames;

    EXPECT_EQ (ccNames, 512);

    for (const auto& prefix : prefixes)
    {
        EXPECT_TRUE (texts.contains (prefix + "0"));
        EXPECT_TRUE (texts.contains (prefix + "127"));
        // Controller numbers end at 127, so 128 would be one too many.
        EXPECT_FALSE (texts.contains (prefix + "128"));
    }
}

TEST (VLIds, HarmonicPartialLevelIdsAreIndexedFromPartialOne)
{
    ASSERT_EQ (VLIds::harmonicPartialLevelIds.size(), 64u);

    // The array starts at 0 and the partials at 1, so index 0 holds harmonicPartial1Level and
    // index 63 harmonicPartial64Level.
    for (size_t i = 0; i < VLIds::harmonicPartialLevelIds.size(); ++i)
        EXPECT_EQ (VLIds::harmonicPartialLevelIds[i].toString(), "harmonicPartial" + juce::String ((int) i + 1) + "Level");

    // Filled after the constants it copies: the same pooled strings, not empty ones.
    EXPECT_EQ (pooledAddress (VLIds::harmonicPartialLevelIds[0]), pooledAddress (VLIds::harmonicPartial1Level));
    EXPECT_EQ (pooledAddress (VLIds::harmonicPartialLevelIds[63]), pooledAddress (VLIds::harmonicPartial64Level));
}

TEST (VLIds, NamesMadeFromTextShareThePooledStringOfTheConstant)
{
    // Goes through a std::string to stand for a name that arrives as data and not as a constant.
    const std::string fromOutside = "volume";
    const juce::Identifier parsed (juce::String (fromOutside.c_str()));

    EXPECT_EQ (pooledAddress (parsed), pooledAddress (VLIds::volume));
    EXPECT_TRUE (parsed == VLIds::volume);

    // A property whose name differs only in case is another name: readers ignore it.
    juce::ValueTree sample (VLIds::sample);
    // Written with a capital V, so it is stored under a name of its own and the lookup of volume
    // below must miss it.
    sample.setProperty ("Volume", -6.0, nullptr);
    EXPECT_FALSE (sample.hasProperty (VLIds::volume));
    EXPECT_TRUE (sample.hasType (VLIds::sample));

    // Writes the tree to XML and reads it back: the type name is then made anew from text and must
    // still end up at the constant's pooled string.
    auto xml = sample.createXml();
    ASSERT_NE (xml, nullptr);
    const auto reread = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (pooledAddress (reread.getType()), pooledAddress (VLIds::sample));
}
