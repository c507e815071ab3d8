// Real-time gate over the tuning lookups: voices start notes and follow pitch bend,
// asking the tuning manager for every note, while the message thread reads scales and
// mappings, moves A4, resets, and switches the MTS-ESP client on and off with a tuning
// master running. After the warm-up the audio thread must neither allocate nor take a
// lock that a worker thread takes.

#include "VLAudioThreadRun.h"
#include "VLLoadedPreset.h"

#include "support/VLExactTunings.h"
#include "support/VLFakeMts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// The process loads its MTS-ESP library once, on first use: point it at the fake
// before any test runs.
[[maybe_unused]] const bool fakeMtsChosen = setenv ("VL_MTS_ESP_LIBRARY", VL_FAKE_MTS_LIBRARY, 1) == 0;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int scriptLength = 160;

std::vector<juce::MidiBuffer> makeScript()
{
    std::vector<juce::MidiBuffer> script ((size_t) scriptLength);
    juce::Random random (77);

    for (int block = 0; block < scriptLength; ++block)
    {
        auto& midi = script[(size_t) block];
        const auto note = 36 + (block * 7) % 60;

        if (block % 4 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), random.nextInt (blockSize));

        if (block % 4 == 3)
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((block - 3) * 7) % 60), random.nextInt (blockSize));

        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + random.nextInt (3000) - 1500), random.nextInt (blockSize));
    }

    return script;
}

struct TuningScene
{
    TuningScene()
    {
        preset.writeSample ("tone.wav", { SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000 });
        scaleUrl = writeFile ("ji.scl", vltest::exact::justIntonationScale);
        mappingUrl = writeFile ("white.kbm", vltest::getExactTunings()[3].mappingText);

        auto& processor = *preset.processor;
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        loaded = preset.load ("<Vellichordium><groups release='0.05'>"
                              "<group><sample path='tone.wav' playbackMode='memory' rootNote='60' loopEnabled='1'/></group>"
                              "<group volume='0.3'><oscillator waveform='sine'/><oscillator waveform='saw' tuning='0.5'/></group>"
                              "</groups></Vellichordium>");
        output.setSize (2, blockSize);

        const auto raised = vltest::FakeMtsMaster::equalTemperamentShiftedBy (0.25);
        master.setTuningTable (raised.data());
    }

    juce::URL writeFile (const juce::String& name, const char* text)
    {
        const auto file = preset.getFolder().getChildFile (name);
        file.replaceWithText (text);
        return juce::URL (file);
    }

    void renderBlock (int block)
    {
        preset.processor->processBlock (output, hostMidi.from (script[(size_t) (block % scriptLength)]));

        // Lookups of every note besides the voices' own.
        auto& tuning = preset.processor->tuningManager;
        float sum = 0.0f;

        for (int note = 0; note < 128; ++note)
            sum += tuning.getTunedNoteNumber (note);

        lookupSum = sum;
    }

    void edit (int index)
    {
        auto& tuning = preset.processor->tuningManager;

        switch (index % 7)
        {
            case 0: tuning.readSCLUrl (scaleUrl); break;
            case 1: tuning.readKBMFile (mappingUrl); break;
            case 2: tuning.setA69Frequency (415.0f + (float) (index % 50)); break;
            case 3: tuning.setMtsClientEnabled (false); break;
            case 4: master.setMasterRunning (index % 2 == 0); break;
            case 5: tuning.setMtsClientEnabled (true); break;
            default: tuning.resetToDefaultTuning(); break;
        }
    }

    vltest::FakeMtsMaster master;
    vltest::LoadedPreset preset;
    bool loaded = false;
    juce::URL scaleUrl, mappingUrl;
    std::vector<juce::MidiBuffer> script = makeScript();
    vltest::HostMidi hostMidi;
    juce::AudioBuffer<float> output;
    std::atomic<float> lookupSum { 0.0f };
};
} // namespace

TEST (VLRealtimeGate, TuningLookupsStayLockAndAllocationFreeWhileTheTuningChanges)
{
    TuningScene scene;
    ASSERT_TRUE (scene.loaded);
    ASSERT_EQ (VLMtsEspLibrary::getProcessLibrary().getLoadedPath(), juce::String (VL_FAKE_MTS_LIBRARY));

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block) { scene.renderBlock (block); };
    run.edit = [&] (int index) { scene.edit (index); };
    run.warmUpBlocks = scriptLength;
    run.watchedBlocks = 4 * scriptLength;
    run.minimumEdits = 200;
    run.toleratedAllocatingFunctions = { "juce::MPEInstrument::" };

    const auto findings = run.run();

    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);
}
