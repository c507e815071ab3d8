// Cost of voice modulation per audio block: fifteen voices, each with its own
// modulation engine of four modulators carrying 32 bindings in all, copying the
// global values and then evaluating its own, as the voices do every block.

#include "VLBenchSupport.h"

#include "effects/modulators/VLModulationEngine.h"

#include <memory>
#include <vector>

namespace
{
// Builds modulator XML as text, parses it into ValueTrees and rebuilds one global engine and
// fifteen voice engines from them before timing starts. Each timed iteration clears and fills the
// global data, then has each voice copy it and run its own engine on top, so the global pass has
// to come first. Engines and their data are paired by index in two parallel vectors and reused
// across iterations, which keeps construction out of the measurement.
constexpr int numVoices = 15;
constexpr int bindingsPerModulator = 8;

// Level and behaviour rotate with first + b, so starts 0 to 3 give the same parameter four
// different behaviours: makeBindings (0) opens with a group-level add on FX_FILTER_FREQUENCY,
// makeBindings (1) with an instrument-level multiply.
juce::String makeBindings (int first)
{
    // The order matters: the index test in the loop writes entries 3 and 4 with type amp and the
    // others with type effect. There must be at least bindingsPerModulator entries.
    static const char* const parameters[] = { "FX_FILTER_FREQUENCY", "FX_FILTER_RESONANCE", "FX_MIX", "AMP_VOLUME",
                                              "PAN", "FX_FILTER_GAIN", "FX_OUTPUT_LEVEL", "LEVEL" };
    static const char* const behaviours[] = { "add", "multiply", "set", "modulate" };
    juce::String xml;

    for (int b = 0; b < bindingsPerModulator; ++b)
        xml << "<binding level=\"" << ((first + b) % 2 == 0 ? "group" : "instrument") << "\" type=\""
            << (b < 3 || b >= 5 ? "effect" : "amp") << "\" parameter=\"" << parameters[b]
            << "\" groupIndex=\"" << (b % 3) << "\" effectIndex=\"" << (b % 4)
            << "\" modBehavior=\"" << behaviours[(first + b) % 4] << "\"/>";

    return xml;
}

juce::ValueTree makeVoiceModulators()
{
    juce::String xml ("<modulators>");
    xml << "<lfo scope=\"voice\" shape=\"sine\" frequency=\"5\">" << makeBindings (0) << "</lfo>";
    xml << "<envelope scope=\"voice\" attack=\"0.5\" decay=\"0.5\" sustain=\"0.5\" release=\"1\">" << makeBindings (1) << "</envelope>";
    xml << "<random scope=\"voice\" mode=\"periodic\" frequency=\"7\">" << makeBindings (2) << "</random>";
    xml << "<lfo scope=\"voice\" shape=\"triangle\" frequency=\"0.3\" delayTime=\"0.1\">" << makeBindings (3) << "</lfo>";
    xml << "</modulators>";
    return juce::ValueTree::fromXml (xml);
}

juce::ValueTree makeGlobalModulators()
{
    juce::String xml ("<modulators><lfo shape=\"saw\" frequency=\"2\">");
    xml << makeBindings (4) << "</lfo></modulators>";
    return juce::ValueTree::fromXml (xml);
}

void voiceModulation (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto numSlices = VLModulationData::getNumSlicesForBlock (blockSize);

    const auto voiceSection = makeVoiceModulators();
    const auto globalSection = makeGlobalModulators();

    VLModulationEngine global (nullptr, nullptr);
    global.rebuild (globalSection, vlbench::sampleRate, VLModulationEngine::globalScope);
    auto globalData = std::make_shared<VLModulationData> (numSlices, global.getNumBindings());

    std::vector<std::unique_ptr<VLModulationEngine>> engines;
    std::vector<std::shared_ptr<VLModulationData>> voiceData;

    for (int v = 0; v < numVoices; ++v)
    {
        engines.push_back (std::make_unique<VLModulationEngine> (nullptr, nullptr));
        engines.back()->rebuild (voiceSection, vlbench::sampleRate, VLModulationEngine::voiceScope);
        engines.back()->noteStarted();
        // Sized for the copied global bindings as well as the voice's own: 8 + 32 = 40 when every
        // binding is built.
        voiceData.push_back (std::make_shared<VLModulationData> (numSlices, global.getNumBindings() + engines.back()->getNumBindings()));
    }

    // One engine stands for all fifteen, since they are rebuilt from the same section. With fewer
    // bindings the timings would describe a lighter load than the benchmark's name says.
    if (engines.front()->getNumBindings() != 4 * bindingsPerModulator)
    {
        state.SkipWithError ("the voice modulators did not build their 32 bindings");
        return;
    }

    for (auto _ : state)
    {
        globalData->clear();
        global.process (globalData, blockSize);

        for (int v = 0; v < numVoices; ++v)
        {
            voiceData[(size_t) v]->copyFrom (globalData);
            engines[(size_t) v]->process (voiceData[(size_t) v], blockSize);
        }

        benchmark::DoNotOptimize (voiceData.front()->getNumUsedSlices());
    }

    // 15 * 4 * 8 = 480 voice bindings per block; the global engine's are not counted.
    state.counters["bindings"] = numVoices * 4 * bindingsPerModulator;
    vlbench::setRealtimeCounters (state, blockSize);
}
} // namespace

BENCHMARK (voiceModulation)->Name ("Modulation/15voicesX32bindings")->ArgName ("block")->RangeMultiplier (4)->Range (64, 1024);
