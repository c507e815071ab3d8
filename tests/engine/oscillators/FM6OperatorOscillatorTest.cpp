/*
 * Checks the six-operator FM oscillator: its pitch, gain, feedback, envelopes, parameter limits
 * and modulation. Most sound tests leave one operator audible through algorithm 32, so the output
 * is a plain sine with a peak of 0.565 and a gain or pitch can be read from it directly. Setters
 * and applyModulation change the operators' stored values, and a later setFrequency turns them
 * into phase increments. A note then needs reset and noteOn before samples are drawn.
 */
#include "engine/oscillators/FM6OperatorOscillator.h"
#include "signal/modulation/VLModulationData.h"
#include "SpectrumProbe.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
constexpr float rate = 44100.0f;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/** An oscillator that plays operator 1 alone through algorithm 32. */
FM6OperatorOscillator operatorOneAlone()
{
    FM6OperatorOscillator oscillator;
    oscillator.setAlgorithm (32);

    // Operator indices count from 0, so this mutes operators 2 to 6 and leaves operator 1 at its
    // default level of 1.
    for (int op = 1; op < 6; ++op)
        oscillator.setOperatorLevel (op, 0.0f);

    return oscillator;
}

void start (FM6OperatorOscillator& oscillator, float frequency, float velocity = 1.0f)
{
    // The increments are set before the note begins, and noteOn comes after reset so that the
    // reset cannot undo it.
    oscillator.setFrequency (frequency, rate);
    oscillator.reset();
    oscillator.noteOn (velocity);
}

double incrementToHz (double increment)
{
    // Phase is in radians, so one cycle is 2 * pi: an increment of pi / 2 at 44100 Hz is 11025 Hz.
    return increment * rate / juce::MathConstants<double>::twoPi;
}

// The defaults match the level 2 and group 1 that the modulation tests ask for, so a case
// overrides only what it wants to be ignored.
VLModulationValue makeValue (int parameter, int mode, double value, int level = 2, int groupIndex = 1)
{
    VLModulationValue v;
    v.target.type = 6;
    v.target.level = level;
    v.target.parameter = parameter;
    v.target.groupIndex = groupIndex;
    v.mode = mode;
    v.value = value;
    return v;
}
} // namespace

TEST (FM6OperatorOscillator, velocitySensitivityScalesOperatorGain)
{
    struct Case
    {
        int sensitivity;
        float velocity;
        float expectedGain;
    };

    // The gain is 2 to the power of units / 256. Full velocity gives 32 units for each step of
    // sensitivity, so 7 gives 224, and sensitivity 0 gives gain 1 at either end of the velocity
    // range. NaN counts as velocity 0, and 3.0 is held to 1.
    for (const auto& c : { Case { 0, 0.0f, 1.0f }, Case { 0, 1.0f, 1.0f },
                           Case { 7, 1.0f, std::exp2 (224.0f / 256.0f) },   // about 1.834
                           Case { 7, 0.0f, std::exp2 (-3344.0f / 256.0f) }, // about 0.000117
                           Case { 3, 0.5f, std::exp2 (-192.0f / 256.0f) },
                           Case { 1, 1.0f, std::exp2 (32.0f / 256.0f) },
                           Case { 7, notANumber, std::exp2 (-3344.0f / 256.0f) },
                           Case { 7, 3.0f, std::exp2 (224.0f / 256.0f) } })
    {
        EXPECT_FLOAT_EQ (FM6OperatorOscillator::velocityGainFor (c.sensitivity, c.velocity), c.expectedGain)
            << "sensitivity " << c.sensitivity << ", velocity " << c.velocity;
    }

    // And the gain reaches the sound.
    auto oscillator = operatorOneAlone();
    oscillator.setOperatorVelocitySensitivity (0, 7);
    start (oscillator, 100.0f, 1.0f);
    EXPECT_FLOAT_EQ (oscillator.getVelocityGain (0), std::exp2 (224.0f / 256.0f));
    float peak = 0.0f;

    // 441 samples are one whole cycle at 100 Hz, so the loop is sure to pass the peak.
    for (int n = 0; n < 441; ++n)
        peak = std::max (peak, std::abs (oscillator.getNextSample()));

    EXPECT_NEAR (peak, 0.565f * std::exp2 (224.0f / 256.0f), 2.0e-3f);
}

