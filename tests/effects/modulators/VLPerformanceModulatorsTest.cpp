/*
 * Covers the modulators driven by a player's input: MIDI controllers, note velocity, and MPE
 * timbre and pressure. The tests write plain values into the engine's inputs, run blocks and read
 * one value per slice, which shows the state at that slice's first sample. Controllers and
 * velocity take the input as it is, while the MPE kinds move towards it over a number of steps
 * worked out from their smoothing times and the sample rate. Because of that, several tests first
 * run a block at a known input to fix the starting point.
 */
#include <effects/modulators/VLMPEExpressionModulator.h>
#include <effects/modulators/VLMidiCCModulator.h>
#include <effects/modulators/VLMidiVelocityModulator.h>
#include <effects/modulators/VLModulationEngine.h>
#include <effects/modulators/VLModulatorFactory.h>
#include <foundation/ids/VLIds.h>
#include <processor/core/VLAudioProcessor.h>
#include <support/VLAllocationCounter.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::ValueTree parse (const juce::String& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    jassert (tree.isValid());
    return tree;
}

// One modulator node with one plain binding, so every slice holds exactly its value.
juce::ValueTree section (const juce::String& modulatorAttributes, const char* scope = "global")
{
    // The closing tag needs the bare type name, so the attribute text is cut at its first space:
    // from midiCC number="7" that leaves midiCC. Without a space the whole text is the name.
    return parse ("<modulators><" + modulatorAttributes + " scope=\"" + scope + "\""
                  + R"(><binding level="group" type="amp" parameter="PAN" modBehavior="set"/></)"
                  + modulatorAttributes.upToFirstOccurrenceOf (" ", false, false) + "></modulators>");
}

// One engine with one modulator and one binding. The engine follows edits made to tree, so tests
// change attributes there between blocks.
struct EngineFixture
{
    EngineFixture (const juce::String& modulatorAttributes, int scope, double rate = 48000.0, int maxBlock = 4800)
        : tree (section (modulatorAttributes, scope == VLModulationEngine::voiceScope ? "voice" : "global"))
    {
        engine.rebuild (tree, rate, scope);
        // The binding count exists only after the rebuild. The default of 4800 samples gives room
        // for 75 slices.
        data = std::make_shared<VLModulationData> (VLModulationData::getNumSlicesForBlock (maxBlock), engine.getNumBindings());
    }

    /** The value of every slice of one block. */
    std::vector<double> run (int numSamples)
    {
        data->clear();
        engine.process (data, numSamples);

        std::vector<double> values;

        for (int j = 0; j < data->getNumUsedSlices(); ++j)
        {
            const auto& slice = data->getSlice (j);
            // -99 marks a slice without exactly one entry; no modulator here can output it, so a
            // missing or doubled entry fails the comparison.
            values.push_back (slice.size() == 1 ? slice[0].value : -99.0);
        }

        return values;
    }

    // Moves the modulator on by the whole block, though only the first slice is returned. -1 means
    // that no slice was written.
    double first (int numSamples = 64)
    {
        const auto values = run (numSamples);
        return values.empty() ? -1.0 : values.front();
    }

    VLModulator& modulator() { return *engine.getModulators().front(); }

    juce::ValueTree tree;
    VLModulationEngine engine { nullptr, nullptr };
    std::shared_ptr<VLModulationData> data;
};

// Channels are given as 1..16 but the table counts from 0. Values of 0..127 are stored as 0..1.
void fillController (VLModulationInputs& inputs, int controller, std::initializer_list<std::pair<int, int>> channelValues)
{
    for (auto [channel, value] : channelValues)
        inputs.ccTable[channel - 1][controller] = (float) value / 127.0f;
}
} // namespace

