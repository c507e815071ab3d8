/*
 * Checks the list of tempo division names and the conversion of an index and a tempo to seconds,
 * with a quarter note lasting 60 / bpm. An index off either end is held to the nearest division,
 * and a tempo that is zero, negative or NaN counts as 120.
 */
#include <foundation/tables/VLTempoDivisions.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (VLTempoDivisions, NamesRunFromTheShortestToTheLongest)
{
    const auto& names = getTempoDivisionNames();
    ASSERT_EQ (names.size(), 25);
    EXPECT_EQ (names[0], "1/64 triplet");
    EXPECT_EQ (names[13], "1/4");
    EXPECT_EQ (names[19], "1");
    EXPECT_EQ (names[24], "5/1");
    EXPECT_EQ (&names, &getTempoDivisionNames()); // one shared list

    // Strictly longer each time, so two equal neighbours fail as well.
    for (int i = 1; i < 25; ++i)
        EXPECT_GT (tempoDivisionToSeconds (i, 120.0f), tempoDivisionToSeconds (i - 1, 120.0f)) << names[i];
}

TEST (VLTempoDivisions, LengthsInSeconds)
{
    struct Case
    {
        int index;
        float bpm;
        float seconds;
    };

    // For example, at 90 bpm a quarter lasts 2/3 s and "1 triplet" is 8/3 quarters, so about 1.78
    // s.
    const Case cases[] = {
        { 13, 120.0f, 0.5f },           // "1/4"
        { 19, 60.0f, 4.0f },            // "1"
        { 24, 120.0f, 10.0f },          // "5/1"
        { 0, 120.0f, 0.5f / 24.0f },    // "1/64 triplet"
        { 3, 120.0f, 0.5f * 3.0f / 32.0f }, // "1/64 dotted"
        { 17, 90.0f, (60.0f / 90.0f) * 8.0f / 3.0f }, // "1 triplet"
        { 20, 120.0f, 3.0f },           // "1/1 dotted"
        { 13, 0.0f, 0.5f },             // tempo 0 counts as 120
        { 13, -60.0f, 0.5f },
        { 13, std::nanf (""), 0.5f },
        { -1, 120.0f, 0.5f / 24.0f },   // below the list: the first division
        { -1000, 120.0f, 0.5f / 24.0f },
        { 25, 120.0f, 10.0f },          // above the list: the last division
        { 1000000, 120.0f, 10.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (tempoDivisionToSeconds (c.index, c.bpm), c.seconds) << c.index << " at " << c.bpm;
}
} // namespace
