// Costs that grow with the preset: a note-on against presets of 100, 1 000 and 10 000
// zones; the load time and resident memory of a 1 000-zone preset streamed and from
// memory; and the time each audio block takes while 100 voices stream from cold files
// and a second preset loads.

#include "VLBenchSupport.h"
#include "VLSamplerBenchSupport.h"
#include "engine/players/VLWavePlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr int memoryMode = 1, streamingMode = 2;
constexpr int numKeys = 100, firstKey = 14;

// zones = 100 keys x velocity layers x round-robin positions, all on a few short samples.
juce::File makeZonePreset (int zones)
{
    const auto perKey = zones / numKeys;
    const auto velocityLayers = perKey >= 100 ? 4 : (perKey >= 10 ? 2 : 1);
    const auto positions = perKey / velocityLayers;
    // A stream, not String +=, which copies the whole text at every append.
    juce::MemoryOutputStream xml;
    xml << "<group release='0.01'>";

    for (int key = 0; key < numKeys; ++key)
        for (int layer = 0; layer < velocityLayers; ++layer)
            for (int position = 1; position <= positions; ++position)
            {
                const auto sample = vlbench::getLoopedSample ("short" + juce::String ((key + position) % 8), 0.25, 0.0);
                xml << "<sample path='" << sample.getFileName() << "' loNote='" << (firstKey + key) << "' hiNote='"
                    << (firstKey + key) << "' rootNote='" << (firstKey + key) << "' loVel='" << (layer * 128 / velocityLayers)
                    << "' hiVel='" << ((layer + 1) * 128 / velocityLayers - 1) << "'";

                if (positions > 1)
                    xml << " seqMode='round_robin' seqLength='" << positions << "' seqPosition='" << position << "'";

                xml << "/>";
            }

    xml << "</group>";
    return vlbench::writePreset ("zones" + juce::String (zones), xml.toString());
}

// Each iteration is a 64-sample block with the previous note's note-off and a new note-on;
// "noteOnUs" is what that costs over a block without them, "loadSec" how long the preset
// took to load, "replaceSec" how long loading it again over itself took. Without the
// index, each note-on walks every zone instead.
void noteOnCost (benchmark::State& state, bool throughIndex)
{
    const auto zones = (int) state.range (0);
    constexpr int blockSize = 64;

    vlbench::EngineSettings settings;
    settings.engineMode = memoryMode;
    settings.blockSize = blockSize;

    const auto preset = makeZonePreset (zones);
    const auto loadStart = juce::Time::getMillisecondCounterHiRes();
    auto renderer = vlbench::loadEngineOrSkip (state, preset, settings);
    state.counters["loadSec"] = (juce::Time::getMillisecondCounterHiRes() - loadStart) / 1000.0;

    if (renderer == nullptr)
        return;

    auto& processor = renderer->getProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;

    // Stale until the message loop runs again, which it does not while this measures.
    if (! throughIndex)
        processor.sampler.samplerSoundMappingChanged (nullptr);

    // One MIDI buffer per key, made up front: note-off of the key before (on the channel that
    // note started on), note-on of this one.
    std::vector<juce::MidiBuffer> changes ((size_t) numKeys);

    for (int i = 0; i < numKeys; ++i)
    {
        const auto key = firstKey + (i * 37) % numKeys, previous = firstKey + ((i + numKeys - 1) * 37) % numKeys;
        changes[(size_t) i].addEvent (juce::MidiMessage::noteOff (2 + ((i + numKeys - 1) % numKeys) % 15, previous), 0);
        changes[(size_t) i].addEvent (juce::MidiMessage::noteOn (2 + i % 15, key, (juce::uint8) (1 + (i * 53) % 127)), 0);
    }

    constexpr int baselineBlocks = 2000;
    auto start = vlbench::threadCpuSeconds();

    for (int i = 0; i < baselineBlocks; ++i)
        processor.processBlock (buffer, none);

    const auto baseline = (vlbench::threadCpuSeconds() - start) / baselineBlocks;
    int next = 0;
    start = vlbench::threadCpuSeconds();

    // The callback hands the host its MIDI back in the same buffer: each block gets a copy.
    juce::MidiBuffer block;
    block.ensureSize (1024);

    for (auto _ : state)
    {
        block.clear();
        block.addEvents (changes[(size_t) next], 0, -1, 0);
        processor.processBlock (buffer, block);
        next = (next + 1) % numKeys;
    }

    const auto perBlock = (vlbench::threadCpuSeconds() - start) / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["noteOnUs"] = 1.0e6 * (perBlock - baseline);
    state.counters["zones"] = processor.sampler.getNumSamplerSounds();

    // The players still sounding after the last block: the new note and the tails of the
    // notes before it, which every measured block renders too.
    int sounding = 0;

    for (int i = 0; i < processor.sampler.getNumWavePlayers(); ++i)
        sounding += processor.sampler.getWavePlayer (i)->isFree (false) ? 0 : 1;

    state.counters["soundingPlayers"] = sounding;

    // 1 when note-ons chose their zones through the zone index, 0 when they walked every zone.
    state.counters["indexed"] = processor.sampler.getZoneIndex() != nullptr ? 1 : 0;

    // The same preset loaded again over itself: a load that also lets go of a preset as large.
    const auto replaceStart = juce::Time::getMillisecondCounterHiRes();

    if (const auto error = renderer->loadPreset (preset); error.isNotEmpty())
        state.SkipWithError (error.toRawUTF8());

    state.counters["replaceSec"] = (juce::Time::getMillisecondCounterHiRes() - replaceStart) / 1000.0;
}