TEST (VLPerformanceModulators, FactoryMakesEachKindWithInputRangeZeroToOne)
{
    for (const auto* type : { "midiCC", "midiVelocity", "mpeTimbre", "mpePressure" })
    {
        SCOPED_TRACE (type);
        const auto node = section (type).getChild (0);
        ASSERT_TRUE (VLModulatorFactory::isKnownType (node.getType()));

        const auto modulator = VLModulatorFactory::create (nullptr, nullptr, node);
        ASSERT_NE (modulator, nullptr);
        EXPECT_EQ (modulator->getTypeName(), juce::String (type));

        const auto list = modulator->getBindings();
        ASSERT_EQ (list->bindings.size(), 1);
        EXPECT_EQ (list->bindings[0]->getSettings()->inputMin, 0.0);
        EXPECT_EQ (list->bindings[0]->getSettings()->inputMax, 1.0);
    }
}

TEST (VLPerformanceModulators, ControllerReadsItsChannelOrTheEnginesChannel)
{
    // Controller 7 holds a different value on each channel that matters: 1, 3, 5 and 9.
    struct Case
    {
        const char* channelAttribute;
        int scope;
        double expected;
    };

    // Controller values are ten times the channel number, so the result tells which channel was
    // read. Channel 16 was never filled and gives 0.
    const Case cases[] = {
        { nullptr,  VLModulationEngine::globalScope, 10.0 }, // "voice" is the default; the global engine's channel is 1
        { "voice",  VLModulationEngine::globalScope, 10.0 },
        { "voice",  VLModulationEngine::voiceScope,  90.0 }, // the note's channel, 9
        { "3",      VLModulationEngine::voiceScope,  30.0 },
        { "5 left", VLModulationEngine::voiceScope,  50.0 }, // the leading integer
        { "16",     VLModulationEngine::globalScope, 0.0 },
        { "17",     VLModulationEngine::voiceScope,  90.0 }, // outside 1..16: like "voice"
        { "0",      VLModulationEngine::voiceScope,  90.0 },
        { "-3",     VLModulationEngine::voiceScope,  90.0 },
        { "left",   VLModulationEngine::voiceScope,  90.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channelAttribute != nullptr ? c.channelAttribute : "(none)");
        juce::String attributes ("midiCC number=\"7\"");

        if (c.channelAttribute != nullptr)
            attributes << " channel=\"" << c.channelAttribute << "\"";

        EngineFixture f (attributes, c.scope);
        fillController (f.engine.inputs, 7, { { 1, 10 }, { 3, 30 }, { 5, 50 }, { 9, 90 } });

        // The global engine's channel is left alone, since the first rows depend on its default.
        if (c.scope == VLModulationEngine::voiceScope)
            f.engine.inputs.midiChannel = 9;

        EXPECT_NEAR (f.first(), c.expected / 127.0, 1e-6);
    }
}

TEST (VLPerformanceModulators, ControllerFollowsEditsAndKeepsItsValueForBadNumbers)
{
    EngineFixture f ("midiCC number=\"1\" modAmount=\"0.5\"", VLModulationEngine::voiceScope);
    fillController (f.engine.inputs, 1, { { 1, 127 } });
    fillController (f.engine.inputs, 2, { { 1, 64 }, { 4, 32 } });
    // Controller 1 is at 127, full scale, so the output is the amount itself.
    EXPECT_DOUBLE_EQ (f.first(), 0.5);

    f.tree.getChild (0).setProperty (VLIds::number, 2, nullptr);
    EXPECT_NEAR (f.first(), 0.5 * 64.0 / 127.0, 1e-6);

    // Channel and number are looked up afresh: controller 2 on channel 4 holds 32, giving 0.5 * 32
    // / 127, about 0.126.
    f.tree.getChild (0).setProperty (VLIds::channel, "4", nullptr);
    EXPECT_NEAR (f.first(), 0.5 * 32.0 / 127.0, 1e-6);

    // Numbers outside 0..127 read nothing: the last value stays.
    for (const auto number : { 128, -1, 100000 })
    {
        f.tree.getChild (0).setProperty (VLIds::number, number, nullptr);
        EXPECT_NEAR (f.first(), 0.5 * 32.0 / 127.0, 1e-6) << number;
    }

    // The amount is held to 0..1.
    f.tree.getChild (0).setProperty (VLIds::modAmount, 3.0, nullptr);
    // The number is still out of range here, yet the new amount applies: the kept value is the
    // unscaled 32 / 127, and scaling happens on output.
    EXPECT_NEAR (f.first(), 32.0 / 127.0, 1e-6);
    f.tree.getChild (0).setProperty (VLIds::modAmount, -1.0, nullptr);
    EXPECT_DOUBLE_EQ (f.first(), 0.0);
}

