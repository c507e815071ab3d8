/*
 * Exercises a store of modulation values arranged in slices, and the rules by which readers find
 * values in it. The tests build targets and values with small helpers, add them to a
 * VLModulationData and read back its slices, its target list and hasTarget. A slice holds a fixed
 * number of entries while distinct targets are recorded separately, so several tests compare the
 * two. The last test repeats a whole block's sequence of clear, fill, copy, add and reset under an
 * allocation counter.
 */
#include <signal/modulation/VLModulationData.h>
#include <support/VLAllocationCounter.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
// Stored targets and queries share these values by default, so a case that passes another number
// differs in that one field.
constexpr int effectType = 5;
constexpr int groupLevel = 2;
constexpr int fxMix = 32;

// The -1 defaults mean no particular group or effect. Tags are appended in list order starting at
// the default target's own tagCount, so a list must fit into the tags array.
VLModulationTarget makeTarget (int parameter, int groupIndex = -1, std::initializer_list<int> tags = {},
                               int effectIndex = -1, int type = effectType, int level = groupLevel)
{
    VLModulationTarget t;
    t.level = level;
    t.type = type;
    t.parameter = parameter;
    t.groupIndex = groupIndex;
    t.effectIndex = effectIndex;

    for (auto tag : tags)
        t.tags[t.tagCount++] = tag;

    return t;
}

VLModulationValue makeValue (const VLModulationTarget& target, int mode, double value)
{
    VLModulationValue v;
    v.target = target;
    v.mode = mode;
    v.value = value;
    return v;
}

// Keeps the stored order, so a single comparison checks the number of values, their order and
// their contents.
std::vector<double> valuesOf (const VLModulationSlice& slice)
{
    std::vector<double> result;

    for (const auto& v : slice)
        result.push_back (v.value);

    return result;
}
} // namespace

TEST (VLModulationData, NegativeSizesGiveEmptyDataThatMatchesNothing)
{
    // One negative size empties both dimensions: the valid 4 in the other argument must not
    // survive as a slice count or a capacity.
    for (auto [slices, capacity] : { std::pair { -1, 4 }, std::pair { 4, -1 } })
    {
        VLModulationData data (slices, capacity);
        EXPECT_EQ (data.getNumSlices(), 0);
        EXPECT_EQ (data.getEntriesPerSlice(), 0);
        EXPECT_FALSE (data.hasData());
        EXPECT_FALSE (data.hasTarget (effectType, groupLevel, fxMix, -1, -1, nullptr, 0));
    }

    VLModulationData data (2, 3);
    // A resize with a negative argument is ignored as a whole. The first call must not take over
    // the 5 for the entries, nor the second one the 5 for the slices.
    data.resize (-1, 5);
    data.resize (5, -1);
    EXPECT_EQ (data.getNumSlices(), 2);
    EXPECT_EQ (data.getEntriesPerSlice(), 3);

    // A negative slice index drops the value, unlike an index past the end, which grows the data.
    data.addValue (-1, makeValue (makeTarget (fxMix), VLModulationMode::set, 1.0));
    EXPECT_FALSE (data.hasData());
}

TEST (VLModulationData, FullSliceDropsValuesButRecordsDistinctTargets)
{
    const auto a = makeTarget (fxMix, 1);
    const auto b = makeTarget (fxMix, 2);

    VLModulationData data (2, 1);
    data.addValue (0, makeValue (a, VLModulationMode::set, 0.1));
    data.addValue (0, makeValue (b, VLModulationMode::set, 0.2));

    // The value 0.1 takes the only entry of slice 0, so 0.2 is dropped. Its target b is still
    // recorded, which lets hasTarget find a target whose value did not fit.
    EXPECT_EQ (valuesOf (data.getSlice (0)), std::vector<double> { 0.1 });
    ASSERT_EQ (data.getTargets().size(), 2u);
    EXPECT_TRUE (data.getTargets()[1].isSameAs (b));

    VLModulationData same (2, 1);
    same.addValue (0, makeValue (a, VLModulationMode::set, 0.1));
    // Mode and value are not part of a target's identity: set and add on the same target give one
    // record.
    same.addValue (0, makeValue (a, VLModulationMode::add, 0.2));
    EXPECT_EQ (same.getTargets().size(), 1u);
    EXPECT_EQ (same.getNumUsedSlices(), 1);
}

