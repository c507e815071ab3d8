/*
 * Checks how the modulation engine turns a section of modulator nodes into values per slice of 64
 * samples, and how it keeps up with edits to that section. An engine is rebuilt from the section
 * for one scope, then told of note starts and releases, and process fills a VLModulationData with
 * an entry for a binding in modulator order. The data has to be created after the rebuild, since
 * its size comes from the engine's binding count, and cleared before a block is read back. Further
 * tests cover object identity across edits, and allocation counts, also with a second thread
 * editing while audio runs.
 */
#include <effects/modulators/VLEnvelopeModulator.h>
#include <effects/modulators/VLModulationEngine.h>
#include <foundation/bindings/VLBindingParameterIds.h>
#include <foundation/ids/VLIds.h>
#include <support/VLAllocationCounter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Malformed XML gives an invalid tree. The jassert reports that in debug builds only; elsewhere
// the test goes on with an empty section.
juce::ValueTree parse (const char* xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    jassert (tree.isValid());
    return tree;
}

// Two voice envelopes with three bindings between them, an unknown node and a global
// envelope that the voice scope passes over. At 1000 Hz the first envelope's attack is
// 200 samples long and straight.
const char* const fixtureSection = R"(
<modulators>
  <envelope scope="voice" attack="0.2" attackCurve="0" decay="0" sustain="1" release="0.1">
    <binding level="group" type="effect" parameter="FX_MIX" groupIndex="1" effectIndex="0" modBehavior="add"/>
    <binding level="instrument" type="amp" parameter="AMP_VOLUME" modBehavior="multiply"
             translation="linear" translationOutputMin="0.5" translationOutputMax="1"/>
  </envelope>
  <wobbler scope="voice"><binding level="group" type="amp" parameter="PAN"/></wobbler>
  <envelope attack="0.1"><binding level="instrument" type="amp" parameter="AMP_VOLUME"/></envelope>
  <envelope scope="voice" attack="0" decay="0" sustain="0.25" modAmount="0.5">
    <binding level="group" type="amp" parameter="PAN" modBehavior="modulate"/>
  </envelope>
</modulators>)";

// Rounds the value to four decimals, which keeps float noise out of the text comparison.
juce::String describe (const VLModulationValue& v)
{
    static const char* const modes[] = { "set", "add", "multiply", "modulate" };
    // A mode outside the four known ones is printed as its number instead of indexing past the
    // table.
    const auto mode = v.mode >= 0 && v.mode < 4 ? juce::String (modes[v.mode]) : juce::String (v.mode);

    return "level " + juce::String (v.target.level) + " type " + juce::String (v.target.type)
         + " parameter " + juce::String (v.target.parameter) + " group " + juce::String (v.target.groupIndex)
         + " effect " + juce::String (v.target.effectIndex) + " tags " + juce::String (v.target.tagCount)
         + " " + mode + " " + juce::String (v.value, 4);
}

// One line per slice with the samples it covers, then one line per entry.
juce::String dump (const VLModulationData& data, int numSamples)
{
    juce::String text;

    for (int j = 0; j < data.getNumUsedSlices(); ++j)
    {
        const auto first = j * VLModulationData::samplesPerSlice;
        // The last slice is cut at the block's end: with 100 samples, slice 1 covers 64..99, which
        // is 36 samples.
        const auto last = std::min (first + VLModulationData::samplesPerSlice, numSamples) - 1;
        text << "slice " << j << ": " << first << ".." << last << " (" << (last - first + 1) << ")\n";

        for (const auto& v : data.getSlice (j))
            text << "  " << describe (v) << "\n";
    }

    return text;
}

// A voice-scope engine with matching data. The engine follows the same tree that section refers
// to, so tests can edit section and watch the engine change.
struct VoiceEngineFixture
{
    VoiceEngineFixture (const char* xml = fixtureSection, double rate = 1000.0)
        : section (parse (xml))
    {
        engine.rebuild (section, rate, VLModulationEngine::voiceScope);
        // Must come after rebuild, because the number of bindings is not known earlier. 100
        // samples need two slices.
        data = std::make_shared<VLModulationData> (VLModulationData::getNumSlicesForBlock (100), engine.getNumBindings());
    }

