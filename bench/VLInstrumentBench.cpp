// Building the instrument model from a large preset: a preset of 1 000 groups (each with
// two zones, an oscillator and a group effect) loaded into the instrument with the real
// sampler, and one group inserted and removed again at run time among those 1 000.

#include "VLBenchSupport.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

namespace
{
constexpr int blockSize = 256;

juce::ValueTree makeGroupsPreset (int numGroups)
{
    juce::MemoryOutputStream xml;
    xml << "<Vellichordium><tags><tag name='odd'/></tags><groups>";

    for (int group = 0; group < numGroups; ++group)
    {
        const auto key = group % 128;
        xml << "<group name='g" << group << "'" << (group % 2 == 1 ? " tags='odd'" : "") << ">"
            << "<sample path='missing" << group << ".wav' loNote='" << key << "' hiNote='" << key << "' loVel='0' hiVel='63'/>"
            << "<sample path='missing" << group << "b.wav' loNote='" << key << "' hiNote='" << key << "' loVel='64' hiVel='127'/>"
            << "<oscillator loNote='" << key << "' hiNote='" << key << "'/>"
            << "<effects><effect type='lowpass' frequency='2000'/></effects>"
            << "</group>";
    }

    xml << "</groups></Vellichordium>";
    return juce::ValueTree::fromXml (xml.toString());
}

/** A processor ready to render, so retired groups are freed as they would be in play. */
struct BenchInstrument
{
    BenchInstrument()
    {
        processor.prepareToPlay (vlbench::sampleRate, blockSize);
    }

    void load (const juce::ValueTree& preset)
    {
        processor.instrument.loadFromValueTree (&processor.sampler, preset.createCopy());
    }

    void unload()
    {
        processor.sampler.clearAll();
        processor.instrument.clear();
        renderBlocks();
    }

    void renderBlocks()
    {
        for (int i = 0; i < 2; ++i)
            processor.sampler.renderNextBlockWithBuses (buffer, midi, blockSize);
    }

    VLAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

void buildGroups (benchmark::State& state)
{
    const auto numGroups = (int) state.range (0);
    const auto preset = makeGroupsPreset (numGroups);
    BenchInstrument bench;

    for (auto _ : state)
    {
        bench.load (preset);

        state.PauseTiming();
        bench.unload();
        state.ResumeTiming();
    }

    state.counters["groups"] = numGroups;
}

void insertAndRemoveGroup (benchmark::State& state)
{
    BenchInstrument bench;
    bench.load (makeGroupsPreset ((int) state.range (0)));
    auto& groupsSection = bench.processor.instrument.groupsTree;
    const auto added = juce::ValueTree::fromXml ("<group><sample path='added.wav' loNote='60' hiNote='60'/></group>");

    for (auto _ : state)
    {
        groupsSection.addChild (added, 1, nullptr);
        groupsSection.removeChild (added, nullptr);

        state.PauseTiming();
        bench.renderBlocks();
        state.ResumeTiming();
    }

    bench.unload();
}
} // namespace

BENCHMARK (buildGroups)->Name ("Instrument/buildGroups")->ArgName ("groups")->Arg (100)->Arg (1000)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (insertAndRemoveGroup)->Name ("Instrument/insertAndRemoveGroupAmong")->ArgName ("groups")->Arg (1000)
    ->Unit (benchmark::kMicrosecond);
