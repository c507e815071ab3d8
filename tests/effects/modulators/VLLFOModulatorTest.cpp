/*
 * Exercises the LFO modulator by building small value trees, constructing a modulator from them
 * and reading its output sample by sample. The tests set a sample rate, restart the waveform with
 * retrigger or noteStarted, then step with getNextValue or jump with skipSamples, and compare
 * against hand-computed positions in the cycle. Tempo comes in through a VLTempoManager passed to
 * the constructor, and edits to the tree reach a living modulator without a new construction. The
 * last tests go through the factory and the engine, where the LFO's output ends up as slice
 * values.
 */
#include "effects/modulators/VLLFOModulator.h"
#include "effects/modulators/VLModulationEngine.h"
#include "effects/modulators/VLModulatorFactory.h"
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

namespace
{
// Takes the identifiers by address, so they must outlive the call; the shared VLIds constants do.
// An empty list gives a bare node, which leaves the modulator on its defaults.
juce::ValueTree lfoNode (std::initializer_list<std::pair<const juce::Identifier*, juce::var>> attributes)
{
    juce::ValueTree node (VLIds::lfo);

    for (const auto& [id, value] : attributes)
        node.setProperty (*id, value, nullptr);

    return node;
}

// Moves the modulator on by numSamples as a side effect. Index n holds the output after n earlier
// steps, so reading index 250 takes 251 samples.
std::vector<float> render (VLLFOModulator& lfo, int numSamples)
{
    std::vector<float> values;
    for (int n = 0; n < numSamples; ++n)
        values.push_back (lfo.getNextValue());
    return values;
}
} // namespace

TEST (VLLFOModulator, RateInHertzOrTempoDivisions)
{
    struct Case
    {
        const char* name;
        juce::var format, frequency;
        float bpm;
        float expectedHz;
    };

    // A void entry leaves its attribute off. In musical time the rate is bpm / 60 divided by the
    // division's beats: a quarter at 90 BPM is 1.5 / 1 = 1.5 Hz, a whole note at 120 BPM is 2 / 4
    // = 0.5 Hz, 1/24 beat gives 2 * 24 = 48 Hz and 20 beats give 2 / 20 = 0.1 Hz. Text that is no
    // number converts to 0 and so ends at the minimum rate as well.
    const Case cases[] = {
        { "default", juce::var(), juce::var(), 120.0f, 10.0f },
        { "hertz", "hz", 3.5, 120.0f, 3.5f },
        { "a quarter at 120 BPM", "musical_time", 13, 120.0f, 2.0f },   // 0.5 s period
        { "a quarter at 90 BPM", "musical_time", 13, 90.0f, 1.5f },
        { "a whole note", "musical_time", 19, 120.0f, 0.5f },
        { "a fraction truncates", "musical_time", 13.9, 120.0f, 2.0f },
        { "below the table", "musical_time", -4, 120.0f, 48.0f },       // the shortest division, 1/24 beat
        { "above the table", "musical_time", 40, 120.0f, 0.1f },        // the longest, 20 beats
        { "zero", "hz", 0, 120.0f, VLLFOModulator::minimumRateHz },
        { "negative", "hz", -3, 120.0f, VLLFOModulator::minimumRateHz },
        { "not a number", "hz", "fast", 120.0f, VLLFOModulator::minimumRateHz },
    };

    for (const auto& c : cases)
    {
        VLTempoManager tempo;
        tempo.setBpm (c.bpm);
        auto node = lfoNode ({});
        if (! c.format.isVoid())    node.setProperty (VLIds::frequencyFormat, c.format, nullptr);
        if (! c.frequency.isVoid()) node.setProperty (VLIds::frequency, c.frequency, nullptr);

        VLLFOModulator lfo (nullptr, nullptr, node, &tempo);
        // The tolerance scales with the rate, so 0.1 Hz is held as tightly in proportion as 48 Hz.
        EXPECT_NEAR (lfo.getRateHz(), c.expectedHz, c.expectedHz * 1e-5f) << c.name;
    }
}