    // Runs one block on from wherever the modulators stand. The data keeps its entries afterwards,
    // so tests can ignore the text and read exact values.
    juce::String runBlock (int numSamples = 100)
    {
        data->clear();
        engine.process (data, numSamples);
        return dump (*data, numSamples);
    }

    juce::ValueTree section;
    VLModulationEngine engine { nullptr, nullptr };
    std::shared_ptr<VLModulationData> data;
};
} // namespace

TEST (VLModulationEngine, DumpShowsSlicesInModulatorThenBindingOrder)
{
    VoiceEngineFixture f;
    // The unknown wobbler and the envelope without a scope are left out, as is the wobbler's
    // binding.
    ASSERT_EQ (f.engine.getModulators().size(), 2u);
    ASSERT_EQ (f.engine.getNumBindings(), 3);

    f.engine.noteStarted();

    // Parameters are dumped as numbers, so the expected text is put together from the identifiers'
    // own values. The -1 for group and effect below stands for a binding without those attributes.
    const juce::String fxMix (VLBindingParameter::FX_MIX), ampVolume (VLBindingParameter::AMP_VOLUME),
                       pan (VLBindingParameter::PAN);

    // Each slice carries the values at its first sample: the second slice those after
    // 64 samples, the next block's first slice those after 100.
    const auto expectedFirstBlock =
        "slice 0: 0..63 (64)\n"
        "  level 2 type 5 parameter " + fxMix + " group 1 effect 0 tags 0 add 0.0000\n"
        "  level 3 type 1 parameter " + ampVolume + " group -1 effect -1 tags 0 multiply 0.5000\n"
        "  level 2 type 1 parameter " + pan + " group -1 effect -1 tags 0 modulate 0.0000\n"
        "slice 1: 64..99 (36)\n"
        "  level 2 type 5 parameter " + fxMix + " group 1 effect 0 tags 0 add 0.3150\n"
        "  level 3 type 1 parameter " + ampVolume + " group -1 effect -1 tags 0 multiply 0.6575\n"
        "  level 2 type 1 parameter " + pan + " group -1 effect -1 tags 0 modulate 0.1250\n";

    // After n steps the 200-sample attack stands at (n - 1) / 200: 63 / 200 = 0.315 after 64, 99 /
    // 200 = 0.495 after 100 and 163 / 200 = 0.815 after 164. The second binding maps that to
    // 0.5..1, for example 0.5 + 0.5 * 0.315 = 0.6575. The last envelope has no attack and stays at
    // sustain times amount, 0.25 * 0.5 = 0.125.
    const auto expectedSecondBlock =
        "slice 0: 0..63 (64)\n"
        "  level 2 type 5 parameter " + fxMix + " group 1 effect 0 tags 0 add 0.4950\n"
        "  level 3 type 1 parameter " + ampVolume + " group -1 effect -1 tags 0 multiply 0.7475\n"
        "  level 2 type 1 parameter " + pan + " group -1 effect -1 tags 0 modulate 0.1250\n"
        "slice 1: 64..99 (36)\n"
        "  level 2 type 5 parameter " + fxMix + " group 1 effect 0 tags 0 add 0.8150\n"
        "  level 3 type 1 parameter " + ampVolume + " group -1 effect -1 tags 0 multiply 0.9075\n"
        "  level 2 type 1 parameter " + pan + " group -1 effect -1 tags 0 modulate 0.1250\n";

    // The order matters: the second call carries on from the 100 samples of the first.
    EXPECT_EQ (f.runBlock(), expectedFirstBlock);
    EXPECT_EQ (f.runBlock(), expectedSecondBlock);
}

