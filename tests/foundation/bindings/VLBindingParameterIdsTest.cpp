/*
 * Checks the lookup between parameter names and ids in both directions against a table read from a
 * text file. The reader turns each line into a name and an id, and the first test runs every pair
 * through both lookups. The second feeds in values that must find nothing.
 */
#include "foundation/bindings/VLBindingParameterIds.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The expected names and ids come from a table file written independently of
// the generated vocabulary.
std::vector<std::pair<juce::String, int>> readExpectedTable()
{
    // A file that cannot be opened loads as empty text, so the size assertion in the test stops it
    // before the set is dereferenced.
    const auto file = juce::File (VL_TEST_DATA_DIR).getChildFile ("foundation/bindings/binding-parameter-ids.txt");
    std::vector<std::pair<juce::String, int>> entries;

    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;

        const auto tokens = juce::StringArray::fromTokens (line, " ", "");
        entries.emplace_back (tokens[0], tokens[1].getIntValue());
    }

    return entries;
}

TEST (BindingParameterIds, EveryNameHasItsIdAndNothingElseIsKnown)
{
    const auto expected = readExpectedTable();
    ASSERT_EQ (expected.size(), 316u);
    EXPECT_EQ (bindingParameterIds().size(), expected.size());

    std::set<int> ids;

    for (const auto& [name, id] : expected)
    {
        EXPECT_EQ (findBindingParameterId (name), id) << name;
        EXPECT_EQ (getBindingParameterName (id), name) << id;
        ids.insert (id);
    }

    // The range 1 to 318 without 36 and 306 leaves exactly the 316 ids expected.
    EXPECT_EQ (*ids.begin(), 1);
    EXPECT_EQ (*ids.rbegin(), 318);
    EXPECT_EQ (ids.count (36), 0u);
    EXPECT_EQ (ids.count (306), 0u);
}

TEST (BindingParameterIds, UnknownNamesAndNamelessIdsGiveNothing)
{
    for (const auto* name : { "", "fx_mix", "FX_MIX ", "OSCILLATOR_HARMONIC_PARTIAL_65_LEVEL", "OUTPUT_9_VOLUME" })
        EXPECT_EQ (findBindingParameterId (name), 0) << name;

    // 36 and 306 are gaps inside the range, while 0 and 319 lie just outside it.
    for (auto id : { 0, 36, 306, 319, -1 })
        EXPECT_TRUE (getBindingParameterName (id).isEmpty()) << id;
}
} // namespace