TEST (VLModulationData, TargetsDifferingOnlyInTagsAreDistinct)
{
    // Tag order counts: { 1, 2 }, { 2, 1 } and { 1 } are three targets, and the fourth value
    // repeats the first. All four fit, so a full slice plays no part here.
    VLModulationData data (1, 4);
    data.addValue (0, makeValue (makeTarget (fxMix, -1, { 1, 2 }), VLModulationMode::set, 0));
    data.addValue (0, makeValue (makeTarget (fxMix, -1, { 2, 1 }), VLModulationMode::set, 0));
    data.addValue (0, makeValue (makeTarget (fxMix, -1, { 1 }), VLModulationMode::set, 0));
    data.addValue (0, makeValue (makeTarget (fxMix, -1, { 1, 2 }), VLModulationMode::set, 0));
    EXPECT_EQ (data.getTargets().size(), 3u);
}

TEST (VLModulationData, AddingBeyondTheLastSliceGrowsTheData)
{
    VLModulationData data (2, 3);
    // Index 5 needs 5 + 1 = 6 slices. The count of used slices is the highest written index plus
    // one, so the empty slices before it are included, while the capacity of 3 entries stays.
    data.addValue (5, makeValue (makeTarget (fxMix), VLModulationMode::add, 0.5));

    EXPECT_EQ (data.getNumSlices(), 6);
    EXPECT_EQ (data.getNumUsedSlices(), 6);
    EXPECT_EQ (data.getEntriesPerSlice(), 3);
    EXPECT_EQ (data.getSlice (5).size(), 1);
    EXPECT_TRUE (data.getSlice (4).isEmpty());
}

TEST (VLModulationData, MatchingRules)
{
    const auto tagged = makeTarget (fxMix, 1, { 3 });
    const auto inEffect1 = makeTarget (fxMix, -1, {}, 1);
    const int tag3[] = { 3 };
    const int tag4[] = { 4 };

    // The target is held by reference, so the targets declared above must outlive the table.
    struct Case
    {
        const char* what;
        const VLModulationTarget& target;
        int type, level, parameter, group, effect;
        const int* tags;
        int tagCount;
        bool expected;
    };

    // Type, level and parameter must be equal, and an effect index of -1 in the query accepts any
    // effect. After that either a shared tag or a fitting group is enough. The stored target has
    // group 1 and tag 3: a query for group 7 with tag 3 matches through the tag, with tag 4 it
    // fails, and group 1 with tag 4 matches through the group. Without tags, or with a tag count
    // of 0, only the group decides, and -1 accepts any group.
    const Case cases[] = {
        { "shared tag, other group",          tagged,    effectType, groupLevel, fxMix, 7, -1, tag3, 1, true },
        { "no shared tag, same group",        tagged,    effectType, groupLevel, fxMix, 1, -1, tag4, 1, true },
        { "no shared tag, other group",       tagged,    effectType, groupLevel, fxMix, 7, -1, tag4, 1, false },
        { "no tags, any group",               tagged,    effectType, groupLevel, fxMix, -1, -1, nullptr, 0, true },
        { "no tags, same group",              tagged,    effectType, groupLevel, fxMix, 1, -1, nullptr, 0, true },
        { "no tags, other group",             tagged,    effectType, groupLevel, fxMix, 2, -1, nullptr, 0, false },
        { "tags given with count 0",          tagged,    effectType, groupLevel, fxMix, 2, -1, tag3, 0, false },
        { "other parameter",                  tagged,    effectType, groupLevel, fxMix + 1, -1, -1, nullptr, 0, false },
        { "other type",                       tagged,    6, groupLevel, fxMix, -1, -1, nullptr, 0, false },
        { "other level",                      tagged,    effectType, 3, fxMix, -1, -1, nullptr, 0, false },
        { "other effect index",               inEffect1, effectType, groupLevel, fxMix, -1, 2, nullptr, 0, false },
        { "any effect index",                 inEffect1, effectType, groupLevel, fxMix, -1, -1, nullptr, 0, true },
        { "same effect index",                inEffect1, effectType, groupLevel, fxMix, -1, 1, nullptr, 0, true },
        { "unshared tag, both without group", inEffect1, effectType, groupLevel, fxMix, -1, -1, tag4, 1, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.target.matches (c.type, c.level, c.parameter, c.group, c.effect, c.tags, c.tagCount), c.expected) << c.what;

        // Stores the target as the only one, so hasTarget has nothing else to match and must agree
        // with the direct call.
        VLModulationData data (1, 1);
        data.addValue (0, makeValue (c.target, VLModulationMode::set, 0));
        EXPECT_EQ (data.hasTarget (c.type, c.level, c.parameter, c.group, c.effect, c.tags, c.tagCount), c.expected) << c.what;
    }
}

