// Real-time gate over the whole engine: a preset of streamed and memory zones,
// modulators and bus effects plays a scripted performance through the processor's
// audio callback (note-ons and -offs, MPE pitch bend, pressure and timbre, controller
// floods, and an engine-mode change while nothing sounds), with oscillator sounds of
// every kind on the same keys, while the message thread
// edits the preset tree as the preset editor does, a group with a zone and an effect
// among the edits coming and going. After the warm-up the audio thread
// must neither allocate nor take a lock that a worker thread takes.

#include "VLAudioThreadRun.h"
#include "VLLoadedPreset.h"

#include "foundation/ids/VLIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int scriptLength = 240;          // blocks of one pass of the performance
constexpr int releaseBlocks = 200;         // about a second of silence for the tails

juce::String makePresetXml()
{
    juce::String groups;

    // Streamed zones, looped, over the whole keyboard; a group of memory zones on top.
    groups << "<group volume='0.5'>";

    for (int z = 0; z < 8; ++z)
        groups << "<sample path='stream" << z << ".wav' loNote='" << (24 + z * 10) << "' hiNote='" << (33 + z * 10)
               << "' rootNote='" << (28 + z * 10) << "' loopEnabled='1' loopStart='2000' loopEnd='40000' loopCrossfade='500'"
               << " attack='0.005' release='0.1'/>";

    groups << "</group><group volume='0.3' pan='-20'>";

    for (int z = 0; z < 4; ++z)
        groups << "<sample path='memory" << z << ".wav' playbackMode='memory' loNote='" << (36 + z * 12) << "' hiNote='"
               << (47 + z * 12) << "' rootNote='" << (42 + z * 12) << "' loopEnabled='1' loopStart='1000' loopEnd='30000'"
               << " release='0.05'/>";

    groups << "</group>";

    // Oscillators of every kind over the keyboard, with a group effect and glide; the
    // pool is smaller than the notes, so players are taken over.
    groups << "<group volume='0.2' glideMode='always' glideTime='0.03' release='0.05' tags='synth'>"
              "<effects><effect type='lowpass' frequency='3000'/></effects>"
              "<oscillator waveform='saw' loNote='24' hiNote='60'/>"
              "<oscillator waveform='square' loNote='40' hiNote='70' pitchKeyTrack='0.5'/>"
              "<oscillator waveform='triangle' loNote='61' hiNote='127'/>"
              "<oscillator waveform='noise' loNote='90' hiNote='127' volume='0.1'/>"
              "<oscillator waveform='pluck' loNote='30' hiNote='80'/>"
              "<oscillator waveform='wavetable' wavetableFile='table.wav' wavetableFrameSize='256' loNote='50' hiNote='90'/>"
              "<oscillator waveform='fm6op' fmAlgorithm='5' loNote='35' hiNote='85'/>"
              "<oscillator waveform='harmonic' numPartials='12' loNote='45' hiNote='100'/>"
              "<oscillator waveform='harmonic_snapshot' snapshotFile='missing.sshot' loNote='60' hiNote='75'/>"
              "</group>";

    // Velocity layers that alternate in sequences, and release zones: note-ons and
    // note-offs choose among them through the zone index's velocity bands.
    groups << "<group volume='0.2' playbackMode='memory' loNote='30' hiNote='99' rootNote='60' release='0.05'>"
              "<sample path='memory0.wav' loVel='0' hiVel='63' seqMode='round_robin' seqLength='2' seqPosition='1'/>"
              "<sample path='memory1.wav' loVel='0' hiVel='63' seqMode='round_robin' seqLength='2' seqPosition='2'/>"
              "<sample path='memory2.wav' loVel='64' hiVel='127' seqMode='random' seqLength='2' seqPosition='1'/>"
              "<sample path='memory3.wav' loVel='64' hiVel='127' seqMode='random' seqLength='2' seqPosition='2'/>"
              "<sample path='memory0.wav' trigger='release' loVel='20' hiVel='100' volume='0.5'/>"
              "</group>";

    return "<Vellichordium>"
           "<groups>" + groups + "</groups>"
           "<effects><effect type='lowpass' frequency='6000' resonance='0.3'/><effect type='peak' frequency='900' gain='2'/>"
           "<effect type='gain' level='0.9'/></effects>"
           "<modulators>"
           "<lfo shape='sine' frequency='2'><binding level='instrument' type='effect' parameter='FX_FILTER_FREQUENCY'"
           " effectIndex='0' modBehavior='add' translation='linear' translationOutputMin='-2000' translationOutputMax='2000'/></lfo>"
           "<envelope scope='voice' attack='0.01' decay='0.3' sustain='0.7' release='0.2'>"
           "<binding level='group' type='amp' parameter='AMP_VOLUME' modBehavior='multiply'/></envelope>"
           "<lfo scope='voice' shape='triangle' frequency='6'><binding level='group' type='amp' parameter='PAN'"
           " modBehavior='modulate'/></lfo>"
           "</modulators>"
           "<tags><tag name='synth' polyphony='12'/></tags>"
           "</Vellichordium>";
}