// 1 000 zones, each with a sample file of its own (one second, stereo, 48 kHz).
juce::File makeThousandZonePreset()
{
    static juce::File preset;

    if (preset == juce::File())
    {
        juce::MemoryOutputStream xml;
        xml << "<group release='0.05'>";

        for (int zone = 0; zone < 1000; ++zone)
        {
            const auto sample = vlbench::getLoopedSample ("zone" + juce::String (zone), 1.0, 0.5, 40.0 + zone % 200);
            xml << "<sample path='" << sample.getFileName() << "' loNote='" << (zone % 128) << "' hiNote='" << (zone % 128)
                << "' loVel='" << (zone / 128) * 16 << "' hiVel='" << (zone / 128) * 16 + 15 << "'/>";
        }

        xml << "</group>";
        preset = vlbench::writePreset ("thousand", xml.toString());
    }

    return preset;
}

void evictThousandZoneSamples()
{
    for (int zone = 0; zone < 1000; ++zone)
        vlbench::evictFromPageCache (vlbench::getFixtureFolder().getChildFile ("zone" + juce::String (zone) + ".wav"));
}

// Loads from cold files each time; "residentMB" is what the loaded preset keeps in memory.
void presetLoad (benchmark::State& state, int mode)
{
    const auto preset = makeThousandZonePreset();
    vlbench::EngineSettings settings;
    settings.engineMode = mode;
    double residentMB = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        evictThousandZoneSamples();
        const auto before = vlbench::residentBytes();
        state.ResumeTiming();

        juce::String error;
        auto renderer = vlbench::loadEngine (preset, settings, error);

        state.PauseTiming();

        if (renderer == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        residentMB = juce::jmax (residentMB, (double) (vlbench::residentBytes() - before) / (1024.0 * 1024.0));
        renderer.reset();
        state.ResumeTiming();
    }

    state.counters["residentMB"] = residentMB;
}