TEST (VLPerformanceModulators, ControllerStartsFromTheSamplersLastValue)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;
    // Both controller values arrive before a modulator exists, so the constructor has to fetch
    // them from the sampler.
    sampler.handleController (1, 7, 20);
    sampler.handleController (3, 7, 90);

    struct Case
    {
        const char* attributes;
        float expected;
    };

    // An unusable channel falls back to channel 1, whereas an unusable number leaves the start
    // value at 0.
    const Case cases[] = {
        { R"(number="7" channel="3")", 90.0f / 127.0f },
        { R"(number="7")", 20.0f / 127.0f },                // no channel of its own: channel 1
        { R"(number="7" channel="17")", 20.0f / 127.0f },
        { R"(number="200" channel="3")", 0.0f },
        { R"(number="-7" channel="3")", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        VLMidiCCModulator modulator (&sampler, nullptr, parse (juce::String ("<midiCC ") + c.attributes + "/>"));
        // Read without running a block, so this is the value set at construction.
        EXPECT_FLOAT_EQ (modulator.getValue(), c.expected);
    }
}

TEST (VLPerformanceModulators, VelocityIsTheVoicesNoteVelocityAndZeroGlobally)
{
    EngineFixture voice ("midiVelocity modAmount=\"0.5\"", VLModulationEngine::voiceScope);
    voice.engine.inputs.velocity = 0.75f;
    voice.engine.noteStarted();
    EXPECT_DOUBLE_EQ (voice.first(), 0.375);

    voice.engine.inputs.velocity = 1.0f;
    // No new note was started: the velocity input is read again while processing. 200 samples make
    // four slices, the last with 8 samples.
    EXPECT_EQ (voice.run (200), (std::vector<double> { 0.5, 0.5, 0.5, 0.5 }));

    EngineFixture global ("midiVelocity", VLModulationEngine::globalScope);
    // A result of 0 also proves that an entry was written, because the helpers return -1 or -99
    // otherwise.
    EXPECT_DOUBLE_EQ (global.first(), 0.0);
}

TEST (VLPerformanceModulators, PressureRisesOverItsTimeAndFallsAtOnceWithoutOne)
{
    EngineFixture f ("mpePressure risingSmoothingTime=\"50\" fallingSmoothingTime=\"0\"", VLModulationEngine::voiceScope);
    auto& inputs = f.engine.inputs;
    inputs.mpeEnabled = true;
    inputs.pressure = 0;
    // Settles the output at 0, so that the rise below has a known start.
    f.run (64);

    // 50 ms at 48 kHz is 2400 steps: slice j carries the value after 64 j of them.
    inputs.pressure = 16383;
    // 2400 / 64 = 37.5, rounded up to 38 slices. The last one starts after 37 * 64 = 2368 steps,
    // at about 0.987.
    const auto rise = f.run (2400);
    ASSERT_EQ (rise.size(), 38u);

    for (size_t j = 0; j < rise.size(); ++j)
        EXPECT_NEAR (rise[j], 64.0 * (double) j / 2400.0, 1e-4) << "slice " << j;

    // Full scale shows up at the start of the next block, once all 2400 steps are done.
    EXPECT_EQ (f.first(), 1.0);

    // Without a falling time the output drops with the first step of the block.
    inputs.pressure = 0;
    // Slice 0 is written before the block's first step and still shows 1; the drop is visible from
    // slice 1 on.
    EXPECT_EQ (f.run (128), (std::vector<double> { 1.0, 0.0 }));
}