// One pass of the performance, a MIDI buffer per block, built before the audio thread
// starts so the script itself allocates nothing there. MPE notes go to member channels
// 2..16 with their own bend, pressure and timbre (three of them long, the others short); the master channel carries floods of
// controllers, the sustain pedal and the mod wheel.
std::vector<juce::MidiBuffer> makeScript()
{
    std::vector<juce::MidiBuffer> script ((size_t) scriptLength);
    juce::Random random (2024);
    std::array<int, 17> noteOnChannel {};
    noteOnChannel.fill (-1);

    for (int block = 0; block < scriptLength; ++block)
    {
        auto& midi = script[(size_t) block];

        for (int channel = 2; channel <= 16; ++channel)
        {
            auto& note = noteOnChannel[(size_t) channel];
            const auto offset = random.nextInt (blockSize);
            // Three channels hold one long note each, which streams far past its preload.
            const auto holdsLongNote = channel <= 4;

            if (holdsLongNote && note < 0 && block == channel)
            {
                note = 40 + channel * 7;
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), offset);
            }
            else if (holdsLongNote && block < scriptLength - 20)
            {
                if (note >= 0)
                    midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + (block % 16) * 100), offset);
            }
            else if (note < 0 && random.nextInt (6) == 0 && block < scriptLength - 20)
            {
                note = 30 + random.nextInt (70);
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (20 + random.nextInt (107))), offset);
            }
            else if (note >= 0 && (random.nextInt (10) == 0 || block >= scriptLength - 20))
            {
                midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64), offset);
                note = -1;
            }
            else if (note >= 0)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + random.nextInt (4000) - 2000), offset);
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), offset);
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, random.nextInt (128)), offset);
            }
        }

        // A flood: every block a dozen controller changes, now and then a sweep of all 120
        // controllers (the channel mode messages above them are not part of it).
        const auto flood = block % 40 == 0 ? 120 : 12;

        for (int i = 0; i < flood; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, flood == 120 ? i : random.nextInt (120), random.nextInt (128)),
                           random.nextInt (blockSize));

        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 60 < 30 ? 127 : 0), 0);
    }

    return script;
}