TEST (VLModulationData, ReadersFoldValuesInStoredOrder)
{
    const auto target = makeTarget (fxMix, 1);
    const auto elsewhere = makeTarget (fxMix, 2);

    struct Case
    {
        const char* what;
        std::vector<std::pair<int, double>> values;
        double expected;
    };

    using namespace VLModulationMode;
    // Every fold starts from 0.5, and order matters: (0.5 + 0.25) * 2 = 1.5, but 0.5 * 2 + 0.25 =
    // 1.25. A set discards what came before it, yet a later add still counts: 0.8 + 0.1 = 0.9. The
    // unknown mode 7 leaves the 0.5 as it was.
    const Case cases[] = {
        { "add then multiply",  { { add, 0.25 }, { multiply, 2.0 } }, 1.5 },
        { "multiply then add",  { { multiply, 2.0 }, { add, 0.25 } }, 1.25 },
        { "set after add",      { { add, 0.1 }, { set, 0.8 } },       0.8 },
        { "set before add",     { { set, 0.8 }, { add, 0.1 } },       0.9 },
        { "modulate adds",      { { modulate, -0.2 } },               0.3 },
        { "unknown mode",       { { 7, 9.0 } },                       0.5 },
    };

    for (const auto& c : cases)
    {
        VLModulationData data (1, 8);
        // This value belongs to group 2, while the reader asks for group 1. If the reader did not
        // filter by target, the 100 would show up in the cases without a set.
        data.addValue (0, makeValue (elsewhere, set, 100.0));

        for (auto [mode, value] : c.values)
            data.addValue (0, makeValue (target, mode, value));

        EXPECT_DOUBLE_EQ (data.getSlice (0).applyTo (0.5, effectType, groupLevel, fxMix, 1, -1, nullptr, 0), c.expected) << c.what;
    }
}

