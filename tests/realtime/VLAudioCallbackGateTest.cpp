// Real-time gate over the whole audio callback: a preset with a swallowing note
// mapping and a note sequence plays a scripted performance through processBlock with
// MIDI output on (note-ons and -offs, wheels, controller 1, sysex), while the audio
// side starts and stops sequences at their notes' samples and the host's transport
// runs and stops; the message thread meanwhile plays the on-screen keyboard, moves the
// on-screen wheels, reads the oscilloscope, starts sequences from controls, resets the
// sequence manager and switches MIDI output. After the warm-up the audio thread must
// neither allocate nor take a lock that a worker thread takes.

#include "VLAudioThreadRun.h"
#include "VLLoadedPreset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int scriptLength = 120;

const char* const presetXml =
    "<Vellichordium>"
    "<groups><group volume='2.5' release='0.02'>"
    "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60' loopEnabled='1' loopStart='100' loopEnd='20000'/>"
    "</group></groups>"
    "<midi><note note='100-110' swallowNotes='1'/></midi>"
    "<noteSequences><sequence name='arp' rate='8' length='8'>"
    "<note note='60' position='0' length='2'/><note note='64' position='2'/><note note='67' position='4' length='3'/>"
    "</sequence></noteSequences>"
    "</Vellichordium>";

struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// Played notes on channel 2, so the sequences' notes (channel 1) can be told apart.
std::vector<juce::MidiBuffer> makeScript()
{
    std::vector<juce::MidiBuffer> script ((size_t) scriptLength);
    juce::Random random (102);
    // Longer than a juce::MidiMessage holds without allocating.
    const juce::uint8 sysex[] = { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xf7 };
    int held = -1;

    for (int block = 0; block < scriptLength; ++block)
    {
        auto& midi = script[(size_t) block];

        if (held >= 0 && random.nextInt (3) == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOff (2, held), random.nextInt (blockSize));
            held = -1;
        }
        else if (held < 0)
        {
            held = 40 + random.nextInt (71); // some fall into the swallowed range
            midi.addEvent (juce::MidiMessage::noteOn (2, held, (juce::uint8) (30 + random.nextInt (98))), random.nextInt (blockSize));
        }

        midi.addEvent (juce::MidiMessage::pitchWheel (2, random.nextInt (16384)), random.nextInt (blockSize));
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, random.nextInt (128)), random.nextInt (blockSize));

        if (block % 10 == 0)
            midi.addEvent (sysex, (int) sizeof (sysex), random.nextInt (blockSize));
    }

    return script;
}

struct CallbackScene
{
    CallbackScene()
    {
        preset.writeSample ("tone.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 24000 });

        auto& processor = *preset.processor;
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        loaded = preset.load (presetXml);

        sequence = std::make_shared<VLSequenceSource> (processor.instrument.noteSequencesTree.getChild (0));
        for (int note = 0; note < 128; ++note)
            noteNames.add ("MIDI_NOTE_" + juce::String (note) + "_SEQUENCE_0");

        processor.midiOutputEnabled = true;
        playHead.info.setBpm (100.0);
        processor.setPlayHead (&playHead);
        blockMidi.ensureSize (16384);
        output.setSize (2, blockSize);
        scopeCopy.resize (VLScopeBuffer::ringSize);
    }

    ~CallbackScene()
    {
        preset.processor->setPlayHead (nullptr);
    }

    void renderBlock (int block)
    {
        auto& processor = *preset.processor;
        const auto step = block % scriptLength;

        // The host's transport runs for a while, then stops (which stops every sequence).
        playHead.info.setIsPlaying (step < scriptLength / 2);

        blockMidi.clear();
        blockMidi.addEvents (script[(size_t) step], 0, -1, 0);

        // What a note binding does: start a key's sequence at the note's sample, stop it later.
        const auto key = 36 + (block / 12) % 24;
        if (block % 12 == 0)
            processor.sequenceManager.addSequence (sequence, true, noteNames[key], 1.0f, 0, 0.9f, 1, block % blockSize, true);
        else if (block % 12 == 8)
            processor.sequenceManager.addSequence (nullptr, false, noteNames[key], 1.0f, 0, 1.0f, 1, (block * 7) % blockSize, true);

        processor.processBlock (output, blockMidi);

        loudest = juce::jmax (loudest, output.getMagnitude (0, blockSize));

        for (const auto metadata : blockMidi)
            if (metadata.numBytes == 3 && metadata.data[0] == 0x90)
                ++sequenceNotesOut;
    }

    void edit (int index)
    {
        auto& processor = *preset.processor;

        switch (index % 6)
        {
            case 0: processor.keyboardState.noteOn (3, 48 + index % 12, 0.7f); break;
            case 1: processor.keyboardState.allNotesOff (3); break;
            case 2: processor.pitchBendModWheelState.queuePitchBend ((float) (index % 21) / 10.0f - 1.0f, juce::Time::getMillisecondCounter()); break;
            case 3: processor.pitchBendModWheelState.queueModWheel ((float) (index % 11) / 10.0f, juce::Time::getMillisecondCounter()); break;
            case 4: processor.scopeBuffer.copyRecentSamples (scopeCopy.data(), nullptr, VLScopeBuffer::ringSize); break;
            default:
                // A control starts a sequence; now and then a load ends and resets the manager.
                if (index % 30 == 5)
                    processor.sequenceManager.reset();
                else
                    processor.sequenceManager.addSequence (sequence, index % 12 != 11, "control", 2.0f, 5, 1.0f, 3, 0, index % 4 == 1);

                processor.midiOutputEnabled = index % 18 != 17;
                break;
        }
    }

    vltest::LoadedPreset preset;
    bool loaded = false;
    std::shared_ptr<VLSequenceSource> sequence;
    juce::StringArray noteNames;
    HostPlayHead playHead;
    std::vector<juce::MidiBuffer> script = makeScript();
    juce::MidiBuffer blockMidi;
    juce::AudioBuffer<float> output;
    std::vector<float> scopeCopy;
    float loudest = 0.0f;
    int sequenceNotesOut = 0;
};
} // namespace

TEST (VLRealtimeGate, TheWholeAudioCallbackRendersWithoutAllocatingOrWaitingOnWorkers)
{
    CallbackScene scene;
    ASSERT_TRUE (scene.loaded);

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    run.warmUpBlocks = 2 * scriptLength;
    run.watchedBlocks = 2 * scriptLength;
    run.minimumEdits = 40;
    // JUCE's MPE instrument keeps its notes in an array that grows at note-ons (and
    // shrinks again); the watch keeps 2048 allocation traces, so the run stays short.
    run.toleratedAllocatingFunctions = { "juce::MPEInstrument::" };

    const auto findings = run.run();
    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);

    // It played: loud enough to clip before the limiter, never past it; sequences reached the host.
    const auto& scope = scene.preset.processor->scopeBuffer;
    EXPECT_GT (scene.loudest, 0.1f);
    EXPECT_LE (scene.loudest, 1.0f);
    EXPECT_GT (scope.clipCountLeft.load(), 0);
    EXPECT_GT (scene.sequenceNotesOut, 0);
}