struct SamplerScene
{
    SamplerScene()
    {
        for (int z = 0; z < 8; ++z)
            preset.writeSample ("stream" + juce::String (z) + ".wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000 });

        for (int z = 0; z < 4; ++z)
            preset.writeSample ("memory" + juce::String (z) + ".wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 32000 });

        preset.writeSample ("table.wav", { SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 256 * 8 });

        auto& processor = *preset.processor;
        // Small preloads, so that notes soon stream past them.
        processor.sampler.setPreloadBufferSize (4096);
        processor.sampler.setReadBufferSize (4096);
        processor.sampler.setMaxOscillatorVoices (8);
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        loaded = preset.load (makePresetXml());
        output.setSize (2, blockSize);
    }

    // Plays the script, then lets the notes end and waits, rendering silence, for the
    // message thread to switch the engine mode; then plays again.
    void renderBlock (int)
    {
        auto& midi = phase == playing ? script[(size_t) (position % scriptLength)] : silence;
        preset.processor->processBlock (output, hostMidi.from (midi));
        loudestBlock = juce::jmax (loudestBlock, output.getMagnitude (0, blockSize));
        mostOscillatorPlayers = juce::jmax (mostOscillatorPlayers, preset.processor->scopeBuffer.busyOscillatorPlayers.load());
        ++position;

        if (phase == playing && position % scriptLength == 0)
        {
            phase = releasing;
            position = 0;
        }
        else if (phase == releasing && position == releaseBlocks)
        {
            phase = idle;
            idleForModeChange = true;
        }
        else if (phase == idle && ! idleForModeChange)
        {
            phase = playing;
            position = 0;
        }
    }

    // Edits of a user or the preset editor while the instrument plays.
    void edit (int index)
    {
        auto& instrument = preset.processor->instrument;
        auto streamed = preset.sampleNode (0, index % 8);
        auto memoryGroup = preset.groupNode (1);

        if (idleForModeChange)
        {
            auto& sampler = preset.processor->sampler;
            sampler.setEngineMode (sampler.getEngineMode() == VLMPESampler::streamingMode ? VLMPESampler::memoryMode
                                                                                          : VLMPESampler::streamingMode);
            ++modeChanges;
            idleForModeChange = false;
            return;
        }

        auto oscillators = preset.groupNode (2);

        switch (index % 10)
        {
            case 0: streamed.setProperty (VLIds::volume, 0.3 + 0.1 * (index % 5), nullptr); break;
            case 1: streamed.setProperty (VLIds::pan, (index % 9) * 10 - 40, nullptr); break;
            case 2:
                // Every other time a layer moves, which makes the zone index stale until rebuilt.
                if (index % 20 == 2)
                    memoryGroup.setProperty (VLIds::tuning, (index % 3) - 1, nullptr);
                else
                    preset.sampleNode (3, (index / 20) % 4).setProperty (VLIds::loVel, (index / 20) % 2 == 0 ? 10 : 0, nullptr);
                break;
            case 3: instrument.effectsTree.getChild (0).setProperty (VLIds::frequency, 1000 + (index * 131) % 8000, nullptr); break;
            case 4: instrument.modulatorsTree.getChild (1).setProperty (VLIds::attack, (index % 5) / 100.0, nullptr); break;
            case 5: oscillators.getChild (1 + (index / 9) % 9).setProperty (VLIds::pan, (index % 7) * 20 - 60, nullptr); break;
            case 6: oscillators.getChild (7).setProperty (VLIds::fmAlgorithm, 1 + index % 32, nullptr); break;
            case 7:
                // An oscillator comes and goes: the voices get a new list of sounds.
                if (auto added = oscillators.getChildWithProperty (VLIds::pitchKeyTrack, 0.25); added.isValid())
                    oscillators.removeChild (added, nullptr);
                else
                    oscillators.appendChild (juce::ValueTree (VLIds::oscillator, { { VLIds::waveform, "sine" },
                                                                                   { VLIds::pitchKeyTrack, 0.25 } }), nullptr);
                break;
            case 8:
                // A group with a streamed zone and an effect comes and goes, after the others so
                // that their nodes keep their places: every player gets its chain or lets it
                // go, and notes may start its zone.
                if (auto added = instrument.groupsTree.getChildWithProperty (VLIds::name, "comesAndGoes"); added.isValid())
                    instrument.groupsTree.removeChild (added, nullptr);
                else
                    instrument.groupsTree.appendChild (juce::ValueTree::fromXml ("<group name='comesAndGoes' volume='0.2'>"
                                                                                 "<sample path='stream1.wav' loNote='40' hiNote='80'/>"
                                                                                 "<effects><effect type='lowpass'/></effects></group>"),
                                                       nullptr);
                break;
            default: streamed.setProperty (VLIds::release, 0.05 + (index % 4) / 20.0, nullptr); break;
        }
    }

    enum Phase { playing, releasing, idle };

    vltest::LoadedPreset preset;
    bool loaded = false;
    std::vector<juce::MidiBuffer> script = makeScript();
    juce::MidiBuffer silence;
    vltest::HostMidi hostMidi;
    juce::AudioBuffer<float> output;
    Phase phase = playing;
    int position = 0;
    std::atomic<bool> idleForModeChange { false };
    int modeChanges = 0;
    float loudestBlock = 0.0f;
    int mostOscillatorPlayers = 0;
};
} // namespace

TEST (VLRealtimeGate, ScriptedPerformanceRendersWithoutAllocatingOrWaitingOnWorkers)
{
    SamplerScene scene;
    ASSERT_TRUE (scene.loaded);

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    // The warm-up plays the whole script once, so every player and chain has been used.
    run.warmUpBlocks = scriptLength;
    run.watchedBlocks = 3 * (scriptLength + releaseBlocks);
    run.minimumEdits = 100;
    // JUCE's MPE instrument keeps its notes in an array that grows at note-ons and shrinks
    // after note-offs; it cannot be given storage up front.
    run.toleratedAllocatingFunctions = { "juce::MPEInstrument::" };

    const auto findings = run.run();

    // Sanitizer builds run the same performance for their own checks, but cannot tell
    // JUCE's allocations from ours.
    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);
    EXPECT_GE (scene.modeChanges, 1);

    // An engine without voices yet plays no notes; once it has them, the performance must sound.
    if (scene.preset.processor->sampler.getNumVoices() > 0)
    {
        EXPECT_GT (scene.loudestBlock, 0.0f) << "the performance made no sound";
        EXPECT_EQ (scene.mostOscillatorPlayers, 8) << "the oscillator pool was never used up";
    }
}
