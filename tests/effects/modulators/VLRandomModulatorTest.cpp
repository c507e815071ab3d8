/*
 * Checks the random modulator by stepping it one sample at a time and comparing what it yields
 * with a plain JUCE generator started from the same seed. Settings reach the modulator through a
 * small value tree built per test, and a draw is spotted from the outside as a change of the
 * current value. The tests cover two ways of drawing: on a period counted in samples, and once per
 * note start. Most of the expected numbers depend on call order, because a retrigger, a note start
 * or a re-read of the node moves the counter or the generator.
 */
#include "effects/modulators/VLRandomModulator.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree randomNode (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> attributes)
{
    juce::ValueTree node (VLIds::random);

    for (const auto& [id, value] : attributes)
        node.setProperty (*id, value, nullptr);

    return node;
}

/** The samples (counted from 1 after the first call) at which the value changed. */
std::vector<int> drawPositions (VLRandomModulator& modulator, int numSamples)
{
    std::vector<int> positions;
    // The value before the first step is the baseline, so a draw on the very first step is
    // reported as 1. Two equal draws in a row would go unnoticed, which fixed seeds keep from
    // happening by chance from run to run.
    float last = modulator.getCurrentValue();

    for (int n = 1; n <= numSamples; ++n)
    {
        modulator.getNextValue();
        if (modulator.getCurrentValue() != last)
            positions.push_back (n);
        last = modulator.getCurrentValue();
    }

    return positions;
}

// Builds the expected draws independently of the modulator: one nextFloat per draw, stretched from
// 0..1 to -1..1, so 0.75 becomes 0.5. Comparisons against it are exact, so the modulator has to
// use the same generator, the same mapping and exactly one call per draw.
std::vector<float> seededDraws (juce::int64 seed, int count)
{
    juce::Random generator (seed);
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (generator.nextFloat() * 2.0f - 1.0f);
    return values;
}
} // namespace

TEST (VLRandomModulator, PeriodicDrawsFollowFrequencyAndSampleRate)
{
    // The period is the sample rate divided by the frequency: 48000 / 10 = 4800 and 44100 / 0.5 =
    // 88200. A missing frequency acts as 10 Hz, giving 4410 at 44100. Zero and negative
    // frequencies give a fixed 44100 samples, even at a rate of 48000.
    const struct { juce::var frequency; double sampleRate; float period; } cases[] = {
        { 10, 48000.0, 4800.0f },
        { juce::var(), 44100.0, 4410.0f },
        { 0, 48000.0, 44100.0f },
        { -5, 48000.0, 44100.0f },
        { 0.5, 44100.0, 88200.0f },
    };

    for (const auto& c : cases)
    {
        auto node = randomNode ({ { &VLIds::mode, "periodic" }, { &VLIds::seed, 7 } });
        if (! c.frequency.isVoid())
            node.setProperty (VLIds::frequency, c.frequency, nullptr);

        VLRandomModulator modulator (nullptr, nullptr, node);
        modulator.setSampleRate (c.sampleRate);
        EXPECT_FLOAT_EQ (modulator.getSamplesPerPeriod(), c.period) << c.frequency.toString();
    }

    VLRandomModulator modulator (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" }, { &VLIds::seed, 7 } }));
    modulator.setSampleRate (48000.0);
    // 48000 steps hold exactly ten periods of 4800. Only the spacing is checked, not where the
    // first draw falls.
    const auto positions = drawPositions (modulator, 48000);
    ASSERT_EQ (positions.size(), 10u);
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_EQ (positions[i] - positions[i - 1], 4800);
}

TEST (VLRandomModulator, ASeedReproducesAndRemovingItReturnsToTheDefault)
{
    auto node = randomNode ({ { &VLIds::mode, "periodic" }, { &VLIds::frequency, 4410 }, { &VLIds::seed, 42 } });
    // The second seed is the text "42", as an attribute loaded from XML would be, and has to give
    // the same sequence as the number.
    VLRandomModulator a (nullptr, nullptr, node), b (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" },
                                                                                       { &VLIds::frequency, 4410 },
                                                                                       { &VLIds::seed, "42" } }));
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (a.getNextValue(), b.getNextValue()) << n;

    EXPECT_TRUE (a.isSeeded());
    // A ValueTree is a reference to shared data, so removing the property here reaches the
    // modulator without a new setValueTree call.
    node.removeProperty (VLIds::seed, nullptr);
    EXPECT_FALSE (a.isSeeded());
    EXPECT_EQ (a.getStoredSeed(), VLRandomModulator::defaultSeed);

    // The retrigger is needed before comparing: it restarts the generator from the stored seed, so
    // the next draw is the first one of the default sequence.
    a.retrigger();
    a.getNextValue(); // the retrigger draws at the next step
    EXPECT_EQ (a.getCurrentValue(), seededDraws (VLRandomModulator::defaultSeed, 1)[0]);
}