TEST (FM6OperatorOscillator, detuneShiftsOperatorFrequencies)
{
    struct Case
    {
        bool fixed;
        float fixedFrequency;
        float ratio;
        int detune;
        double expectedHz;
    };

    // Detune scales the base-2 logarithm of the frequency, and its effect shrinks as pitch rises:
    // 7 steps move 440 Hz to about 441.73 Hz, and 5 steps move 1000 Hz to about 1002 Hz.
    const auto detuned = [] (double base, int d)
    {
        const auto c = std::log2 (std::max (1.0, base));
        return std::exp2 ((1.0 + std::exp (-0.396 * c) * 0.0209 / 7.0 * d) * c);
    };

    // Detune acts on the note frequency before the ratio multiplies it, hence 2 * 441.73; detuning
    // 880 Hz itself would give about 882.6. A fixed operator ignores both the note and its ratio,
    // so 1000 Hz with ratio 3 stays at 1000.
    for (const auto& c : { Case { false, 0.0f, 1.0f, 0, 440.0 },
                           Case { false, 0.0f, 1.0f, 7, 441.73 },
                           Case { false, 0.0f, 2.0f, 7, 2.0 * 441.73 },
                           Case { false, 0.0f, 1.0f, -7, 440.0 * 440.0 / 441.73 },
                           Case { true, 1000.0f, 3.0f, 0, 1000.0 },
                           Case { true, 1000.0f, 3.0f, 5, detuned (1000.0, 5) },
                           Case { true, 0.5f, 1.0f, 7, 1.0 } }) // below 1 Hz the detune base is 1 Hz
    {
        auto oscillator = operatorOneAlone();
        oscillator.setOperatorFixed (0, c.fixed);
        // The fixed frequency is stored in the ratio cases too, where it must have no effect.
        oscillator.setOperatorFixedFrequency (0, c.fixedFrequency);
        oscillator.setOperatorRatio (0, c.ratio);
        oscillator.setOperatorDetune (0, c.detune);
        oscillator.setFrequency (440.0f, rate);
        EXPECT_NEAR (incrementToHz (oscillator.getPhaseIncrement (0)), c.expectedHz, 0.01)
            << (c.fixed ? "fixed " : "ratio ") << c.detune;
    }

    // Detune 0 is exact (to float precision of the increment).
    auto exact = operatorOneAlone();
    exact.setFrequency (440.0f, rate);
    // The expected value goes through float because the increment has only float precision;
    // comparing it with the full double would fail on rounding.
    EXPECT_EQ (exact.getPhaseIncrement (0), (double) (float) (juce::MathConstants<double>::twoPi * 440.0 / rate));
}

TEST (FM6OperatorOscillator, frequencyFollowsDirtyParametersOnly)
{
    auto oscillator = operatorOneAlone();
    oscillator.setFrequency (440.0f, rate);
    const auto before = oscillator.getPhaseIncrement (0);

    oscillator.setOperatorLevel (0, 0.5f); // not a frequency parameter: nothing to recompute
    oscillator.setFrequency (440.0f, rate);
    EXPECT_EQ (oscillator.getPhaseIncrement (0), before);

    // A setter does not move the pitch by itself. The note frequency stays at 440 Hz in the next
    // call, so the new ratio must trigger the recompute even though the frequency argument has not
    // changed.
    oscillator.setOperatorRatio (0, 2.0f);
    oscillator.setFrequency (440.0f, rate);
    EXPECT_NEAR (incrementToHz (oscillator.getPhaseIncrement (0)), 880.0, 0.01);

    oscillator.setOperatorFixed (0, true);
    oscillator.setFrequency (440.0f, rate);
    // The ratio is still 2 here, so a result of 440 rather than 880 shows that fixed mode leaves
    // it out.
    EXPECT_NEAR (incrementToHz (oscillator.getPhaseIncrement (0)), 440.0, 0.01); // the default fixed frequency
}

