// Voice throughput of the whole engine: rendered voice-seconds per CPU-second of the
// audio thread for 16, 64 and 256 wave players, from memory and streamed, at block
// sizes from 32 to 1024. Between its blocks each of them runs a reference loop that does
// the least work a sample voice needs (stereo float source, linear interpolation, gain,
// accumulate into a stereo bus) for as many voices, and reports "ref%", the engine's
// throughput as a share of the reference's on the same machine at the same moment; the
// reference also has rows of its own. The "noNotes" rows time the same engine with
// nothing sounding: what every block costs before any player renders, which weighs most
// where few players share small blocks. Then the largest polyphony that keeps the audio
// thread under half of one core at 48 kHz with 256-sample blocks.
//
// On a shared virtual machine the whole machine's pace can move by half between two
// repetitions, and the voice-seconds with it; "ref%" moves far less, as both loops see the
// same pace, and since the reference's own throughput hardly depends on the block size,
// the ratio of two rows' "ref%" compares their block sizes.
//
// Every note plays two looped zones, one stereo and one mono, so players = 2 x notes,
// with up to 128 notes held at once. The main rows play an instrument as it is usually
// sampled, a zone pair every few keys rooted in its middle, so no note plays far from
// its sample's pitch; the "wholeKeyboard" rows stretch one zone pair over all 128 keys,
// so the notes at the top read up to 48 source frames per output sample. The
// "fileEachZone" rows give every zone a file of its own, as a multi-sampled instrument
// has, so that memory-mode notes, like streamed ones, read frames no other note shares.

#include "VLBenchSupport.h"
#include "VLSamplerBenchSupport.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int memoryMode = 1, streamingMode = 2;
constexpr double sampleSeconds = 4.0, loopSeconds = 3.0;

constexpr int wholeKeyboard = 128;
constexpr int keysPerSampledZone = 4;

// Layer pairs: in each pair a stereo and a mono zone, repeated every keysPerZone keys
// and rooted in the middle of their keys (with 128, once over the whole keyboard,
// rooted at 60). The zones of a layer share its files, or each has its own.
juce::File makeLayeredPreset (int layerPairs, int keysPerZone = wholeKeyboard, bool fileEachZone = false)
{
    juce::String zones;

    for (int pair = 0; pair < layerPairs; ++pair)
    {
        const auto frequency = 55.0 * (1 + pair % 4);
        const auto sampleFor = [&] (int low, const juce::String& kind, double zoneFrequency, int channels)
        {
            const auto name = kind + juce::String (pair) + (fileEachZone ? "key" + juce::String (low) : juce::String());
            return vlbench::getLoopedSample (name, sampleSeconds, loopSeconds, zoneFrequency, channels);
        };

        for (int low = 0; low < 128; low += keysPerZone)
        {
            const auto high = juce::jmin (127, low + keysPerZone - 1);
            const auto root = keysPerZone >= wholeKeyboard ? 60 : (low + high) / 2;
            const auto stereo = sampleFor (low, "tone", frequency, 2);
            const auto mono = sampleFor (low, "monotone", frequency * 1.5, 1);

            for (const auto& sample : { stereo, mono })
                zones << "<sample path='" << sample.getFileName() << "' loNote='" << low << "' hiNote='" << high
                      << "' rootNote='" << root << "'/>";
        }
    }

    return vlbench::writePreset ("layers" + juce::String (layerPairs) + "keys" + juce::String (keysPerZone)
                                     + (fileEachZone ? "fileEachZone" : ""),
                                 "<group volume='0.1' release='0.05'>" + zones + "</group>");
}

/** Notes spread around the middle of the keyboard, so their pitches go both ways. */
juce::MidiBuffer centredNotes (int count)
{
    return vlbench::noteOns (count, juce::jmax (0, 64 - count / 2));
}

void renderBlocks (VLAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int count)
{
    juce::MidiBuffer none;

    for (int i = 0; i < count; ++i)
        processor.processBlock (buffer, none);
}

/** One engine block, timed between two reads of the thread's CPU clock. */
double timeOneBlock (VLAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto start = vlbench::threadCpuSeconds();
    processor.processBlock (buffer, midi);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
    return vlbench::threadCpuSeconds() - start;
}

/** What a pair of clock reads adds to the time between them, taken off every timed block. */
double timeClockPair()
{
    const auto start = vlbench::threadCpuSeconds();
    return vlbench::threadCpuSeconds() - start;
}