TEST (VLRandomModulator, SeededSkipsDrawOnTheirSamplesUnseededDrawOnceAfter)
{
    // A period of 10 samples; both start right after a draw.
    auto seeded = std::make_unique<VLRandomModulator> (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" },
                                                                                        { &VLIds::frequency, 4410 },
                                                                                        { &VLIds::seed, 3 } }));
    auto unseeded = std::make_unique<VLRandomModulator> (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" },
                                                                                          { &VLIds::frequency, 4410 } }));
    for (auto* m : { seeded.get(), unseeded.get() })
    {
        // Forces a draw on a known step, so both modulators enter the skip with a full period of
        // 10 samples ahead of them.
        m->retrigger();
        m->getNextValue();
    }

    const auto sequence = seededDraws (3, 8);
    EXPECT_EQ (seeded->getCurrentValue(), sequence[0]);

    seeded->skipSamples (63); // draws at 10, 20, ... 60
    // Entry 0 was drawn before the skip and six more fall inside it, so entry 6 is the one held
    // now.
    EXPECT_EQ (seeded->getCurrentValue(), sequence[6]);
    const auto afterSkip = drawPositions (*seeded, 10);
    // The last skipped draw was at 60 and the skip ended at 63, so the next one, due at 70, comes
    // 7 steps later.
    EXPECT_EQ (afterSkip, std::vector<int> { 7 });

    const float held = unseeded->getCurrentValue();
    unseeded->skipSamples (63);
    // Without a seed there is no sequence to keep in step, so the skip leaves the value alone. The
    // overdue draw comes on the next step and the period restarts there, hence 1 and then 11.
    EXPECT_EQ (unseeded->getCurrentValue(), held);
    EXPECT_EQ (drawPositions (*unseeded, 20), (std::vector<int> { 1, 11 }));
}

TEST (VLRandomModulator, ARetriggerDrawsAtOnceForPeriodsUpToASecond)
{
    // The counter starts high enough after a retrigger to complete a period of 44100 samples (1
    // Hz) at once, but not one of 88200 (0.5 Hz).
    const struct { juce::var frequency; int expectedFirstDraw; } cases[] = {
        { 10, 1 },
        { 1, 1 },
        { 0.5, 44099 }, // a counter of 44101 reaches 88200 after 44099 further steps
    };

    for (const auto& c : cases)
    {
        VLRandomModulator modulator (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" }, { &VLIds::frequency, c.frequency },
                                                                     { &VLIds::seed, 11 } }));
        modulator.retrigger();
        // 44200 steps are just enough to include the latest expected draw, at 44099.
        const auto positions = drawPositions (modulator, 44200);
        ASSERT_FALSE (positions.empty());
        EXPECT_EQ (positions[0], c.expectedFirstDraw) << c.frequency.toString();
    }
}

TEST (VLRandomModulator, NoteOnModeHoldsOneDrawPerNote)
{
    // No mode is given, so this also pins note-on drawing as the default.
    auto node = randomNode ({ { &VLIds::seed, 42 }, { &VLIds::modAmount, 0.5 } });
    VLRandomModulator modulator (nullptr, nullptr, node);

    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (modulator.getNextValue(), 0.0f); // no note: the value stays

    const auto sequence = seededDraws (42, 2);

    for (int note = 0; note < 3; ++note)
    {
        // A voice rebuild re-reads the node, then the note starts twice.
        modulator.setValueTree (node);
        modulator.noteStarted();
        modulator.noteStarted();
        // Re-reading the node restarts the seeded generator, so in each round the first start
        // takes draw 0 and the second takes draw 1. Without that restart the second round would
        // end on draw 3.
        EXPECT_EQ (modulator.getCurrentValue(), 0.5f * sequence[1]) << note;
        modulator.skipSamples (500);
        EXPECT_EQ (modulator.getCurrentValue(), 0.5f * sequence[1]) << note;
    }
}

TEST (VLRandomModulator, PeriodicWithAttackTriggerRestartsItsSequenceAtEveryNote)
{
    // No seed is set, yet the two notes must match: the attack trigger restarts the generator from
    // the default seed. At 100 Hz the period is 441 samples, so 2000 steps compare several draws
    // and not just the first.
    VLRandomModulator modulator (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" }, { &VLIds::frequency, 100 },
                                                                 { &VLIds::trigger, "attack" } }));
    EXPECT_TRUE (modulator.trigger.load());

    std::vector<float> first, second;
    modulator.noteStarted();
    for (int n = 0; n < 2000; ++n)
        first.push_back (modulator.getNextValue());
    modulator.noteStarted();
    for (int n = 0; n < 2000; ++n)
        second.push_back (modulator.getNextValue());

    EXPECT_EQ (first, second);
    EXPECT_EQ (first[0], seededDraws (VLRandomModulator::defaultSeed, 1)[0]);
}

TEST (VLRandomModulator, ValuesStayWithinRangeAndAmountIsClamped)
{
    // The amount is held to 0..1: 4.0 acts as 1 and -1.0 as 0, which silences the value instead of
    // inverting it.
    const struct { double amount; float scale; } cases[] = { { 1.0, 1.0f }, { 0.25, 0.25f }, { 4.0, 1.0f }, { -1.0, 0.0f } };

    for (const auto& c : cases)
    {
        // 44100 Hz gives a period of one sample, so each step draws and step n must match draw n.
        VLRandomModulator modulator (nullptr, nullptr, randomNode ({ { &VLIds::mode, "periodic" }, { &VLIds::frequency, 44100 },
                                                                     { &VLIds::modAmount, c.amount }, { &VLIds::seed, 5 } }));
        const auto draws = seededDraws (5, 2000);
        modulator.retrigger();

        for (int n = 0; n < 2000; ++n)
        {
            const float raw = modulator.getNextValue();
            ASSERT_EQ (raw, draws[(size_t) n]);
            ASSERT_GE (raw, -1.0f);
            ASSERT_LT (raw, 1.0f);
            // getNextValue returns the draw before scaling, while getCurrentValue includes the
            // amount: with 0.25, a draw of 0.8 reads as 0.2.
            ASSERT_EQ (modulator.getCurrentValue(), c.scale * raw);
        }
    }
}