TEST (FM6OperatorOscillator, outOfRangeParametersAreClamped)
{
    FM6OperatorOscillator oscillator;

    oscillator.setAlgorithm (0);
    EXPECT_EQ (oscillator.getAlgorithm(), 1);
    oscillator.setAlgorithm (99);
    EXPECT_EQ (oscillator.getAlgorithm(), 32);

    struct Case
    {
        std::function<void()> set;
        std::function<float()> get;
        float expected;
    };

    // Looks the operator up again on every call, so each getter reads the value left by the setter
    // just before it.
    const auto& op = [&oscillator] () -> const FM6OperatorOscillator::Operator& { return oscillator.getOperator (2); };

    // The cases share one oscillator and run in order. The NaN level case therefore starts from
    // 3.0 and the NaN feedback case from 1.0, so a result of 0 means NaN is replaced, not skipped.
    // Level has a floor of 0 but accepts 3.0, while feedback stops at 1.
    const Case cases[] = {
        { [&] { oscillator.setOperatorRatio (2, -2.0f); }, [&] { return op().ratio; }, 0.0f },
        { [&] { oscillator.setOperatorRatio (2, notANumber); }, [&] { return op().ratio; }, 0.0f },
        { [&] { oscillator.setOperatorRatio (2, 0.5f); }, [&] { return op().ratio; }, 0.5f },
        { [&] { oscillator.setOperatorLevel (2, -1.0f); }, [&] { return op().level; }, 0.0f },
        { [&] { oscillator.setOperatorLevel (2, 3.0f); }, [&] { return op().level; }, 3.0f },
        { [&] { oscillator.setOperatorLevel (2, notANumber); }, [&] { return op().level; }, 0.0f },
        { [&] { oscillator.setOperatorFeedback (2, 2.0f); }, [&] { return op().feedback; }, 1.0f },
        { [&] { oscillator.setOperatorFeedback (2, notANumber); }, [&] { return op().feedback; }, 0.0f },
        { [&] { oscillator.setOperatorFixedFrequency (2, -5.0f); }, [&] { return op().fixedFrequency; }, 0.0f },
        { [&] { oscillator.setOperatorVelocitySensitivity (2, 9); }, [&] { return (float) op().velocitySensitivity; }, 7.0f },
        { [&] { oscillator.setOperatorVelocitySensitivity (2, -1); }, [&] { return (float) op().velocitySensitivity; }, 0.0f },
        { [&] { oscillator.setOperatorDetune (2, 20); }, [&] { return (float) op().detune; }, 7.0f },
        { [&] { oscillator.setOperatorDetune (2, -20); }, [&] { return (float) op().detune; }, -7.0f },
        { [&] { oscillator.setOperatorEgRate (2, 1, 120); }, [&] { return (float) op().egRates[1]; }, 99.0f },
        { [&] { oscillator.setOperatorEgLevel (2, 3, -4); }, [&] { return (float) op().egLevels[3]; }, 0.0f },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        cases[i].set();
        EXPECT_EQ (cases[i].get(), cases[i].expected) << "case " << i;
    }

    // Out-of-range operator and stage indices are ignored rather than written past the end.
    oscillator.setOperatorLevel (6, 1.0f);
    // Stages run from 0 to 3, so 4 is the first index past the end.
    oscillator.setOperatorEgRate (0, 4, 1);
    oscillator.setOperatorRatio (-1, 1.0f);
}

TEST (FM6OperatorOscillator, unusableFrequenciesAndRatesAreClampedNotPropagated)
{
    // NaN, negative and infinite frequencies are tried at a good sample rate, then a good
    // frequency at a rate of 0 and of NaN.
    for (const auto& [frequency, sampleRate] : { std::pair { notANumber, rate }, std::pair { -100.0f, rate },
                                                 std::pair { std::numeric_limits<float>::infinity(), rate },
                                                 std::pair { 440.0f, 0.0f }, std::pair { 440.0f, notANumber } })
    {
        auto oscillator = operatorOneAlone();
        oscillator.setFrequency (frequency, sampleRate);
        oscillator.reset();
        oscillator.noteOn (1.0f);

        // A NaN that entered the phase would stay in every later sample, so many samples are
        // drawn. The limit of 0.566 is just above the normal peak, so clamped input may not make
        // the note louder either.
        for (int n = 0; n < 1000; ++n)
        {
            const auto sample = oscillator.getNextSample();
            ASSERT_TRUE (std::isfinite (sample)) << frequency << " Hz at " << sampleRate;
            ASSERT_LE (std::abs (sample), 0.566f);
        }
    }
}

