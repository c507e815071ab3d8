// Voice throughput of the whole engine: rendered voice-seconds per CPU-second of the
// audio thread for 1 to 100 wave players on a looped stereo 48 kHz sample, from memory
// and streamed, at block sizes from 32 to 1024; and the largest polyphony that keeps
// the audio thread under half of one core at 48 kHz with 256-sample blocks.

#include "VLBenchSupport.h"
#include "VLSamplerBenchSupport.h"

namespace
{
constexpr int memoryMode = 1, streamingMode = 2;

// Every zone covers the whole keyboard, so each note starts one player per layer.
juce::File makeLayeredPreset (int layers)
{
    juce::String zones;

    for (int layer = 0; layer < layers; ++layer)
    {
        const auto sample = vlbench::getLoopedSample ("tone" + juce::String (layer), 4.0, 3.0, 55.0 * (1 + layer % 4));
        zones << "<sample path='" << sample.getFileName() << "' loNote='0' hiNote='127' rootNote='60'/>";
    }

    return vlbench::writePreset ("layers" + juce::String (layers), "<group volume='0.1' release='0.05'>" + zones + "</group>");
}

struct Polyphony
{
    int layers, notes;
};

// Players = layers x notes, with at most 15 notes (one per MPE member channel).
Polyphony splitPolyphony (int players)
{
    switch (players)
    {
        case 1:   return { 1, 1 };
        case 16:  return { 4, 4 };
        case 64:  return { 8, 8 };
        case 100: return { 10, 10 };
        default:  return { players, 1 };
    }
}

void renderBlocks (VLAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int count)
{
    juce::MidiBuffer none;

    for (int i = 0; i < count; ++i)
        processor.processBlock (buffer, none);
}

void voiceThroughput (benchmark::State& state, int mode)
{
    const auto players = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto split = splitPolyphony (players);

    vlbench::EngineSettings settings;
    settings.engineMode = mode;
    settings.blockSize = blockSize;

    juce::String error;
    auto renderer = vlbench::loadEngine (makeLayeredPreset (split.layers), settings, error);

    if (renderer == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    auto& processor = renderer->getProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto notes = vlbench::noteOns (split.notes);
    processor.processBlock (buffer, notes);

    // Half a second in, every player streams past its start.
    renderBlocks (processor, buffer, (int) (0.5 * vlbench::sampleRate) / blockSize);

    const auto sounding = processor.scopeBuffer.busyWavePlayers.load();

    if (sounding != players)
    {
        state.SkipWithError (("the notes started " + juce::String (sounding) + " players, not " + juce::String (players)).toRawUTF8());
        return;
    }

    juce::MidiBuffer none;

    for (auto _ : state)
    {
        processor.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto voiceSeconds = (double) state.iterations() * players * blockSize / vlbench::sampleRate;
    state.counters["voiceSec/cpuSec"] = benchmark::Counter (voiceSeconds, benchmark::Counter::kIsRate);
    vlbench::setRealtimeCounters (state, blockSize);
}

// Adds notes one at a time (32 players each) until rendering 256-sample blocks at 48 kHz
// takes the audio thread more than half of one core.
void largestPolyphonyUnderHalfACore (benchmark::State& state, int mode)
{
    constexpr int layers = 32, blockSize = 256, measuredBlocks = 400;

    vlbench::EngineSettings settings;
    settings.engineMode = mode;
    settings.blockSize = blockSize;
    settings.maxVoices = layers * 15;

    juce::String error;
    auto renderer = vlbench::loadEngine (makeLayeredPreset (layers), settings, error);

    if (renderer == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    auto& processor = renderer->getProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto blockSeconds = blockSize / vlbench::sampleRate;
    int largest = 0;
    double loadAtLargest = 0.0, loadBeyond = 0.0;

    for (auto _ : state)
    {
        for (int notes = 1; notes <= 15; ++notes)
        {
            juce::MidiBuffer note;
            note.addEvent (juce::MidiMessage::noteOn (1 + notes, 40 + notes, (juce::uint8) 100), 0);
            processor.processBlock (buffer, note);
            renderBlocks (processor, buffer, 40);

            const auto sounding = processor.scopeBuffer.busyWavePlayers.load();
            const auto start = vlbench::threadCpuSeconds();
            renderBlocks (processor, buffer, measuredBlocks);
            const auto load = (vlbench::threadCpuSeconds() - start) / (measuredBlocks * blockSeconds);

            if (sounding != notes * layers)
            {
                state.SkipWithError (("the notes started " + juce::String (sounding) + " players, not "
                                      + juce::String (notes * layers)).toRawUTF8());
                return;
            }

            if (load > 0.5)
            {
                loadBeyond = load;
                break;
            }

            largest = sounding;
            loadAtLargest = load;
        }
    }

    state.counters["players"] = largest;
    state.counters["load%"] = 100.0 * loadAtLargest;
    state.counters["load%+32"] = 100.0 * loadBeyond;

    if (loadBeyond == 0.0)
        state.SetLabel ("the ceiling of " + std::to_string (layers * 15) + " players stayed under half a core");
}
} // namespace

BENCHMARK_CAPTURE (voiceThroughput, memory, memoryMode)->Name ("Voices/memory")->ArgNames ({ "players", "block" })
    ->ArgsProduct ({ { 1, 16, 64, 100 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, streaming, streamingMode)->Name ("Voices/streaming")->ArgNames ({ "players", "block" })
    ->ArgsProduct ({ { 1, 16, 64, 100 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (largestPolyphonyUnderHalfACore, memory, memoryMode)->Name ("Voices/largestUnderHalfCore/memory")
    ->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (largestPolyphonyUnderHalfACore, streaming, streamingMode)->Name ("Voices/largestUnderHalfCore/streaming")
    ->Iterations (1)->Unit (benchmark::kMillisecond);