TEST (VLModulationData, CopyTakesWhatFitsAndLeavesNoStaleSlices)
{
    auto source = std::make_shared<VLModulationData> (2, 8);

    // Value and group index are the same number, so the surviving values tell which entries were
    // kept.
    for (int i = 0; i < 5; ++i)
        source->addValue (0, makeValue (makeTarget (fxMix, i), VLModulationMode::set, i));

    VLModulationData copy (3, 3);
    // The source never writes slice 2, so this 42 disappears only if copying also empties slices
    // beyond those the source uses.
    copy.addValue (2, makeValue (makeTarget (fxMix), VLModulationMode::set, 42.0));
    copy.copyFrom (source);

    // The source slice has five entries and the copy has room for three, so 3 and 4 are dropped.
    // All five targets are still taken over, and the copy keeps its own dimensions.
    EXPECT_EQ (valuesOf (copy.getSlice (0)), (std::vector<double> { 0, 1, 2 }));
    EXPECT_EQ (copy.getNumUsedSlices(), 1);
    EXPECT_TRUE (copy.getSlice (2).isEmpty());
    EXPECT_EQ (copy.getNumSlices(), 3);
    EXPECT_EQ (copy.getEntriesPerSlice(), 3);
    EXPECT_EQ (copy.getTargets().size(), 5u);

    // A null source leaves the copy as it was instead of clearing it.
    copy.copyFrom (nullptr);
    EXPECT_EQ (copy.getSlice (0).size(), 3);

    // Several slices and the targets in source order.
    VLModulationData wide (2, 8);
    // Group 9 is new, so it becomes the sixth target, at index 5, behind the five from slice 0.
    source->addValue (1, makeValue (makeTarget (fxMix, 9), VLModulationMode::add, 9.0));
    wide.copyFrom (source);
    EXPECT_EQ (wide.getNumUsedSlices(), 2);
    EXPECT_EQ (valuesOf (wide.getSlice (1)), std::vector<double> { 9.0 });
    ASSERT_EQ (wide.getTargets().size(), 6u);
    EXPECT_EQ (wide.getTargets()[5].groupIndex, 9);
}

TEST (VLModulationData, ClearAndResetEmptyEverythingUsed)
{
    VLModulationData data (3, 2);
    data.addValue (0, makeValue (makeTarget (fxMix), VLModulationMode::set, 1));
    // Leaves slice 1 unwritten, so clearing has to reach a used slice that lies behind a gap.
    data.addValue (2, makeValue (makeTarget (fxMix), VLModulationMode::set, 1));

    data.clear();
    EXPECT_FALSE (data.hasData());
    EXPECT_TRUE (data.getTargets().empty());
    EXPECT_TRUE (data.getSlice (2).isEmpty());
    EXPECT_FALSE (data.hasTarget (effectType, groupLevel, fxMix, -1, -1, nullptr, 0));

    // Cleared data takes new values without a resize, and reset must then empty it just as clear
    // did.
    data.addValue (1, makeValue (makeTarget (fxMix), VLModulationMode::set, 1));
    data.reset();
    EXPECT_FALSE (data.hasData());
    EXPECT_TRUE (data.getSlice (1).isEmpty());
    EXPECT_TRUE (data.getTargets().empty());
}

TEST (VLModulationData, PerBlockWorkAllocatesNothingOnceSized)
{
    // The voice has two more entries per slice than the global data: four copied values plus two
    // of its own fill the six.
    auto global = std::make_shared<VLModulationData> (8, 4);
    VLModulationData voice (8, 6);

    for (int block = 0; block < 3; ++block)
    {
        // Counting starts after both objects are built, and the first block counts too, so no
        // storage may be set up lazily on first use.
        vltest::ScopedAllocationCounter counter;

        global->clear();

        for (int slice = 0; slice < 8; ++slice)
            for (int b = 0; b < 4; ++b)
                global->addValue (slice, makeValue (makeTarget (fxMix, b, { b }), VLModulationMode::add, 0.1));

        voice.copyFrom (global);

        // The voice ends up with 4 + 3 = 7 distinct targets although a slice holds only six
        // entries, so recording targets must not allocate either.
        for (int slice = 0; slice < 8; ++slice)
            for (int b = 0; b < 3; ++b) // one more than fits: dropped, not grown
                voice.addValue (slice, makeValue (makeTarget (fxMix + 1, b), VLModulationMode::set, 0.2));

        EXPECT_TRUE (voice.hasTarget (effectType, groupLevel, fxMix + 1, 1, -1, nullptr, 0));
        voice.reset();

        EXPECT_EQ (counter.getAllocations(), 0u) << "block " << block;
        EXPECT_EQ (counter.getDeallocations(), 0u) << "block " << block;
    }
}
