/*
 * Checks how colour ranges are read from the "color" children of a keyboard node, and which of
 * them decides the colour of a note. Each test parses a short XML text into ranges, then looks at
 * their fields or asks for the colours of single notes as ARGB numbers.
 */
#include "ui/performance/keyboard/VLKeyboardColourRange.h"

#include <gtest/gtest.h>

namespace
{
std::vector<VLKeyboardColourRange> rangesFrom (const char* xml)
{
    return VLKeyboardColourRange::readAll (juce::ValueTree::fromXml (xml));
}

juce::uint32 argbOf (const std::vector<VLKeyboardColourRange>& ranges, int note)
{
    return VLKeyboardColourRange::colourForNote (ranges, note).getARGB();
}

// Transparent white stands for "no colour". It is not 0, which is what a default-made colour would
// give, so the two can be told apart.
constexpr juce::uint32 none = 0x00ffffff;
} // namespace

TEST (VLKeyboardColourRange, AttributesAreReadAsNotesColoursAndFlags)
{
    const auto ranges = rangesFrom (R"(<keyboard>
        <color loNote="C3" hiNote="72" color="FFFF0000" enabled="false"/>
        <color/>
        <other loNote="1" hiNote="2"/>
        <color loNote="Bb2" color="#00ff00"/>
    </keyboard>)");

    // The "other" child is left out, so index 2 is the last "color" element.
    ASSERT_EQ (ranges.size(), 3u);
    // Names count middle C as C3, so C3 is 60, and Bb2 further down is 48 + 10 = 58.
    EXPECT_EQ (ranges[0].loNote, 60);
    EXPECT_EQ (ranges[0].hiNote, 72);
    EXPECT_EQ (ranges[0].colour.getARGB(), 0xffff0000u);
    EXPECT_FALSE (ranges[0].enabled);
    EXPECT_TRUE (ranges[0].node.hasType ("color"));

    EXPECT_EQ (ranges[1].loNote, -1);
    EXPECT_EQ (ranges[1].hiNote, -1);
    EXPECT_EQ (ranges[1].colour.getARGB(), none);
    EXPECT_TRUE (ranges[1].enabled);

    EXPECT_EQ (ranges[2].loNote, 58);
    // Six digits carry no alpha, and the colour comes out opaque.
    EXPECT_EQ (ranges[2].colour.getARGB(), 0xff00ff00u);
}

TEST (VLKeyboardColourRange, TheFirstEnabledRangeHoldingANoteGivesItsColour)
{
    const auto ranges = rangesFrom (R"(<keyboard>
        <color loNote="40" hiNote="50" color="FF0000FF" enabled="0"/>
        <color loNote="45" hiNote="60" color="FFFF0000"/>
        <color loNote="40" hiNote="70" color="FF00FF00"/>
        <color hiNote="10" color="FFFFFF00"/>
        <color color="FF00FFFF"/>
        <color loNote="120" color="FFFF00FF"/>
    </keyboard>)");

    // A missing bound reads as -1. As a lower bound that lets the range up to 10 start at note 0;
    // as an upper bound it lies below every note, so the range from 120 holds nothing.
    const struct { int note; juce::uint32 expected; } cases[] = {
        { 40, 0xff00ff00 },     // the disabled range is skipped
        { 44, 0xff00ff00 },
        { 45, 0xffff0000 },     // two ranges overlap: the earlier one wins
        { 60, 0xffff0000 },
        { 61, 0xff00ff00 },
        { 70, 0xff00ff00 },
        { 71, none },
        { 0, 0xffffff00 },      // only "hiNote": from note 0 on
        { 10, 0xffffff00 },
        { 11, none },
        { 127, none },          // only "loNote" and no bound at all colour nothing
    };

    for (const auto& c : cases)
        EXPECT_EQ (argbOf (ranges, c.note), c.expected) << "note " << c.note;
}

TEST (VLKeyboardColourRange, BoundsThatDoNotParseOrLieOutsideTheKeysColourOnlyKeysThatExist)
{
    const auto ranges = rangesFrom (R"(<keyboard>
        <color loNote="-500" hiNote="2" color="FF111111"/>
        <color loNote="H#9" hiNote="Q" color="FF222222"/>
        <color loNote="125" hiNote="99999999999" color="FF333333"/>
        <color loNote="C-99" hiNote="G99" color="FF444444"/>
    </keyboard>)");

    ASSERT_EQ (ranges.size(), 4u);
    EXPECT_EQ (argbOf (ranges, 0), 0xff111111u);
    // The upper bound does not fit in 32 bits, yet note 127 must still count as inside. The wide
    // range after it does not matter here, because the earlier one wins.
    EXPECT_EQ (argbOf (ranges, 127), 0xff333333u);

    for (int note = 0; note < 128; ++note)
        EXPECT_NE (argbOf (ranges, note), 0u) << note;    // every answer a real colour, none garbage
}