TEST (VLPerformanceModulators, StepCountsComeFromTheSinglePrecisionTime)
{
    struct Case
    {
        const char* milliseconds;
        double rate;
        int steps;
    };

    // Steps are the time in seconds, as a float, times the rate, cut to an integer. 0.01f * 48000
    // is about 479.99999 and gives 479, but 0.05f lies just above 0.05 and gives 2400. The product
    // has to be taken in double: in single precision the first would round to 480. 2.5 ms at 44100
    // Hz is 110.25, so 110, and negative times count as 0.
    const Case cases[] = {
        { "10", 48000.0, 479 }, // 0.01f is just below 0.01
        { "50", 48000.0, 2400 },
        { "0", 48000.0, 0 },
        { "-20", 48000.0, 0 },
        { "2.5", 44100.0, 110 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.milliseconds);
        EngineFixture f (juce::String ("mpeTimbre risingSmoothingTime=\"") + c.milliseconds
                             + "\" fallingSmoothingTime=\"" + c.milliseconds + "\"",
                         VLModulationEngine::voiceScope, c.rate);
        auto& modulator = dynamic_cast<VLMPEExpressionModulator&> (f.modulator());
        modulator.getNextValue();
        EXPECT_EQ (modulator.getRisingSteps(), c.steps);
        EXPECT_EQ (modulator.getFallingSteps(), c.steps);
    }
}

TEST (VLPerformanceModulators, NewNotesJumpToTheirTimbreButGlideFromTheLastPressure)
{
    for (const auto* kind : { "mpeTimbre", "mpePressure" })
    {
        SCOPED_TRACE (kind);
        EngineFixture f (juce::String (kind) + " risingSmoothingTime=\"100\" fallingSmoothingTime=\"100\"",
                         VLModulationEngine::voiceScope, 1000.0);
        auto& inputs = f.engine.inputs;
        inputs.mpeEnabled = true;
        const bool isTimbre = juce::String (kind) == "mpeTimbre";
        // A reference to the input that belongs to the kind under test, so the steps below are
        // written once for both.
        auto& value = isTimbre ? inputs.timbre : inputs.pressure;

        // The first note starts at its value.
        f.engine.noteStarted();
        value = 16383;
        // The smoothing time is 100 steps, yet full scale is there in the first slice: with
        // nothing to glide from, pressure jumps too.
        EXPECT_EQ (f.first (50), 1.0);

        // The second note's value is 0: timbre is there at once, pressure falls over 100 steps.
        f.engine.noteStarted();
        value = 0;
        const auto second = f.run (100);

        ASSERT_EQ (second.size(), 2u);
        EXPECT_EQ (second[0], isTimbre ? 0.0 : 1.0);
        // Slice 1 lies 64 steps into the fall of 100, so pressure has come down to 0.36.
        EXPECT_NEAR (second[1], isTimbre ? 0.0 : 1.0 - 64.0 / 100.0, 1e-6);
    }
}

