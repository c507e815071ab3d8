// A multi-sampled instrument as it is usually recorded: 300 mono zones, each with a file
// of its own, two zones (a close and a room take) on each of 75 keys in two velocity
// layers. 64 notes are held and struck again every two seconds, for ten seconds of audio
// at 48 kHz in blocks of 256, from memory and streamed, with 256 and 1 024 players
// configured. The two engines play the same music in alternate two-second phrases on the
// same thread, so that both see the machine at the same pace, and "stream/memory" is the
// ratio of their CPU times: the whole process's, so that the streaming engine's fills on
// the worker threads count too. The first ten seconds ("cold") include what a player
// pays the first time it streams (the pages of its read buffers); the ten after them
// are the steady state. "idleKBPerPlayer" is the resident memory each configured player
// adds while nothing plays: the streaming engine loaded with the players asked for,
// against one loaded with 16, after a first load has made the files and caches.

#include "VLBenchSupport.h"
#include "VLSamplerBenchSupport.h"

#include <array>
#include <cmath>
#include <ctime>

namespace
{
constexpr int memoryMode = 1, streamingMode = 2;
constexpr int numKeys = 75, firstKey = 30, heldNotes = 64, blockSize = 256;
constexpr double phraseSeconds = 2.0, musicSeconds = 10.0;

juce::File makeMultiSampledPreset()
{
    static juce::File preset;

    if (preset == juce::File())
    {
        juce::MemoryOutputStream xml;
        xml << "<group volume='0.05' release='0.05'>";

        for (int key = firstKey; key < firstKey + numKeys; ++key)
            for (int layer = 0; layer < 2; ++layer)
                for (const auto* take : { "close", "room" })
                {
                    const auto name = juce::String ("multi") + take + juce::String (key) + "v" + juce::String (layer);
                    const auto frequency = 440.0 * std::pow (2.0, (key - 69) / 12.0);
                    const auto sample = vlbench::getLoopedSample (name, 1.5, 1.0, frequency, 1);
                    xml << "<sample path='" << sample.getFileName() << "' loNote='" << key << "' hiNote='" << key
                        << "' rootNote='" << key << "' loVel='" << layer * 64 << "' hiVel='" << layer * 64 + 63 << "'/>";
                }

        xml << "</group>";
        preset = vlbench::writePreset ("multiSampled300", xml.toString());
    }

    return preset;
}

/** The phrase's first block strikes the held notes again: note-offs, then note-ons. */
juce::MidiBuffer strike (int phrase)
{
    juce::MidiBuffer midi;

    for (int i = 0; i < heldNotes; ++i)
    {
        const auto channel = 2 + i % 15;
        const auto key = firstKey + (i * 7) % numKeys;

        if (phrase > 0)
            midi.addEvent (juce::MidiMessage::noteOff (channel, key), 0);

        // Soft and hard notes, clear of the layers' common edge.
        const auto velocity = (i + phrase) % 2 == 0 ? 30 + (i * 13) % 25 : 75 + (i * 13) % 45;
        midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) velocity), 1);
    }

    return midi;
}

double processCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

double playPhrase (VLAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int phrase, int& sounding)
{
    auto midi = strike (phrase);
    juce::MidiBuffer none;
    const auto blocks = (int) (phraseSeconds * vlbench::sampleRate) / blockSize;
    const auto start = processCpuSeconds();

    for (int block = 0; block < blocks; ++block)
    {
        processor.processBlock (buffer, block == 0 ? midi : none);

        if (block == blocks / 2)
            sounding = juce::jmin (sounding, processor.scopeBuffer.busyWavePlayers.load());
    }

    benchmark::DoNotOptimize (buffer.getReadPointer (0));
    return processCpuSeconds() - start;
}

vlbench::EngineSettings settingsFor (int mode, int players)
{
    vlbench::EngineSettings settings;
    settings.engineMode = mode;
    settings.maxVoices = players;
    settings.blockSize = blockSize;
    return settings;
}

/** Resident bytes the loaded engine added. */
juce::int64 residentAfterLoading (benchmark::State& state, int players, std::unique_ptr<VLOfflineRenderer>& renderer)
{
    const auto before = vlbench::residentBytes();
    renderer = vlbench::loadEngineOrSkip (state, makeMultiSampledPreset(), settingsFor (streamingMode, players));
    return vlbench::residentBytes() - before;
}

void multiSampledInstrument (benchmark::State& state)
{
    const auto players = (int) state.range (0);
    constexpr int fewPlayers = 16;

    std::unique_ptr<VLOfflineRenderer> few, streamed;
    residentAfterLoading (state, fewPlayers, few);
    few.reset();
    const auto fewBytes = residentAfterLoading (state, fewPlayers, few);
    few.reset();
    const auto manyBytes = residentAfterLoading (state, players, streamed);

    auto memory = vlbench::loadEngineOrSkip (state, makeMultiSampledPreset(), settingsFor (memoryMode, players));

    if (streamed == nullptr || memory == nullptr)
        return;

    std::array<VLAudioProcessor*, 2> engines { &memory->getProcessor(), &streamed->getProcessor() };
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto phrases = (int) (musicSeconds / phraseSeconds);
    auto sounding = players;
    auto phrasesPlayed = 0;

    const auto playMusic = [&]
    {
        std::array<double, 2> seconds {};

        for (int phrase = 0; phrase < phrases; ++phrase, ++phrasesPlayed)
            for (size_t engine = 0; engine < engines.size(); ++engine)
                seconds[engine] += playPhrase (*engines[engine], buffer, phrasesPlayed, sounding);

        return seconds;
    };

    const auto cold = playMusic();
    std::array<double, 2> seconds {};

    for (auto _ : state)
    {
        const auto steady = playMusic();
        seconds[0] += steady[0];
        seconds[1] += steady[1];
    }

    // Each note plays its two takes of its velocity layer.
    if (sounding != 2 * heldNotes)
    {
        state.SkipWithError (("the notes sounded " + juce::String (sounding) + " players, not "
                              + juce::String (2 * heldNotes)).toRawUTF8());
        return;
    }

    const auto audioSeconds = (double) state.iterations() * phrases * phraseSeconds;
    state.counters["memoryLoad%"] = 100.0 * seconds[0] / audioSeconds;
    state.counters["streamLoad%"] = 100.0 * seconds[1] / audioSeconds;
    state.counters["stream/memory"] = seconds[1] / seconds[0];
    state.counters["coldStream/memory"] = cold[1] / cold[0];
    state.counters["idleKBPerPlayer"] = (double) (manyBytes - fewBytes) / (players - fewPlayers) / 1024.0;
}
} // namespace

BENCHMARK (multiSampledInstrument)->Name ("Voices/multiSampled300Zones")->ArgName ("players")->Arg (256)->Arg (1024)
    ->Iterations (1)->Unit (benchmark::kMillisecond);