double voiceSecondsOf (const benchmark::State& state, int players, int blockSize)
{
    return (double) state.iterations() * players * blockSize / vlbench::sampleRate;
}

void setVoiceCounters (benchmark::State& state, int players, int blockSize)
{
    state.counters["voiceSec/cpuSec"] = benchmark::Counter (voiceSecondsOf (state, players, blockSize), benchmark::Counter::kIsRate);
    vlbench::setRealtimeCounters (state, blockSize);
}

/** "xRealtime" and "load%" from the CPU time the engine's blocks took, as the loop measured it. */
void setEngineLoadCounters (benchmark::State& state, int blockSize, double engineSeconds)
{
    const auto audioSeconds = (double) state.iterations() * blockSize / vlbench::sampleRate;
    state.counters["xRealtime"] = audioSeconds / engineSeconds;
    state.counters["load%"] = 100.0 * engineSeconds / audioSeconds;
}

/** The same figures from the CPU time the engine's blocks took, as the loop measured it. */
void setVoiceCounters (benchmark::State& state, int players, int blockSize, double engineSeconds)
{
    if (engineSeconds <= 0.0)
        return;

    state.counters["voiceSec/cpuSec"] = voiceSecondsOf (state, players, blockSize) / engineSeconds;
    setEngineLoadCounters (state, blockSize, engineSeconds);
}

/** The least work a sample voice must do: a stereo float source read with linear
    interpolation at the voice's own pitch, scaled by its gain and added into a
    stereo bus. The voices share two looped sources, as the engine's notes share
    their zones' files, or each zone's voices have two of their own. */
struct ReferenceVoices
{
    ReferenceVoices (int numVoices, int blockSize, int keysPerZone, bool sourceEachZone = false)
        : bus (2, blockSize)
    {
        const auto frames = (int) (sampleSeconds * vlbench::sampleRate);
        loopStart = (double) frames - loopSeconds * vlbench::sampleRate;
        loopEnd = (double) frames - 1;
        const auto numZones = sourceEachZone ? (127 + keysPerZone) / keysPerZone : 1;
        sources.resize ((size_t) (2 * numZones));

        for (size_t s = 0; s < sources.size(); ++s)
        {
            auto& source = sources[s];
            source.setSize (2, frames + 1);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i <= frames; ++i)
                    source.setSample (channel, i, (float) (0.3 * std::sin (0.01 * (1 + (int) (s % 2) + channel) * i)));
        }

        const auto notes = numVoices / 2;

        for (int v = 0; v < numVoices; ++v)
        {
            const auto note = juce::jmax (0, 64 - notes / 2) + v / 2;
            const auto low = note - note % keysPerZone;
            const auto root = keysPerZone >= wholeKeyboard ? 60 : (low + juce::jmin (127, low + keysPerZone - 1)) / 2;
            const auto zone = sourceEachZone ? low / keysPerZone : 0;
            voices.push_back ({ &sources[(size_t) (2 * zone + v % 2)], 1000.0 + 37.0 * v, std::exp2 ((note - root) / 12.0), 0.05f, 0.04f });
        }
    }

    void render (int numSamples) noexcept
    {
        bus.clear();
        auto* outLeft = bus.getWritePointer (0);
        auto* outRight = bus.getWritePointer (1);
        const auto loopLength = loopEnd - loopStart;

        for (auto& voice : voices)
        {
            const auto* left = voice.source->getReadPointer (0);
            const auto* right = voice.source->getReadPointer (1);
            auto position = voice.position;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto index = (int) position;
                const auto fraction = (float) (position - index);
                outLeft[i] += (left[index] + fraction * (left[index + 1] - left[index])) * voice.gainLeft;
                outRight[i] += (right[index] + fraction * (right[index + 1] - right[index])) * voice.gainRight;

                position += voice.increment;

                if (position >= loopEnd)
                    position -= loopLength;
            }

            voice.position = position;
        }
    }

    struct Voice
    {
        const juce::AudioBuffer<float>* source;
        double position, increment;
        float gainLeft, gainRight;
    };

    std::vector<juce::AudioBuffer<float>> sources;
    juce::AudioBuffer<float> bus;
    std::vector<Voice> voices;
    double loopStart = 0.0, loopEnd = 0.0;
};

