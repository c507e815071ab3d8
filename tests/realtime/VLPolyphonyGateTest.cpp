// Real-time gate at full polyphony: seventy-two notes of two zones each (one streamed,
// one from memory), struck together and struck again every bar, so that JUCE's fifteen
// voices are taken over again and again and every player of a 144-player pool sounds,
// while the message thread edits the zones. Past 128 players each voice also asks for
// the next one's frames before it renders, so that path is watched too. After the
// warm-up the audio thread must neither allocate nor take a lock that a worker thread
// takes.

#include "VLAudioThreadRun.h"
#include "VLLoadedPreset.h"

#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numNotes = 72, zonesPerNote = 2, firstNote = 30;
constexpr int barBlocks = 96;

juce::String makePresetXml()
{
    const juce::String keys = "loNote='" + juce::String (firstNote) + "' hiNote='" + juce::String (firstNote + numNotes - 1) + "'";

    return "<Vellichordium><groups>"
           "<group volume='0.1' attack='0.005' release='0.05'>"
           "<sample path='stream.wav' " + keys + " rootNote='60' loopEnabled='1' loopStart='2000' loopEnd='40000'"
           " loopCrossfade='500'/></group>"
           "<group volume='0.1' pan='-20' release='0.05'>"
           "<sample path='memory.wav' playbackMode='memory' " + keys + " rootNote='60' loopEnabled='1'"
           " loopStart='1000' loopEnd='30000'/></group>"
           "</groups></Vellichordium>";
}

// One bar: every note struck at the first block (spread over it, on the MPE member
// channels in turn), bent on a few channels, and released at the last block.
std::vector<juce::MidiBuffer> makeBar()
{
    std::vector<juce::MidiBuffer> bar ((size_t) barBlocks);
    juce::Random random (64);

    for (int i = 0; i < numNotes; ++i)
    {
        const auto channel = 2 + i % 15;
        bar.front().addEvent (juce::MidiMessage::noteOn (channel, firstNote + i, (juce::uint8) (40 + random.nextInt (88))),
                              random.nextInt (blockSize));
        bar.back().addEvent (juce::MidiMessage::noteOff (channel, firstNote + i, (juce::uint8) 64), random.nextInt (blockSize));
    }

    for (int block = 1; block < barBlocks - 1; block += 7)
        bar[(size_t) block].addEvent (juce::MidiMessage::pitchWheel (2 + block % 4, 8192 + random.nextInt (2000) - 1000), 0);

    return bar;
}

struct PolyphonyScene
{
    /** Small preloads, so that the notes soon stream past them. With small read buffers
        every fill is woken at once; with large ones most are left to wait for a later
        block's wake. */
    explicit PolyphonyScene (int readBufferSize = 4096)
    {
        preset.writeSample ("stream.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000 });
        preset.writeSample ("memory.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 32000 });

        auto& processor = *preset.processor;
        processor.sampler.setPreloadBufferSize (4096);
        processor.sampler.setReadBufferSize (readBufferSize);
        processor.sampler.setMaxVoices (numNotes * zonesPerNote);
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        loaded = preset.load (makePresetXml());
        output.setSize (2, blockSize);
    }

    void renderBlock (int block)
    {
        preset.processor->processBlock (output, hostMidi.from (bar[(size_t) (block % barBlocks)]));
        mostWavePlayers = juce::jmax (mostWavePlayers, preset.processor->scopeBuffer.busyWavePlayers.load());
    }

    void edit (int index)
    {
        auto streamed = preset.sampleNode (0, 0);

        switch (index % 3)
        {
            case 0: streamed.setProperty (VLIds::volume, 0.5 + 0.1 * (index % 5), nullptr); break;
            case 1: streamed.setProperty (VLIds::pan, (index % 9) * 10 - 40, nullptr); break;
            default: preset.groupNode (1).setProperty (VLIds::tuning, (index % 3) - 1, nullptr); break;
        }
    }

    vltest::LoadedPreset preset;
    bool loaded = false;
    std::vector<juce::MidiBuffer> bar = makeBar();
    vltest::HostMidi hostMidi;
    juce::AudioBuffer<float> output;
    int mostWavePlayers = 0;
};

void expectCleanPolyphonyRun (int readBufferSize)
{
    PolyphonyScene scene (readBufferSize);
    ASSERT_TRUE (scene.loaded);

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    run.warmUpBlocks = barBlocks;
    run.watchedBlocks = 4 * barBlocks;
    run.minimumEdits = 30;
    // JUCE's MPE instrument keeps its notes in an array that grows at note-ons.
    run.toleratedAllocatingFunctions = { "juce::MPEInstrument::" };

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);
    EXPECT_EQ (scene.mostWavePlayers, numNotes * zonesPerNote) << "not every note sounded";
}
} // namespace

TEST (VLRealtimeGate, SeventyTwoNotesOfTwoZonesRenderWithoutAllocatingOrWaitingOnWorkers)
{
    expectCleanPolyphonyRun (4096);
}

TEST (VLRealtimeGate, SeventyTwoNotesWhoseFillsWaitForALaterWakeRenderWithoutAllocatingOrWaiting)
{
    expectCleanPolyphonyRun (32768);
}
