#include "processor/tuning/VLTuningTable.h"
#include "VLExactRatio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Tunings;
using vltest::ExactRatio;

namespace
{
const char* const justIntonationText = "! ji-12.scl\n"
                                       "5-limit just intonation\n"
                                       " 12\n"
                                       "!\n"
                                       " 16/15\n 9/8\n 6/5\n 5/4\n 4/3\n 45/32\n 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n";

const ExactRatio justIntonation[12] = { { 1, 1 }, { 16, 15 }, { 9, 8 }, { 6, 5 }, { 5, 4 }, { 4, 3 },
                                        { 45, 32 }, { 3, 2 }, { 8, 5 }, { 5, 3 }, { 9, 5 }, { 15, 8 } };

/** The ratio of a scale degree counted from the root, whole periods included. */
ExactRatio degreeRatio (const ExactRatio* tones, int numTones, ExactRatio period, int degree)
{
    return tones[vltest::floorModulo (degree, numTones)].shiftedByPeriods (period, vltest::floorDivide (degree, numTones));
}

/** Every MIDI note's frequency in the table against the expected one. */
void expectFrequencies (const TuningTable& table, const std::function<double (int)>& expected)
{
    for (int note = 0; note < 128; ++note)
        ASSERT_NEAR (table.getFrequency (note), expected (note), expected (note) * 1e-12) << "MIDI note " << note;
}

std::string errorOf (const ScaleDefinition& scale, const KeyMapping& mapping)
{
    try
    {
        TuningTable table (scale, mapping);
    }
    catch (const TuningError& error)
    {
        return error.what();
    }

    return "(no error)";
}
} // namespace

TEST (TuningTable, DefaultsGiveTwelveToneEqualTemperamentFromMiddleC)
{
    const TuningTable table (defaultScale(), defaultKeyMapping());
    const auto& ratios = table.getRatios();

    EXPECT_DOUBLE_EQ (ratios[60 + 256], 32.0);
    EXPECT_NEAR (ratios[61 + 256], 32.0 * std::pow (2.0, 1.0 / 12.0), 1e-12);
    EXPECT_NEAR (ratios[72 + 256], 64.0, 1e-12);
    expectFrequencies (table, [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); });

    // Notes beyond the table use its first and last entries.
    EXPECT_EQ (table.getFrequency (-1000), ratios.front() * midiNoteZeroFrequency);
    EXPECT_EQ (table.getFrequency (1000), ratios.back() * midiNoteZeroFrequency);
    EXPECT_EQ (table.getFrequency (std::numeric_limits<int>::min()), table.getFrequency (-256));
}

TEST (TuningTable, JustIntonationMatchesExactFractions)
{
    const auto scale = parseScaleText (justIntonationText);

    // Root and reference on middle C.
    const TuningTable fromMiddleC (scale, defaultKeyMapping());
    expectFrequencies (fromMiddleC, [] (int note)
    {
        return 261.62556530059874 * degreeRatio (justIntonation, 12, { 2, 1 }, note - 60).toDouble();
    });

    // Root on C, A4 pinned at 432 Hz: A is the scale's 5/3.
    const TuningTable fromA432 (scale, keyMappingForA69 (432.0));
    expectFrequencies (fromA432, [] (int note)
    {
        return 432.0 * (degreeRatio (justIntonation, 12, { 2, 1 }, note - 60) / ExactRatio { 5, 3 }).toDouble();
    });
    EXPECT_DOUBLE_EQ (fromA432.getFrequency (69), 432.0);
}

TEST (TuningTable, UnmappedKeysSoundAnOctaveBelowTheReferenceAndTheRestFollowTheirDegrees)
{
    const auto mapping = parseKeyMappingText ("12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n");
    const TuningTable table (parseScaleText (justIntonationText), mapping);

    expectFrequencies (table, [&] (int note)
    {
        const auto position = note - 60;
        const auto degree = mapping.keys[(size_t) vltest::floorModulo (position, 12)];

        if (degree < 0)
            return 220.0;

        const auto absoluteDegree = vltest::floorDivide (position, 12) * 12 + degree;
        return 440.0 * (degreeRatio (justIntonation, 12, { 2, 1 }, absoluteDegree) / ExactRatio { 5, 3 }).toDouble();
    });
}

TEST (TuningTable, KeysBeyondTheScaleReachIntoItsNextPeriod)
{
    // Five tones; ten keys cover two periods, so the key of degree 7 is the next period's 5/4.
    const auto scale = parseScaleText ("pentatonic\n5\n9/8\n5/4\n3/2\n5/3\n2/1\n");
    const auto mapping = parseKeyMappingText ("10\n0\n127\n60\n62\n300.0\n0\n0\n1\n2\nx\n3\n4\n5\n6\nx\n7\n");
    const ExactRatio pentatonic[5] = { { 1, 1 }, { 9, 8 }, { 5, 4 }, { 3, 2 }, { 5, 3 } };

    const TuningTable table (scale, mapping);
    EXPECT_EQ (table.getScale().noteCount, 5);      // the table keeps the scale as given

    expectFrequencies (table, [&] (int note)
    {
        const auto position = note - 60;
        const auto degree = mapping.keys[(size_t) vltest::floorModulo (position, 10)];

        if (degree < 0)
            return 150.0;

        const auto absoluteDegree = vltest::floorDivide (position, 10) * 10 + degree;
        return 300.0 * (degreeRatio (pentatonic, 5, { 2, 1 }, absoluteDegree) / ExactRatio { 5, 4 }).toDouble();
    });
    EXPECT_NEAR (table.getFrequency (69), 300.0 * 2.0, 1e-9);      // key 9 -> degree 7: 2 x 5/4
}

TEST (TuningTable, MappingsThatCannotApplyAreRefusedWithTheirMessage)
{
    const auto justScale = parseScaleText (justIntonationText);
    auto whiteKeys = parseKeyMappingText ("12\n0\n127\n60\n61\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n");

    EXPECT_EQ (errorOf (justScale, whiteKeys),
               "Keyboard mapping is tuning an unmapped key. Your tuning mapping is mapping key 61 as the tuning constant note, "
               "but that is scale note 1 given your scale root of 60 which your mapping does not assign. "
               "Please set your tuning constant note to a mapped key.");

    auto wideOctave = defaultKeyMapping();
    wideOctave.octaveDegree = 13;
    EXPECT_EQ (errorOf (justScale, wideOctave), "Unable to apply mapping of size 13 to smaller scale of size 12");

    EXPECT_EQ (errorOf (ScaleDefinition {}, defaultKeyMapping()),
               "Unable to tune to a scale with no notes. Your scale provided 0 notes.");

    auto farKey = defaultKeyMapping();
    farKey.mapSize = 1;
    farKey.keys = { 5000 };
    EXPECT_EQ (errorOf (justScale, farKey), "Scale degree 5000 is above the largest supported degree, 1024.");
}
