// Oscillator notes through the whole engine: rendered voice-seconds per CPU-second of the
// audio thread for each oscillator kind, from one note to fifteen notes of four layers,
// with 256-sample blocks at 48 kHz.

#include "VLBenchSupport.h"
#include "VLSamplerBenchSupport.h"

namespace
{
// Writes a preset holding one group of oscillators, loads it into an engine, starts the notes in
// one untimed block and then times blocks that carry no MIDI while those notes are held. The
// benchmark's first argument indexes this array and its second is the number of notes; the range
// of the first follows the array's size.
const std::array<const char*, 9> kinds { "sine", "saw", "square", "triangle", "noise", "pluck", "fm6op", "harmonic",
                                         "wavetable" };

// Four layers are tuned 0, 7, 14 and 21. Kind and layer count both go into the preset's name,
// which gives each combination a name of its own.
juce::File makeOscillatorPreset (const juce::String& kind, int layers)
{
    juce::String oscillators;

    // A wavetable sound without its file plays the sine table, which is what it costs.
    for (int layer = 0; layer < layers; ++layer)
        oscillators << "<oscillator waveform='" << kind << "' tuning='" << (layer * 7) << "' numPartials='32'/>";

    return vlbench::writePreset ("oscillators-" + kind + juce::String (layers),
                                 "<group volume='0.05' release='0.05'>" + oscillators + "</group>");
}

void oscillatorThroughput (benchmark::State& state)
{
    const juce::String kind (kinds[(size_t) state.range (0)]);
    const auto notes = (int) state.range (1);
    // One note gives 1 player; fifteen notes give 15 * 4 = 60.
    const auto layers = notes >= 15 ? 4 : 1;
    const auto players = notes * layers;
    constexpr int blockSize = 256;

    vlbench::EngineSettings settings;
    settings.blockSize = blockSize;

    auto renderer = vlbench::loadEngineOrSkip (state, makeOscillatorPreset (kind, layers), settings);

    if (renderer == nullptr)
        return;

    auto& processor = renderer->getProcessor();
    // Set before the note-ons, so that the limit already matches the players they need.
    processor.sampler.setMaxOscillatorVoices (players);

    juce::AudioBuffer<float> buffer (2, blockSize);
    auto noteOns = vlbench::noteOns (notes);
    processor.processBlock (buffer, noteOns);

    // A different count would make the voice-seconds below wrong, since they are computed from
    // players.
    if (const auto sounding = processor.scopeBuffer.busyOscillatorPlayers.load(); sounding != players)
    {
        state.SkipWithError (("the notes started " + juce::String (sounding) + " players, not " + juce::String (players)).toRawUTF8());
        return;
    }

    juce::MidiBuffer none;
    state.SetLabel (kind.toStdString());

    for (auto _ : state)
    {
        processor.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // With 60 players at 48 kHz, each block adds 60 * 256 / 48000 = 0.32 voice-seconds; kIsRate
    // then divides the total by the measured CPU time.
    const auto voiceSeconds = (double) state.iterations() * players * blockSize / vlbench::sampleRate;
    state.counters["voiceSec/cpuSec"] = benchmark::Counter (voiceSeconds, benchmark::Counter::kIsRate);
    vlbench::setRealtimeCounters (state, blockSize);
}
} // namespace

BENCHMARK (oscillatorThroughput)->Name ("OscillatorVoices")->ArgNames ({ "kind", "notes" })
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, (int) kinds.size() - 1, 1), { 1, 15 } })->Unit (benchmark::kMicrosecond);