TEST (FM6OperatorOscillator, feedbackTurnsTheSineTowardsASaw)
{
    const auto distortion = [] (float feedback)
    {
        FM6OperatorOscillator oscillator;
        oscillator.setAlgorithm (32);

        // Here the last operator is the audible one, unlike in operatorOneAlone: indices 0 to 4
        // are muted and index 5 carries the feedback.
        for (int op = 0; op < 5; ++op)
            oscillator.setOperatorLevel (op, 0.0f);

        oscillator.setOperatorRatio (5, 1.0f);
        oscillator.setOperatorFeedback (5, feedback);
        oscillator.setFrequency (490.0f, 44100.0f); // 90 samples a period
        oscillator.reset();
        oscillator.noteOn (1.0f);

        // One second holds exactly 490 periods of 90 samples, so the fundamental and its harmonics
        // each complete whole cycles in the measured span.
        std::vector<float> samples (44100);

        for (auto& s : samples)
            s = oscillator.getNextSample();

        return vltest::totalHarmonicDistortion (samples, 490.0, 44100.0);
    };

    // Without feedback the distortion must stay under 0.001, as for a clean sine; feedback of 0.5
    // must raise it at least a hundredfold.
    EXPECT_LT (distortion (0.0f), 1.0e-3);
    EXPECT_GT (distortion (0.5f), 0.1);
}

TEST (FM6OperatorOscillator, negativeReleaseHoldsAnOperatorThroughNoteOff)
{
    // No envelope is set, so this relies on the default one, which holds its level after note-off.
    auto held = operatorOneAlone();
    start (held, 100.0f);
    held.advance (1000);
    held.noteOff();
    // A full second after note-off, far longer than a short release would last. The peak below
    // must still be the full 0.565, so the operator has neither stopped nor faded.
    held.advance (44100);
    EXPECT_TRUE (held.isOperatorSounding (0));

    float peak = 0.0f;

    for (int n = 0; n < 441; ++n)
        peak = std::max (peak, std::abs (held.getNextSample()));

    EXPECT_NEAR (peak, 0.565f, 1.0e-3f);
}

TEST (FM6OperatorOscillator, releasedOperatorsFallSilentAndTheNoteCanEnd)
{
    FM6OperatorOscillator oscillator;

    for (int op = 0; op < 6; ++op)
        oscillator.setOperatorEnvelope (op, { 0.0f, 0.0f, 1.0f, 0.05f, -100.0f, 100.0f, 100.0f });

    // Operator 6 uses the four-stage envelope falling to level 0 after note-off.
    oscillator.setOperatorDx7Envelope (5, true);
    oscillator.setOperatorEgLevel (5, 3, 0);

    start (oscillator, 220.0f);
    oscillator.advance (4410);
    EXPECT_FALSE (oscillator.isSilent());

    oscillator.noteOff();
    // 50 ms are 2205 samples at 44100 Hz, so 2300 leaves a small margin.
    oscillator.advance (2300); // the ADSR operators' 50 ms release has run out
    EXPECT_FALSE (oscillator.isOperatorSounding (0));

    int n = 0;

    // The limit of ten seconds ends the loop if the note never falls silent, and the check after
    // it then fails instead of hanging.
    while (! oscillator.isSilent() && n < 441000)
    {
        oscillator.getNextSample();
        ++n;
    }

    EXPECT_TRUE (oscillator.isSilent());
    EXPECT_EQ (oscillator.getDx7Envelope (5).getStage(), FM6DX7Envelope::finished);

    // A fourth level above 0 keeps the operator sounding after its envelope finishes.
    FM6OperatorOscillator sustaining;
    // The envelope type is chosen before the note starts, since it stays fixed while the note
    // plays.
    sustaining.setOperatorDx7Envelope (0, true);
    sustaining.setOperatorEgLevel (0, 3, 50);
    start (sustaining, 220.0f);
    sustaining.noteOff();
    sustaining.advance (441000);
    EXPECT_EQ (sustaining.getDx7Envelope (0).getStage(), FM6DX7Envelope::finished);
    // A finished stage alone does not make an operator silent; the level it finished at counts as
    // well.
    EXPECT_TRUE (sustaining.isOperatorSounding (0));
}

