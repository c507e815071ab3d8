// Real-time gate over streamed notes far above their sample's pitch: a zone rooted at
// the bottom of the keyboard plays notes that read up to a thousand source frames per
// output sample, more than a block's stream scratch holds, while the message thread
// edits the zone. The warm-up plays only notes near the root, so the first block at
// such a pitch falls under the watch: the audio thread must neither allocate nor take
// a lock that a worker thread takes.

#include "VLAudioThreadRun.h"
#include "VLLoadedPreset.h"

#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int warmUpBlocks = 40;
constexpr int phraseBlocks = 120;

// Low notes on a zone rooted among them; high notes on a zone rooted at note 0 (note 100
// is 322 times the file's pitch, notes from 120 on reach the largest increment).
juce::String makePresetXml()
{
    return "<Vellichordium><groups><group volume='0.3' release='0.02'>"
           "<sample path='stream.wav' loNote='0' hiNote='59' rootNote='48' loopEnabled='1' loopStart='2000' loopEnd='40000'/>"
           "<sample path='stream.wav' loNote='60' hiNote='127' rootNote='0' loopEnabled='1' loopStart='2000' loopEnd='40000'/>"
           "</group></groups></Vellichordium>";
}

// The warm-up strikes and releases a low note; the phrase after it strikes high notes
// one after the other, bends them, and releases each before the next.
std::vector<juce::MidiBuffer> makeScript()
{
    std::vector<juce::MidiBuffer> script ((size_t) (warmUpBlocks + phraseBlocks));
    script[0].addEvent (juce::MidiMessage::noteOn (2, 48, (juce::uint8) 100), 10);
    script[warmUpBlocks - 10].addEvent (juce::MidiMessage::noteOff (2, 48, (juce::uint8) 64), 0);

    const int highNotes[] = { 72, 100, 120, 127 };
    const auto blocksPerNote = phraseBlocks / (int) std::size (highNotes);

    for (int i = 0; i < (int) std::size (highNotes); ++i)
    {
        const auto first = warmUpBlocks + i * blocksPerNote;
        const auto channel = 3 + i;
        script[(size_t) first].addEvent (juce::MidiMessage::noteOn (channel, highNotes[i], (juce::uint8) 100), 30);
        script[(size_t) (first + blocksPerNote / 2)].addEvent (juce::MidiMessage::pitchWheel (channel, 12000), 0);
        script[(size_t) (first + blocksPerNote - 2)].addEvent (juce::MidiMessage::noteOff (channel, highNotes[i], (juce::uint8) 64), 0);
    }

    return script;
}

struct HighPitchScene
{
    HighPitchScene()
    {
        preset.writeSample ("stream.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000 });

        auto& processor = *preset.processor;
        // Small preloads and read buffers, so the notes stream from the start.
        processor.sampler.setPreloadBufferSize (4096);
        processor.sampler.setReadBufferSize (4096);
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        loaded = preset.load (makePresetXml());
        output.setSize (2, blockSize);
    }

    void renderBlock (int block)
    {
        const auto& midi = block < (int) script.size() ? script[(size_t) block] : silence;
        preset.processor->processBlock (output, hostMidi.from (midi));

        if (block >= warmUpBlocks)
            loudestWatchedBlock = juce::jmax (loudestWatchedBlock, output.getMagnitude (0, blockSize));
    }

    void edit (int index)
    {
        preset.sampleNode (0, 1).setProperty (VLIds::volume, 0.5 + 0.1 * (index % 5), nullptr);
    }

    vltest::LoadedPreset preset;
    bool loaded = false;
    std::vector<juce::MidiBuffer> script = makeScript();
    juce::MidiBuffer silence;
    vltest::HostMidi hostMidi;
    juce::AudioBuffer<float> output;
    float loudestWatchedBlock = 0.0f;
};
} // namespace

TEST (VLRealtimeGate, StreamedNotesFarAboveTheirSamplesPitchRenderWithoutAllocating)
{
    HighPitchScene scene;
    ASSERT_TRUE (scene.loaded);

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    run.warmUpBlocks = warmUpBlocks;
    run.watchedBlocks = phraseBlocks + 20;
    run.minimumEdits = 10;
    // JUCE's MPE instrument keeps its notes in an array that grows at note-ons.
    run.toleratedAllocatingFunctions = { "juce::MPEInstrument::" };

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);

    if (scene.preset.processor->sampler.getNumVoices() > 0)
    {
        EXPECT_GT (scene.loudestWatchedBlock, 0.0f) << "the high notes made no sound";
    }
}
