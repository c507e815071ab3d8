/*
 * Checks that a TuningTable turns a scale and a key mapping into the right note frequencies and
 * refuses pairs it cannot apply. The tests build tables from defaults, parsed text or edited
 * mappings, then compare getFrequency with formulas or hand-worked values. Refusals go through
 * errorOf, which turns a thrown TuningError into text so whole messages can be compared.
 */
#include "processor/tuning/VLTuningTable.h"
#include "support/VLExactTunings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Tunings;

namespace
{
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

    // Reached only when nothing was thrown, so a missing refusal shows up as a text mismatch.
    return "(no error)";
}
} // namespace

TEST (TuningTable, DefaultsGiveTwelveToneEqualTemperamentFromMiddleC)
{
    const TuningTable table (defaultScale(), defaultKeyMapping());
    const auto& ratios = table.getRatios();

    // Entry 0 stands for note -256, hence the offset. Ratios are relative to MIDI note 0, so key
    // 60, five octaves up, holds 2^5 = 32.
    EXPECT_DOUBLE_EQ (ratios[60 + 256], 32.0);
    EXPECT_NEAR (ratios[61 + 256], 32.0 * std::pow (2.0, 1.0 / 12.0), 1e-12);
    EXPECT_NEAR (ratios[72 + 256], 64.0, 1e-12);

    for (int note = 0; note < 128; ++note)
        EXPECT_NEAR (table.getFrequency (note), 440.0 * std::pow (2.0, (note - 69) / 12.0), 1e-9) << note;

    // Notes beyond the table use its first and last entries.
    EXPECT_EQ (table.getFrequency (-1000), ratios.front() * midiNoteZeroFrequency);
    EXPECT_EQ (table.getFrequency (1000), ratios.back() * midiNoteZeroFrequency);
    // The smallest int must land on entry 0, just as note -256 does.
    EXPECT_EQ (table.getFrequency (std::numeric_limits<int>::min()), table.getFrequency (-256));
}

TEST (TuningTable, ScalesAndMappingsMatchAnIndependentComputation)
{
    for (const auto& tuning : vltest::getExactTunings())
    {
        const auto scale = parseScaleText (tuning.scaleText);
        const auto mapping = tuning.a4 > 0.0 ? keyMappingForA69 (tuning.a4)
                           : tuning.mappingText != nullptr ? parseKeyMappingText (tuning.mappingText)
                                                           : defaultKeyMapping();
        const TuningTable table (scale, mapping);

        // The tolerance scales with the expected frequency, so low and high notes are held to the
        // same relative precision.
        for (int note = 0; note < 128; ++note)
            ASSERT_NEAR (table.getFrequency (note), tuning.frequency (note), tuning.frequency (note) * 1e-12)
                << tuning.name << ", MIDI note " << note;
    }
}

TEST (TuningTable, KeysBeyondTheScaleExtendItByWholePeriods)
{
    // Five tones, a key naming degree 7: ten keys cover two periods.
    const auto scale = parseScaleText (vltest::exact::pentatonicScale);
    // Key 62 is entry 2, degree 2, at 300 Hz. Key 69 is entry 9, degree 7 = 5 + 2, one period
    // higher: 600 Hz. Key 70 begins the next repeat at degree 10: degree 0 is 240 Hz, so two
    // periods up gives 960 Hz.
    const TuningTable table (scale, parseKeyMappingText ("10\n0\n127\n60\n62\n300.0\n0\n0\n1\n2\nx\n3\n4\n5\n6\nx\n7\n"));

    EXPECT_EQ (table.getScale().noteCount, 5);                        // the table keeps the scale as given
    EXPECT_NEAR (table.getFrequency (69), 300.0 * 2.0, 1e-9);          // key 9 -> degree 7: 2 x 5/4
    EXPECT_NEAR (table.getFrequency (70), 300.0 * 4.0 * 4.0 / 5.0, 1e-9);   // the next ten keys, two periods up
    EXPECT_NEAR (table.getFrequency (63), 150.0, 1e-9);                // unmapped: an octave below the reference
}

TEST (TuningTable, MappingsThatCannotApplyAreRefusedWithTheirMessage)
{
    const auto justScale = parseScaleText (vltest::exact::justIntonationScale);
    // Reference key 61 is one above the root 60, and entry 1 is x, so no degree can be fixed at
    // 440 Hz.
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

    // Keys may exceed the scale's size, as tested above, but only up to a fixed degree limit.
    auto farKey = defaultKeyMapping();
    farKey.mapSize = 1;
    farKey.keys = { 5000 };
    EXPECT_EQ (errorOf (justScale, farKey), "Scale degree 5000 is above the largest supported degree, 1024.");
}