void voiceThroughput (benchmark::State& state, int mode, int keysPerZone, bool fileEachZone = false)
{
    const auto players = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto notes = players / 2;

    vlbench::EngineSettings settings;
    settings.engineMode = mode;
    settings.blockSize = blockSize;
    settings.maxVoices = players;

    auto renderer = vlbench::loadEngineOrSkip (state, makeLayeredPreset (1, keysPerZone, fileEachZone), settings);

    if (renderer == nullptr)
        return;

    auto& processor = renderer->getProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto noteOns = centredNotes (notes);
    processor.processBlock (buffer, noteOns);

    // Half a second in, every player streams past its start.
    renderBlocks (processor, buffer, (int) (0.5 * vlbench::sampleRate) / blockSize);

    const auto sounding = processor.scopeBuffer.busyWavePlayers.load();

    if (sounding != players)
    {
        state.SkipWithError (("the notes started " + juce::String (sounding) + " players, not " + juce::String (players)).toRawUTF8());
        return;
    }

    // The reference renders between the engine's blocks, outside the timing, so both
    // figures see the same machine at the same moment; its share is the ratio of the two.
    ReferenceVoices reference (players, blockSize, keysPerZone, fileEachZone);
    juce::MidiBuffer none;
    double engineSeconds = 0.0, referenceSeconds = 0.0, clockSeconds = 0.0;

    // Both loops are timed here, between reads of the thread's CPU clock, not by the
    // benchmark's own timer: pausing it around the reference reads that clock twice more
    // in every iteration. On a virtual machine each read is a system call of about half a
    // microsecond, where a 64-sample block of 16 players takes about five. What a pair of
    // reads adds to the time between them is measured in every iteration too and taken off
    // both loops' times.
    for (auto _ : state)
    {
        const auto blockSeconds = timeOneBlock (processor, buffer, none);

        state.PauseTiming();
        clockSeconds += timeClockPair();
        // Played live, the disk fills have a whole block period to finish; back to back,
        // at several times real-time pace, they would fall behind and the audio thread
        // would read the files itself, which playing never asks of it. Fills left to wait
        // are woken by the engine's own blocks, as live, and that wake is timed.
        processor.sampler.waitForPendingRefills (false);
        const auto referenceStart = vlbench::threadCpuSeconds();
        reference.render (blockSize);
        benchmark::DoNotOptimize (reference.bus.getReadPointer (0));
        referenceSeconds += vlbench::threadCpuSeconds() - referenceStart;
        engineSeconds += blockSeconds;
        state.ResumeTiming();
    }

    engineSeconds -= clockSeconds;
    referenceSeconds -= clockSeconds;
    setVoiceCounters (state, players, blockSize, engineSeconds);

    if (engineSeconds > 0.0)
        state.counters["ref%"] = 100.0 * referenceSeconds / engineSeconds;
}

// The engine's blocks with no note sounding, timed as the voice rows time theirs.
void engineWithoutNotes (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);

    vlbench::EngineSettings settings;
    settings.engineMode = memoryMode;
    settings.blockSize = blockSize;

    auto renderer = vlbench::loadEngineOrSkip (state, makeLayeredPreset (1, keysPerSampledZone), settings);

    if (renderer == nullptr)
        return;

    auto& processor = renderer->getProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    renderBlocks (processor, buffer, (int) (0.5 * vlbench::sampleRate) / blockSize);
    juce::MidiBuffer none;
    double engineSeconds = 0.0, clockSeconds = 0.0;

    for (auto _ : state)
    {
        engineSeconds += timeOneBlock (processor, buffer, none);

        state.PauseTiming();
        clockSeconds += timeClockPair();
        state.ResumeTiming();
    }

    engineSeconds -= clockSeconds;

    // Positive only once some block was timed, so the division below has iterations.
    if (engineSeconds > 0.0)
    {
        state.counters["us/block"] = 1.0e6 * engineSeconds / (double) state.iterations();
        setEngineLoadCounters (state, blockSize, engineSeconds);
    }
}

void referenceThroughput (benchmark::State& state)
{
    const auto players = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    ReferenceVoices reference (players, blockSize, keysPerSampledZone);

    for (auto _ : state)
    {
        reference.render (blockSize);
        benchmark::DoNotOptimize (reference.bus.getReadPointer (0));
    }

    setVoiceCounters (state, players, blockSize);
}