// 100 players (10 layers x 10 notes) stream long samples whose files were dropped from
// the page cache; a real-time paced audio thread times every block while the message
// thread loads the 1 000-zone preset into a second processor.
void blockTimesWhileLoading (benchmark::State& state)
{
    constexpr int layers = 10, notes = 10, blockSize = 256;
    const auto blockSeconds = blockSize / vlbench::sampleRate;

    juce::String zones;

    for (int layer = 0; layer < layers; ++layer)
    {
        const auto sample = vlbench::getLoopedSample ("long" + juce::String (layer), 30.0, 20.0, 55.0 * (1 + layer % 4));
        zones << "<sample path='" << sample.getFileName() << "' loNote='0' hiNote='127' rootNote='60'/>";
    }

    vlbench::EngineSettings settings;
    settings.engineMode = streamingMode;
    settings.blockSize = blockSize;

    auto playing = vlbench::loadEngineOrSkip (state, vlbench::writePreset ("long", "<group volume='0.1'>" + zones + "</group>"), settings);

    if (playing == nullptr)
        return;

    const auto second = makeThousandZonePreset();

    for (int layer = 0; layer < layers; ++layer)
        vlbench::evictFromPageCache (vlbench::getFixtureFolder().getChildFile ("long" + juce::String (layer) + ".wav"));

    evictThousandZoneSamples();

    std::vector<double> blockTimes;
    double loadSeconds = 0.0;
    int sounding = 0;

    for (auto _ : state)
    {
        std::atomic<bool> loaded { false };
        blockTimes.assign (60 * (size_t) (1.0 / blockSeconds), 0.0);
        size_t numBlocks = 0;

        std::thread audio ([&]
        {
            auto& processor = playing->getProcessor();
            juce::AudioBuffer<float> buffer (2, blockSize);
            auto startNotes = vlbench::noteOns (notes);
            juce::MidiBuffer none;
            const auto begin = std::chrono::steady_clock::now();
            std::chrono::steady_clock::time_point loadedAt {};

            for (size_t block = 0; block < blockTimes.size(); ++block)
            {
                std::this_thread::sleep_until (begin + std::chrono::duration<double> (block * blockSeconds));

                const auto before = std::chrono::steady_clock::now();
                processor.processBlock (buffer, block == 0 ? startNotes : none);
                blockTimes[block] = std::chrono::duration<double> (std::chrono::steady_clock::now() - before).count();
                numBlocks = block + 1;

                if (block == 100)
                    sounding = processor.scopeBuffer.busyWavePlayers.load();

                // Once the second preset is in, one more second, and at least three in all.
                if (loaded && loadedAt == std::chrono::steady_clock::time_point {})
                    loadedAt = before;

                if (loadedAt != std::chrono::steady_clock::time_point {} && before - loadedAt > std::chrono::seconds (1)
                    && before - begin > std::chrono::seconds (3))
                    break;
            }
        });

        const auto loadStart = juce::Time::getMillisecondCounterHiRes();
        juce::String loadError;
        auto loading = vlbench::loadEngine (second, vlbench::EngineSettings { memoryMode }, loadError);
        loadSeconds = (juce::Time::getMillisecondCounterHiRes() - loadStart) / 1000.0;
        loaded = true;
        audio.join();
        blockTimes.resize (numBlocks);

        if (loading == nullptr)
        {
            state.SkipWithError (loadError.toRawUTF8());
            return;
        }
    }

    if (sounding != layers * notes)
    {
        state.SkipWithError (("the notes started " + juce::String (sounding) + " players, not "
                              + juce::String (layers * notes)).toRawUTF8());
        return;
    }

    std::sort (blockTimes.begin(), blockTimes.end());
    const auto at = [&] (double fraction) { return blockTimes[(size_t) (fraction * (double) (blockTimes.size() - 1))]; };

    state.counters["blocks"] = (double) blockTimes.size();
    state.counters["medianUs"] = 1.0e6 * at (0.5);
    state.counters["p99Us"] = 1.0e6 * at (0.99);
    state.counters["maxUs"] = 1.0e6 * blockTimes.back();
    state.counters["blockUs"] = 1.0e6 * blockSeconds;
    state.counters["overruns"] = (double) std::count_if (blockTimes.begin(), blockTimes.end(), [&] (double t) { return t > blockSeconds; });
    state.counters["loadSec"] = loadSeconds;
}
} // namespace

BENCHMARK_CAPTURE (noteOnCost, indexed, true)->Name ("Presets/noteOn")->ArgName ("zones")->Arg (100)->Arg (1000)->Arg (10000)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (noteOnCost, walked, false)->Name ("Presets/noteOnWalkingEveryZone")->ArgName ("zones")->Arg (100)->Arg (1000)
    ->Arg (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (presetLoad, streaming, streamingMode)->Name ("Presets/load1000zones/streaming")
    ->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetLoad, memory, memoryMode)->Name ("Presets/load1000zones/memory")
    ->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (blockTimesWhileLoading)->Name ("Voices/blockTimes/100streamingWhileLoading")
    ->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