TEST (VLLFOModulator, AQuarterAt120BpmRepeatsEveryHalfSecond)
{
    VLTempoManager tempo;
    VLLFOModulator lfo (nullptr, nullptr, lfoNode ({ { &VLIds::frequencyFormat, "musical_time" }, { &VLIds::frequency, 13 } }), &tempo);
    lfo.setSampleRate (48000.0);
    lfo.retrigger();

    const auto values = render (lfo, 48001);
    // At 2 Hz and 48 kHz a cycle is 24000 samples. A sine is steepest at its zero crossings, about
    // 0.00026 per sample here, so the later crossings get a wider tolerance than the flat peaks.
    EXPECT_NEAR (values[0], 0.0f, 1e-3f);
    EXPECT_NEAR (values[6000], 1.0f, 1e-3f);   // a quarter of the period
    EXPECT_NEAR (values[12000], 0.0f, 2e-3f);
    EXPECT_NEAR (values[18000], -1.0f, 1e-3f);
    EXPECT_NEAR (values[24000], 0.0f, 2e-3f);  // one whole period
    EXPECT_NEAR (values[30000], 1.0f, 1e-3f);
}

TEST (VLLFOModulator, FollowsTempoChangesOnlyInMusicalTime)
{
    VLTempoManager tempo;
    VLLFOModulator synced (nullptr, nullptr, lfoNode ({ { &VLIds::frequencyFormat, "musical_time" }, { &VLIds::frequency, 13 } }), &tempo);
    VLLFOModulator free (nullptr, nullptr, lfoNode ({ { &VLIds::frequency, 4 } }), &tempo);

    // The tempo changes after both modulators exist, so the synced one must pick it up by itself:
    // a quarter at 60 BPM lasts one second, giving 1 Hz.
    tempo.setBpm (60.0f);
    EXPECT_FLOAT_EQ (synced.getRateHz(), 1.0f);
    EXPECT_FLOAT_EQ (free.getRateHz(), 4.0f);

    // The running oscillator takes the new rate at its next step: a 1 Hz sine at
    // 1000 Hz peaks after 250 samples.
    synced.setSampleRate (1000.0);
    synced.retrigger();
    EXPECT_NEAR (render (synced, 251)[250], 1.0f, 1e-3f);
}

TEST (VLLFOModulator, DelayHoldsZeroThenStartsTheWaveformFromItsStart)
{
    VLLFOModulator lfo (nullptr, nullptr, lfoNode ({ { &VLIds::shape, "saw" }, { &VLIds::delayTime, 0.5 },
                                                      { &VLIds::frequency, 2 }, { &VLIds::modAmount, 0.5 } }));
    lfo.setSampleRate (48000.0);

    // The second pass starts with the waveform already running, which shows that a new note brings
    // back both the full delay and the waveform's start.
    for (int note = 0; note < 2; ++note)
    {
        lfo.noteStarted();
        // The delay is 0.5 s * 48000 = 24000 samples; the two extra samples are the first of the
        // waveform.
        const auto values = render (lfo, 24002);

        for (int n = 0; n < 24000; ++n)
            ASSERT_EQ (values[(size_t) n], 0.0f) << n;

        EXPECT_NEAR (values[24000], juce::MathConstants<float>::halfPi, 1e-5f); // the saw's first sample
        // getNextValue returns the bare waveform, while getCurrentValue gives the latest sample
        // scaled by modAmount, here 0.5.
        EXPECT_NEAR (lfo.getCurrentValue(), 0.5f * values[24001], 1e-6f);
    }
}