TEST (VLPerformanceModulators, WithMpeOffTheyKeepTheirOutputAndWriteNothing)
{
    juce::ValueTree tree = parse (R"(
        <modulators>
          <mpeTimbre scope="voice" risingSmoothingTime="16"><binding level="group" type="amp" parameter="PAN"/></mpeTimbre>
          <mpePressure scope="voice"><binding level="group" type="amp" parameter="PAN"/></mpePressure>
          <midiVelocity scope="voice"><binding level="group" type="amp" parameter="PAN"/></midiVelocity>
        </modulators>)");

    VLModulationEngine engine (nullptr, nullptr);
    engine.rebuild (tree, 1000.0, VLModulationEngine::voiceScope);
    auto data = std::make_shared<VLModulationData> (2, engine.getNumBindings());
    // Modulators keep the order of their nodes, so index 0 is the timbre.
    auto& timbre = dynamic_cast<VLMPEExpressionModulator&> (*engine.getModulators()[0]);

    engine.inputs.mpeEnabled = true;
    engine.inputs.timbre = 0;
    engine.inputs.velocity = 0.5f;
    // Brings the timbre to 0 before the rise, whose 16 ms are 16 steps at 1000 Hz.
    engine.process (data, 64);
    engine.inputs.timbre = 16383;
    engine.process (data, 8); // 8 of 16 steps up
    EXPECT_FLOAT_EQ (timbre.getOutput(), 0.5f);

    engine.inputs.mpeEnabled = false;
    data->clear();
    engine.process (data, 128);
    // 128 samples would have been enough to finish the rise; the output is frozen halfway instead.
    EXPECT_FLOAT_EQ (timbre.getOutput(), 0.5f);

    for (int j = 0; j < 2; ++j)
    {
        ASSERT_EQ (data->getSlice (j).size(), 1) << "only the velocity writes";
        EXPECT_EQ (data->getSlice (j)[0].value, 0.5);
    }

    // Back on, they continue where they were.
    engine.inputs.mpeEnabled = true;
    data->clear();
    engine.process (data, 64);
    EXPECT_EQ (data->getSlice (0).size(), 3);
    // The slice shows the state before its first step, so the halfway value must have survived the
    // time with MPE off.
    EXPECT_FLOAT_EQ ((float) data->getSlice (0)[0].value, 0.5f);
}

TEST (VLPerformanceModulators, SmoothingTimesEditedOnTheTreeApplyToTheNextSteps)
{
    EngineFixture f ("mpePressure risingSmoothingTime=\"0\" modAmount=\"0.5\"", VLModulationEngine::voiceScope, 1000.0);
    auto& inputs = f.engine.inputs;
    inputs.mpeEnabled = true;
    inputs.pressure = 0;
    // Lets the output settle at 0 while the rising time is still 0.
    f.run (64);

    f.tree.getChild (0).setProperty (VLIds::risingSmoothingTime, 128.0, nullptr);
    f.tree.getChild (0).setProperty (VLIds::modAmount, 1.0, nullptr);
    inputs.pressure = 16383;
    // 128 ms at 1000 Hz are 128 steps, so the slices after 0, 64 and 128 steps show 0, 0.5 and 1.
    // The values also prove the new amount, as the old one would halve them.
    EXPECT_EQ (f.run (192), (std::vector<double> { 0.0, 0.5, 1.0 }));
}

TEST (VLPerformanceModulators, ProcessingAllocatesNothing)
{
    juce::ValueTree tree = parse (R"(
        <modulators>
          <midiCC scope="voice" number="11"><binding level="group" type="amp" parameter="PAN"/></midiCC>
          <midiVelocity scope="voice"><binding level="group" type="amp" parameter="PAN"/></midiVelocity>
          <mpeTimbre scope="voice" risingSmoothingTime="10"><binding level="group" type="amp" parameter="PAN"/></mpeTimbre>
          <mpePressure scope="voice" fallingSmoothingTime="10"><binding level="group" type="amp" parameter="PAN"/></mpePressure>
        </modulators>)");

    VLModulationEngine engine (nullptr, nullptr);
    engine.rebuild (tree, 48000.0, VLModulationEngine::voiceScope);
    // Eight slices hold exactly the 512 samples of a block.
    auto data = std::make_shared<VLModulationData> (8, engine.getNumBindings());
    engine.inputs.mpeEnabled = true;

    // Starts counting once the tree, engine and data exist, since making them allocates.
    vltest::ScopedAllocationCounter counter;

    for (int block = 0; block < 50; ++block)
    {
        if (block % 10 == 0)
            engine.noteStarted();

        // The multipliers make the targets jump about within the 14-bit range 0..16383, so the
        // smoothing keeps getting new goals.
        engine.inputs.timbre = (block * 977) % 16384;
        engine.inputs.pressure = (block * 331) % 16384;
        // Index 0 is channel 1 and 11 is the controller named in the tree.
        engine.inputs.ccTable[0][11] = (float) (block % 128) / 127.0f;
        data->clear();
        engine.process (data, 512);
    }

    EXPECT_EQ (counter.getAllocations(), 0u);
}