TEST (FM6OperatorOscillator, dx7OperatorIsAtFullLevelFromTheFirstSample)
{
    auto oscillator = operatorOneAlone();
    oscillator.setOperatorDx7Envelope (0, true);
    start (oscillator, 11025.0f); // a quarter cycle per sample: 0, 1, 0, -1 ...

    // The sine starts at phase 0, so the first sample is 0 whatever the envelope does. The second
    // is at a quarter cycle, where anything below full level would show as less than 0.565.
    EXPECT_NEAR (oscillator.getNextSample(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (oscillator.getNextSample(), 0.565f, 1.0e-6f);
}

TEST (FM6OperatorOscillator, modulationMovesAlgorithmLevelsRatiosAndFeedback)
{
    struct Case
    {
        const char* name;
        std::vector<VLModulationValue> values;
        std::function<void (const FM6OperatorOscillator&)> check;
    };

    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values apply in the
    // order they were added: level 1 plus 0.25, times 2, is 2.5. In the last case each value would
    // set the level to 0 if it were taken, so a level of 1 means all three were passed over.
    const Case cases[] = {
        { "algorithm 2.5 rounds to 2", { makeValue (140, 0, 2.5) }, [] (auto& o) { EXPECT_EQ (o.getAlgorithm(), 2); } },
        { "algorithm 3.5 rounds to 4", { makeValue (140, 0, 3.5) }, [] (auto& o) { EXPECT_EQ (o.getAlgorithm(), 4); } },
        { "algorithm is held to 1..32", { makeValue (140, 1, 100.0) }, [] (auto& o) { EXPECT_EQ (o.getAlgorithm(), 32); } },
        { "level add then multiply", { makeValue (142, 1, 0.25), makeValue (142, 2, 2.0) },
          [] (auto& o) { EXPECT_FLOAT_EQ (o.getOperator (1).level, 2.5f); } },
        { "level never below 0", { makeValue (146, 1, -5.0) }, [] (auto& o) { EXPECT_EQ (o.getOperator (5).level, 0.0f); } },
        { "ratio set", { makeValue (149, 0, 7.0) }, [] (auto& o) { EXPECT_FLOAT_EQ (o.getOperator (2).ratio, 7.0f); } },
        { "feedback clamped", { makeValue (158, 3, 4.0) }, [] (auto& o) { EXPECT_EQ (o.getOperator (5).feedback, 1.0f); } },
        { "shared feedback sets all six", { makeValue (159, 0, 0.3) },
          [] (auto& o) { for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ (o.getOperator (i).feedback, 0.3f) << i; } },
        { "shared feedback that does not move leaves the others", { makeValue (159, 0, 0.25) },
          [] (auto& o) { EXPECT_FLOAT_EQ (o.getOperator (0).feedback, 0.25f); EXPECT_FLOAT_EQ (o.getOperator (1).feedback, 0.9f); } },
        { "other levels, groups and types are ignored",
          { makeValue (141, 0, 0.0, 3), makeValue (141, 0, 0.0, 2, 5), makeValue (65, 0, 0.0) },
          [] (auto& o) { EXPECT_EQ (o.getOperator (0).level, 1.0f); } },
    };

    for (const auto& c : cases)
    {
        FM6OperatorOscillator oscillator;
        // The shared feedback is compared with operator 1's value. Setting it to 0.25 is then no
        // change and leaves operator 2 at 0.9, while 0.3 is a change and overwrites all six.
        oscillator.setOperatorFeedback (0, 0.25f);
        oscillator.setOperatorFeedback (1, 0.9f);
        oscillator.setOperatorLevel (1, 1.0f);

        VLModulationData data (1, 8);

        for (const auto& v : c.values)
            data.addValue (0, v);

        SCOPED_TRACE (c.name);
        // Level 2 and group 1 match the defaults of makeValue.
        oscillator.applyModulation (&data.getSlice (0), 2, 1, -1, nullptr, 0);
        c.check (oscillator);
    }
}

TEST (FM6OperatorOscillator, modulatedRatioReachesThePitch)
{
    auto oscillator = operatorOneAlone();
    oscillator.setFrequency (440.0f, rate);

    VLModulationData data (1, 4);
    data.addValue (0, makeValue (147, 2, 1.5));
    // Group -1 accepts the value although it carries group 1. The ratio becomes 1 * 1.5, but the
    // pitch follows only at the next setFrequency, at 440 * 1.5 = 660 Hz.
    oscillator.applyModulation (&data.getSlice (0), 2, -1, -1, nullptr, 0);
    oscillator.setFrequency (440.0f, rate);
    EXPECT_NEAR (incrementToHz (oscillator.getPhaseIncrement (0)), 660.0, 0.01);

    oscillator.applyModulation (nullptr, 2, -1, -1, nullptr, 0); // no slice: nothing happens
    // Modulation overwrites the stored ratio, so a call without a slice leaves 1.5 in place and
    // does not bring back 1.
    EXPECT_FLOAT_EQ (oscillator.getOperator (0).ratio, 1.5f);
}

TEST (FM6OperatorOscillator, answersForItsOwnParameterIdsOnly)
{
    FM6OperatorOscillator oscillator;

    // The oscillator's own ids run from 140 to 159; 139 and 160 are the nearest ones outside.
    for (const auto& [parameter, expected] : { std::pair { 139, false }, std::pair { 140, true }, std::pair { 150, true },
                                               std::pair { 159, true }, std::pair { 160, false } })
    {
        VLModulationData data (1, 4);
        data.addValue (0, makeValue (parameter, 0, 1.0));
        EXPECT_EQ (oscillator.hasActiveModulation (data, 2, -1, -1, nullptr, 0), expected) << parameter;
        // The same value asked for at level 3 must not count, even when its id is one of the
        // oscillator's own.
        EXPECT_FALSE (oscillator.hasActiveModulation (data, 3, -1, -1, nullptr, 0)) << parameter;
    }

    // Slices that hold no values are not active modulation.
    EXPECT_FALSE (oscillator.hasActiveModulation (VLModulationData (2, 4), 2, -1, -1, nullptr, 0));
}

TEST (FM6OperatorOscillator, noteSettingsTakeEverythingAndSliceSettingsOnlyThePlayingValues)
{
    FM6OperatorOscillator::Settings settings;
    settings.algorithm = 40;

    // Most values lie outside their range, so the checks show that settings applied as a whole
    // pass the same limits as the single setters: detune -9 becomes -7, and rate 150 becomes 99.
    // Level 2 is kept, as level has no such ceiling.
    for (auto& op : settings.operators)
    {
        op.ratio = -1.0f;
        op.level = 2.0f;
        op.feedback = 1.5f;
        op.fixed = true;
        op.fixedFrequency = 100.0f;
        op.envelope.release = 0.2f;
        op.dx7Envelope = true;
        op.velocitySensitivity = 12;
        op.detune = -9;
        op.egRates = { 150, 1, 2, 3 };
        op.egLevels = { -1, 4, 5, 6 };
    }

    FM6OperatorOscillator oscillator;
    oscillator.applyNoteSettings (settings);

    EXPECT_EQ (oscillator.getAlgorithm(), 32);
    // A reference into the oscillator, so the checks after applySliceSettings see the new values
    // without another lookup.
    const auto& op = oscillator.getOperator (4);
    EXPECT_EQ (op.ratio, 0.0f);
    EXPECT_EQ (op.level, 2.0f);
    EXPECT_EQ (op.feedback, 1.0f);
    EXPECT_TRUE (op.fixed);
    EXPECT_EQ (op.fixedFrequency, 100.0f);
    EXPECT_EQ (op.envelope.release, 0.2f);
    EXPECT_TRUE (op.dx7Envelope);
    EXPECT_EQ (op.velocitySensitivity, 7);
    EXPECT_EQ (op.detune, -7);
    EXPECT_EQ (op.egRates, (std::array<int, 4> { 99, 1, 2, 3 }));
    EXPECT_EQ (op.egLevels, (std::array<int, 4> { 0, 4, 5, 6 }));

    FM6OperatorOscillator::Settings later;
    later.algorithm = 5;
    // Everything else in these settings keeps its default, so a field that falls back to its
    // default was taken from the slice, and one that keeps the note's value was not.
    later.operators[4].ratio = 3.0f;
    oscillator.applySliceSettings (later);

    // The slice replaces the algorithm, ratio, level and fixed flag. Velocity sensitivity and
    // detune keep the clamped 7 and -7 from the start of the note.
    EXPECT_EQ (oscillator.getAlgorithm(), 5);
    EXPECT_EQ (op.ratio, 3.0f);
    EXPECT_EQ (op.level, 1.0f);
    EXPECT_FALSE (op.fixed);
    EXPECT_TRUE (op.dx7Envelope) << "the envelope type is fixed for the note";
    EXPECT_EQ (op.velocitySensitivity, 7);
    EXPECT_EQ (op.detune, -7);
}