TEST (VLModulationEngine, GlobalEnvelopesStayAtZeroWithoutNotes)
{
    auto section = parse (fixtureSection);
    VLModulationEngine global (nullptr, nullptr);
    global.rebuild (section, 1000.0, VLModulationEngine::globalScope);

    ASSERT_EQ (global.getModulators().size(), 1u);
    auto data = std::make_shared<VLModulationData> (2, global.getNumBindings());

    // Three blocks of 100 samples are longer than the 100-sample attack, so an envelope that ran
    // without a note would show up here.
    for (int block = 0; block < 3; ++block)
    {
        data->clear();
        global.process (data, 100);
        ASSERT_EQ (data->getNumUsedSlices(), 2);
        EXPECT_EQ (data->getSlice (0)[0].value, 0.0);
        EXPECT_EQ (data->getSlice (1)[0].value, 0.0);
    }
}

TEST (VLModulationEngine, NothingHappensWithoutDataOrSamples)
{
    VoiceEngineFixture f;
    f.engine.noteStarted();

    f.engine.process (nullptr, 100);
    f.engine.process (f.data, 0);
    f.engine.process (f.data, -5);
    EXPECT_FALSE (f.data->hasData());

    // The envelope did not move: its first slice still shows the note's start.
    f.runBlock();
    // One envelope step taken by the calls above would already raise this, by 1 / 200.
    EXPECT_EQ (f.data->getSlice (1)[0].value, 0.315f);

    // This engine was never rebuilt and has no modulators; the call merely has to return.
    VLModulationEngine empty (nullptr, nullptr);
    empty.process (f.data, 100);
}

TEST (VLModulationEngine, ScopesSplitTheSectionAlsoAfterRebuilds)
{
    // The comparison is exact: "Voice" belongs to neither scope, a missing attribute counts as
    // global, and the unknown type is dropped although its scope fits. That leaves three nodes for
    // either engine.
    auto section = parse (R"(
        <modulators>
          <envelope/>
          <envelope scope="voice"/>
          <envelope scope="global"/>
          <envelope scope="voice"/>
          <envelope scope="Voice"/>
          <mystery scope="voice"/>
          <envelope scope="global"/>
          <envelope scope="voice"/>
        </modulators>)");

    VLModulationEngine global (nullptr, nullptr), voice (nullptr, nullptr);

    // Repeated rebuilds must replace the set, not add to it.
    for (int i = 0; i < 4; ++i)
    {
        global.rebuild (section, 48000.0, VLModulationEngine::globalScope);
        voice.rebuild (section, 48000.0, VLModulationEngine::voiceScope);
        EXPECT_EQ (global.getModulators().size(), 3u);
        EXPECT_EQ (voice.getModulators().size(), 3u);
    }

    EXPECT_EQ (voice.getSampleRate(), 48000);
    // A rate of zero or below is ignored and the last usable one stays.
    voice.rebuild (section, 0.0, VLModulationEngine::voiceScope);
    voice.rebuild (section, -44100.0, VLModulationEngine::voiceScope);
    EXPECT_EQ (voice.getSampleRate(), 48000);

    for (const auto& m : voice.getModulators())
        EXPECT_EQ (m->getNode().getProperty (VLIds::scope).toString(), "voice");
}

TEST (VLModulationEngine, RebuildKeepsObjectsWhilePositionsKeepTheirType)
{
    auto section = parse (R"(<modulators><envelope attack="0.5"/><envelope attack="0.7"/></modulators>)");
    VLModulationEngine engine (nullptr, nullptr);
    engine.rebuild (section, 44100.0, VLModulationEngine::globalScope);

    // A copy of the list, not a reference: it keeps the two original objects to compare with after
    // the list changes.
    const auto before = engine.getModulators();
    ASSERT_EQ (before.size(), 2u);

    engine.rebuild (section, 44100.0, VLModulationEngine::globalScope);
    EXPECT_EQ (engine.getModulators(), before);

    // A node inserted in front re-points the kept objects; the last position is new.
    section.addChild (parse (R"(<envelope attack="0.1"/>)"), 0, nullptr);
    // This has to be a reference to the engine's own list. A copy would share ownership of the
    // third modulator, and the weak pointer below could not expire.
    const auto& after = engine.getModulators();
    ASSERT_EQ (after.size(), 3u);
    // The first object now serves the inserted node, although it was made for the one that moved
    // to second place: objects belong to positions, not to nodes.
    EXPECT_EQ (after[0], before[0]);
    EXPECT_EQ (after[1], before[1]);
    EXPECT_EQ (after[0]->getNode(), section.getChild (0));
    EXPECT_EQ (after[2]->getNode(), section.getChild (2));

    // Removing the last node deletes its modulator.
    std::weak_ptr<VLModulator> last = after[2];
    section.removeChild (2, nullptr);
    EXPECT_EQ (engine.getModulators().size(), 2u);
    EXPECT_TRUE (last.expired());

    // Moving a node to the other scope takes it out of this engine.
    section.getChild (0).setProperty (VLIds::scope, "voice", nullptr);
    EXPECT_EQ (engine.getModulators().size(), 1u);

    // Clearing also ends the link to the section: the node added next brings no modulator back.
    engine.clear();
    EXPECT_TRUE (engine.getModulators().empty());
    section.addChild (parse ("<envelope/>"), -1, nullptr);
    EXPECT_TRUE (engine.getModulators().empty());
}