TEST (VLLFOModulator, SkippingPastTheDelayAdvancesTheOscillatorByTheRest)
{
    const auto& tables = VLWaveformTables::getInstance();

    VLLFOModulator lfo (nullptr, nullptr, lfoNode ({ { &VLIds::shape, "triangle" }, { &VLIds::delayTime, 0.1 },
                                                      { &VLIds::frequency, 5 } }));
    lfo.setSampleRate (1000.0); // 100 delay samples
    lfo.retrigger();
    lfo.skipSamples (70);       // 30 delay samples left
    lfo.skipSamples (100);      // ends the delay, then 70 samples of waveform

    // An oscillator on the same bank, moved 70 samples by hand, stands for the expected state: 170
    // skipped samples less the 100 of the delay. At 5 Hz and 1000 Hz that is 0.35 of a cycle.
    SteppedWavetableOscillator reference (tables.triangleBank);
    reference.setFrequency (5.0f, 1000.0f);
    reference.advance (70);
    EXPECT_NEAR (lfo.getNextValue(), reference.getNextSample(), 1e-6f);

    // A skip that stays inside the delay leaves the waveform alone.
    lfo.retrigger();
    lfo.skipSamples (99);
    // The one delay sample left after skipping 99 of 100 is still zero; the read after it must be
    // the table's first sample.
    EXPECT_EQ (lfo.getNextValue(), 0.0f);
    EXPECT_NEAR (lfo.getNextValue(), tables.triangleBank[0].getSample (0, 0), 1e-6f);
}

TEST (VLLFOModulator, ShapesPickTheirTablesAndOnlyASineRestartsWhenReadAgain)
{
    // Shape names match exactly, case included, and text that matches none falls back to the sine.
    const struct { juce::var text; int shape; } cases[] = {
        { "sine", VLLFOModulator::sineShape }, { "saw", VLLFOModulator::sawShape },
        { "square", VLLFOModulator::squareShape }, { "triangle", VLLFOModulator::triangleShape },
        { "Saw", VLLFOModulator::sineShape }, { "", VLLFOModulator::sineShape }, { juce::var(), VLLFOModulator::sineShape },
    };

    for (const auto& c : cases)
    {
        auto node = lfoNode ({});
        if (! c.text.isVoid())
            node.setProperty (VLIds::shape, c.text, nullptr);

        VLLFOModulator lfo (nullptr, nullptr, node);
        EXPECT_EQ (lfo.getShape(), c.shape) << c.text.toString();
        // The oscillator's class tells the two kinds apart: the sine does not run on the stepped
        // one. The casts further down rely on this.
        const bool isStepped = dynamic_cast<SteppedWavetableOscillator*> (lfo.getOscillator()) != nullptr;
        EXPECT_EQ (isStepped, c.shape != VLLFOModulator::sineShape) << c.text.toString();
    }

    auto node = lfoNode ({ { &VLIds::shape, "saw" } });
    VLLFOModulator saw (nullptr, nullptr, node);
    // Moves the phase off zero, as a restart could not be told from a running oscillator
    // otherwise.
    render (saw, 100);
    auto* first = saw.getOscillator();
    const float phase = static_cast<SteppedWavetableOscillator*> (first)->getPhase();
    EXPECT_GT (phase, 0.0f);

    saw.setValueTree (node); // "saw" read again: the same oscillator runs on
    EXPECT_EQ (saw.getOscillator(), first);
    EXPECT_EQ (static_cast<SteppedWavetableOscillator*> (saw.getOscillator())->getPhase(), phase);

    node.setProperty (VLIds::shape, "square", nullptr);
    // Setting the property is enough to switch oscillators; no setValueTree call is needed.
    EXPECT_NE (saw.getOscillator(), first);

    auto sineNode = lfoNode ({});
    VLLFOModulator sine (nullptr, nullptr, sineNode);
    render (sine, 100);
    sine.setValueTree (sineNode);
    // Unlike the saw above, a sine that is read again begins its cycle anew, even though the node
    // has not changed.
    EXPECT_EQ (static_cast<WavetableOscillator*> (sine.getOscillator())->getPhase(), 0.0f);
}

