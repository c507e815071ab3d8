// Real-time gate over MIDI learn: blocks full of controller messages play through the
// whole audio callback while the message thread keeps starting learns, which the next
// controller it is handed completes by writing bindings into the preset. After the
// warm-up the audio thread must neither allocate nor take a lock a worker takes, and
// the learns must have written their bindings.

#include "VLAudioThreadRun.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int blockSize = 256;

const char* const presetXml = R"(
<Vellichordium>
  <ui><tab><rectangle/><labeled-knob minValue="-1" maxValue="1"><binding level="instrument" type="amp" parameter="GLIDE_TIME"/></labeled-knob><menu/></tab></ui>
  <midi><cc number="1"><binding level="instrument" type="amp" parameter="AMP_VEL_TRACK"/></cc></midi>
</Vellichordium>)";

TEST (VLRealtimeGate, ControllersPlayWithoutAllocatingWhileTheMessageThreadLearnsThem)
{
    VLAudioProcessor processor;
    auto& instrument = processor.instrument;
    processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    processor.sampler.clearAll();
    instrument.clear();
    instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (presetXml));

    // Each block moves a few controllers, some over the whole range.
    std::vector<juce::MidiBuffer> script (32);
    juce::Random random (11);

    for (auto& midi : script)
        for (int i = 0; i < 8; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), 1 + random.nextInt (8), random.nextInt (128)),
                           random.nextInt (blockSize));

    vltest::HostMidi hostMidi;
    juce::AudioBuffer<float> output (2, blockSize);

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block)
    {
        processor.processBlock (output, hostMidi.from (script[(size_t) block % script.size()]));
    };
    run.edit = [&] (int index)
    {
        switch (index % 3)
        {
            case 0:     processor.beginMidiLearn (instrument.uiTree.getChild (0).getChild (1), VLAudioProcessor::learnPanelControl); break;
            case 1:     processor.beginMidiLearn (instrument.groupsTree, VLAudioProcessor::learnGlobalTuning); break;
            default:    processor.undoManager.clearUndoHistory(); break;
        }
    };
    run.warmUpBlocks = 64;
    run.watchedBlocks = 512;
    run.minimumEdits = 30;

    const auto findings = run.run();
    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits);

    // Learns were completed by the controllers the audio thread handed over.
    int learned = 0;

    for (const auto& cc : instrument.midiTree)
        learned += cc.getNumChildren();

    EXPECT_GT (learned, 1);
}
} // namespace