TEST (VLModulationEngine, BindingsAreParsedOncePerNode)
{
    auto section = parse (R"(
        <modulators>
          <envelope><binding level="group" type="amp" parameter="PAN"/></envelope>
        </modulators>)");

    VLModulationEngine engine (nullptr, nullptr);
    int changes = 0;
    // Set before the first rebuild, so that the initial parse is counted too.
    engine.onBindingsChanged = [&] { ++changes; };
    engine.rebuild (section, 44100.0, VLModulationEngine::globalScope);
    EXPECT_EQ (changes, 1);

    auto& modulator = *engine.getModulators().front();
    // Holding the parsed list lets the test compare identity later: the same pointer means nothing
    // was parsed again.
    const auto parsed = modulator.getBindings();
    ASSERT_EQ (parsed->bindings.size(), 1);
    EXPECT_EQ (parsed->bindings[0]->getSettings()->inputMin, 0.0);
    EXPECT_EQ (parsed->bindings[0]->getSettings()->inputMax, 1.0);

    // Neither a new sample rate nor an edited envelope attribute touches the bindings, so the list
    // and the change count stay.
    engine.rebuild (section, 48000.0, VLModulationEngine::globalScope);
    section.getChild (0).setProperty (VLIds::attack, 0.3, nullptr);
    EXPECT_EQ (modulator.getBindings(), parsed);
    EXPECT_EQ (changes, 1);

    section.getChild (0).appendChild (parse (R"(<binding level="group" type="amp" parameter="AMP_VOLUME"/>)"), nullptr);
    EXPECT_EQ (engine.getNumBindings(), 2);
    EXPECT_EQ (changes, 2);

    // A child of another type is not taken for a binding.
    section.getChild (0).appendChild (juce::ValueTree ("note"), nullptr);
    EXPECT_EQ (engine.getNumBindings(), 2);
}

TEST (VLModulationEngine, ModulateWritesTheOffsetFromTheTranslatedOrigin)
{
    VoiceEngineFixture f (R"(
        <modulators>
          <envelope scope="voice" attack="0" decay="0" sustain="0.75">
            <binding level="group" type="amp" parameter="PAN" modBehavior="modulate"
                     translation="linear" translationOutputMin="-1" translationOutputMax="1"/>
            <binding level="group" type="amp" parameter="PAN" modBehavior="set"
                     translation="linear" translationOutputMin="-1" translationOutputMax="1"/>
          </envelope>
        </modulators>)");

    f.engine.noteStarted();
    // Slices carry the value at their first sample, so the first block still begins at the note's
    // start. The second block begins at the sustain level, which is what the test reads.
    f.runBlock (64);
    f.runBlock (64);

    const auto& slice = f.data->getSlice (0);
    ASSERT_EQ (slice.size(), 2);
    EXPECT_DOUBLE_EQ (slice[0].value, 1.5);  // (2 * 0.75 - 1) - (-1)
    EXPECT_DOUBLE_EQ (slice[1].value, 0.5);  // 2 * 0.75 - 1
}