// Adds notes (of eight layer pairs, so 16 players each) until rendering 256-sample
// blocks at 48 kHz takes the audio thread more than half of one core.
void largestPolyphonyUnderHalfACore (benchmark::State& state, int mode)
{
    constexpr int layerPairs = 8, playersPerNote = 2 * layerPairs, notesPerStep = 4, maxNotes = 128;
    constexpr int blockSize = 256, measuredBlocks = 200;

    vlbench::EngineSettings settings;
    settings.engineMode = mode;
    settings.blockSize = blockSize;
    settings.maxVoices = playersPerNote * maxNotes;
    // Thousands of players stream at once: smaller read buffers keep the memory in bounds.
    settings.readBufferSize = 8192;

    auto renderer = vlbench::loadEngineOrSkip (state, makeLayeredPreset (layerPairs), settings);

    if (renderer == nullptr)
        return;

    auto& processor = renderer->getProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto blockSeconds = blockSize / vlbench::sampleRate;
    int largest = 0;
    double loadAtLargest = 0.0, loadBeyond = 0.0;

    for (auto _ : state)
    {
        for (int notes = notesPerStep; notes <= maxNotes; notes += notesPerStep)
        {
            juce::MidiBuffer step;

            for (int k = notes - notesPerStep; k < notes; ++k)
                step.addEvent (juce::MidiMessage::noteOn (2 + k % 15, k, (juce::uint8) 100), 0);

            processor.processBlock (buffer, step);
            renderBlocks (processor, buffer, 40);

            const auto sounding = processor.scopeBuffer.busyWavePlayers.load();
            const auto measureLoad = [&]
            {
                auto renderSeconds = 0.0;
                juce::MidiBuffer none;

                // Fills finish between the blocks, as they would at real-time pace.
                for (int block = 0; block < measuredBlocks; ++block)
                {
                    processor.sampler.waitForPendingRefills (false);
                    renderSeconds += timeOneBlock (processor, buffer, none);
                }

                return renderSeconds / (measuredBlocks * blockSeconds);
            };

            // Whatever else the machine does only ever adds to the thread's time (on a
            // virtual machine a step can take half as long again as its neighbours), and one
            // disturbed step would end the search early: a step over the line is measured up
            // to twice more, and the lowest figure counts.
            auto load = measureLoad();

            for (int retry = 0; retry < 2 && load > 0.5; ++retry)
                load = juce::jmin (load, measureLoad());

            if (sounding != notes * playersPerNote)
            {
                state.SkipWithError (("the notes started " + juce::String (sounding) + " players, not "
                                      + juce::String (notes * playersPerNote)).toRawUTF8());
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
    state.counters["load%+step"] = 100.0 * loadBeyond;

    if (loadBeyond == 0.0)
        state.SetLabel ("the ceiling of " + std::to_string (playersPerNote * maxNotes) + " players stayed under half a core");
}
} // namespace

BENCHMARK (referenceThroughput)->Name ("Voices/reference")->ArgNames ({ "players", "block" })
    ->ArgsProduct ({ { 16, 64, 256 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (engineWithoutNotes)->Name ("Voices/noNotes")->ArgNames ({ "block" })->Args ({ 64 })->Args ({ 256 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, memory, memoryMode, keysPerSampledZone)->Name ("Voices/memory")->ArgNames ({ "players", "block" })
    ->ArgsProduct ({ { 16, 64, 256 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, streaming, streamingMode, keysPerSampledZone)->Name ("Voices/streaming")
    ->ArgNames ({ "players", "block" })->ArgsProduct ({ { 16, 64, 256 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, memoryWholeKeyboard, memoryMode, wholeKeyboard)->Name ("Voices/memory/wholeKeyboard")
    ->ArgNames ({ "players", "block" })->ArgsProduct ({ { 64, 256 }, { 64, 256 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, streamingWholeKeyboard, streamingMode, wholeKeyboard)->Name ("Voices/streaming/wholeKeyboard")
    ->ArgNames ({ "players", "block" })->ArgsProduct ({ { 64, 256 }, { 64, 256 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, memoryFileEachZone, memoryMode, keysPerSampledZone, true)->Name ("Voices/memory/fileEachZone")
    ->ArgNames ({ "players", "block" })->ArgsProduct ({ { 16, 64, 256 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (voiceThroughput, streamingFileEachZone, streamingMode, keysPerSampledZone, true)->Name ("Voices/streaming/fileEachZone")
    ->ArgNames ({ "players", "block" })->ArgsProduct ({ { 16, 64, 256 }, { 32, 64, 256, 1024 } })->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (largestPolyphonyUnderHalfACore, memory, memoryMode)->Name ("Voices/largestUnderHalfCore/memory")
    ->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (largestPolyphonyUnderHalfACore, streaming, streamingMode)->Name ("Voices/largestUnderHalfCore/streaming")
    ->Iterations (1)->Unit (benchmark::kMillisecond);