TEST (VLLFOModulator, ShapeChangesFromAnotherThreadNeverDisturbTheRunningOscillator)
{
    auto node = lfoNode ({ { &VLIds::frequency, 2000 } });
    VLLFOModulator lfo (nullptr, nullptr, node);
    lfo.setSampleRate (48000.0);
    std::atomic<bool> stop { false };

    // Plays the editing side: 4000 rounds cycle through the four shapes and move the rate between
    // 100 and 3099 Hz while the main thread renders.
    std::thread messageThread ([&]
    {
        const char* shapes[] = { "saw", "sine", "square", "triangle" };
        for (int i = 0; i < 4000; ++i)
        {
            node.setProperty (VLIds::shape, shapes[i % 4], nullptr);
            node.setProperty (VLIds::frequency, 100 + i % 3000, nullptr);
        }
        stop = true;
    });

    while (! stop)
    {
        // Skipping 63 samples and reading one moves on by 64, so both ways of advancing meet the
        // edits.
        lfo.skipSamples (63);
        const float v = lfo.getNextValue();
        ASSERT_TRUE (std::isfinite (v));
        // The saw peaks at pi/2, about 1.571, so 1.6 leaves a small margin and still catches a
        // value from outside the tables.
        ASSERT_LE (std::abs (v), 1.6f);
    }

    // The thread uses node and stop by reference, so it must end before they go out of scope.
    messageThread.join();
}

TEST (VLModulatorFactory, MakesLfoAndRandomModulators)
{
    for (const auto* type : { &VLIds::lfo, &VLIds::random })
    {
        EXPECT_TRUE (VLModulatorFactory::isKnownType (*type));
        auto modulator = VLModulatorFactory::create (nullptr, nullptr, juce::ValueTree (*type));
        ASSERT_NE (modulator, nullptr);
        EXPECT_EQ (modulator->getTypeName(), type->toString());
    }
}

TEST (VLLFOModulator, AnEngineWritesItsValueAtEverySliceStart)
{
    const auto section = juce::ValueTree::fromXml (R"(
<modulators>
  <lfo shape="saw" frequency="1">
    <binding level="instrument" type="amp" parameter="AMP_VOLUME" modBehavior="add"/>
  </lfo>
  <random mode="periodic" frequency="10" seed="9">
    <binding level="instrument" type="amp" parameter="PAN"/>
  </random>
</modulators>)");

    // Neither node has a scope attribute, which puts both in the global scope. Entries follow node
    // order: index 0 in a slice is the saw, index 1 the random source.
    VLModulationEngine engine (nullptr, nullptr);
    engine.rebuild (section, 1000.0, VLModulationEngine::globalScope);
    ASSERT_EQ (engine.getNumBindings(), 2);
    auto data = std::make_shared<VLModulationData> (2, engine.getNumBindings());
    engine.process (data, 128);

    // A 1 Hz saw at 1000 Hz: the start of its table, then 64 samples (64 thousandths of
    // a cycle) further down its ramp from pi/2 towards -pi/2.
    constexpr double pi = juce::MathConstants<double>::pi;
    // 128 samples make two slices of 64, exactly what the data was created for.
    ASSERT_EQ (data->getNumUsedSlices(), 2);
    EXPECT_NEAR (data->getSlice (0)[0].value, pi / 2.0, 1e-6);
    // The ramp falls by pi per cycle, so 0.064 of a cycle takes it from about 1.571 to 1.370.
    EXPECT_NEAR (data->getSlice (1)[0].value, pi / 2.0 - pi * 0.064, 0.01);

    // The random source draws every 100 samples: the same value in both slices.
    juce::Random generator (9);
    // The first draw comes at sample 100, after both slice starts (0 and 64), so they still show
    // zero. The second block starts at sample 128 and shows that draw, mapped from 0..1 to -1..1;
    // an equally seeded generator repeats it.
    EXPECT_EQ (data->getSlice (0)[1].value, 0.0);
    EXPECT_EQ (data->getSlice (1)[1].value, 0.0);
    data->clear();
    engine.process (data, 128);
    EXPECT_FLOAT_EQ ((float) data->getSlice (0)[1].value, generator.nextFloat() * 2.0f - 1.0f);
}