TEST (VLModulationEngine, LongerBlocksThanPreparedNeverGrowTheData)
{
    VoiceEngineFixture f;
    // Room for one slice, where 100 samples would need two.
    auto small = std::make_shared<VLModulationData> (1, f.engine.getNumBindings());
    f.engine.noteStarted();

    // Created after the setup, which allocates; from here on an allocation counts as a failure.
    vltest::ScopedAllocationCounter counter;
    f.engine.process (small, 100);

    EXPECT_EQ (counter.getAllocations(), 0u);
    EXPECT_EQ (small->getNumSlices(), 1);
    EXPECT_EQ (small->getNumUsedSlices(), 1);

    // The modulators still advanced over the whole block.
    f.runBlock();
    // 99 / 200 = 0.495 is the value after 100 steps, so the samples that had no slice were still
    // stepped through.
    EXPECT_NEAR (f.data->getSlice (0)[0].value, 0.495, 1e-6);
}

TEST (VLModulationEngine, NoteStartsAndProcessingAllocateNothing)
{
    VoiceEngineFixture f;

    vltest::ScopedAllocationCounter counter;

    for (int note = 0; note < 3; ++note)
    {
        // The first note is inside the counted part as well: there is no warm-up in which buffers
        // could be made.
        f.engine.noteStarted();

        for (int block = 0; block < 10; ++block)
        {
            f.data->clear();
            f.engine.process (f.data, 100);
        }

        f.engine.noteReleased();
        f.data->clear();
        f.engine.process (f.data, 100);
    }

    EXPECT_EQ (counter.getAllocations(), 0u);
    EXPECT_EQ (counter.getDeallocations(), 0u);
}

// The message thread edits the section while an audio thread starts notes and
// processes: the audio side takes each new set whole, allocates nothing, and nothing
// it uses is freed under it (TSan and ASan watch this).
TEST (VLModulationEngine, SectionEditsAreHandedOverWhileTheAudioThreadRuns)
{
    VoiceEngineFixture f;
    // Created for 64 bindings instead of the fixture's three, because the edits below keep
    // appending bindings while this object stays the same.
    auto data = std::make_shared<VLModulationData> (2, 64);

    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> audioAllocations { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        // Lives on the audio thread and must count that thread alone, as the main thread allocates
        // throughout.
        vltest::ScopedAllocationCounter counter;

        while (! stop.load())
        {
            f.engine.noteStarted();

            for (int block = 0; block < 8; ++block)
            {
                data->clear();
                f.engine.process (data, 100);
                ++blocks;
            }

            f.engine.noteReleased();
        }

        // Stored before the thread ends; the main thread reads it after the join.
        audioAllocations = counter.getAllocations();
    });

    const auto newNode = [] (int i)
    {
        auto node = parse (R"(<envelope scope="voice" attack="0.01"><binding level="group" type="amp" parameter="PAN"/></envelope>)");
        node.setProperty (VLIds::sustain, (i % 10) / 10.0, nullptr);
        return node;
    };

    for (int i = 0; i < 300; ++i)
    {
        f.section.addChild (newNode (i), i % 3, nullptr);
        f.section.getChild (0).setProperty (VLIds::modAmount, (i % 7) / 7.0, nullptr);
        f.section.getChild (1).appendChild (parse (R"(<binding level="group" type="effect" parameter="FX_MIX"/>)"), nullptr);

        // Keeps the section at six nodes at most, and makes removals part of the edits.
        if (f.section.getNumChildren() > 6)
            f.section.removeChild (f.section.getNumChildren() - 1, nullptr);

        // Moves the first node in and out of the voice scope, so the engine's set shrinks and
        // grows, while the rebuild below switches between two sample rates.
        f.section.getChild (0).setProperty (VLIds::scope, i % 2 == 0 ? "voice" : "global", nullptr);
        f.engine.rebuild (f.section, i % 2 == 0 ? 44100.0 : 48000.0, VLModulationEngine::voiceScope);
        std::this_thread::yield();
    }

    // The edits may finish before the audio thread has done much, so stopping waits for at least
    // 100 blocks.
    while (blocks.load() < 100)
        std::this_thread::yield();

    stop = true;
    audio.join();

    EXPECT_EQ (audioAllocations.load(), 0u);
}
