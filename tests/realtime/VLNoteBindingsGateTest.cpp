// Real-time gate over note bindings: a preset whose note mappings reach every binding
// level (instrument, group, bus, tag, midi, note sequences, all notes off) plays notes
// through the whole audio callback, while the message thread applies the writes the
// notes queued, switches mappings on and off, edits bindings and rebuilds the midi
// section. After the warm-up the audio thread must neither allocate nor take a lock
// that a worker thread takes, and the notes' writes must reach the tree.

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
  <groups><group tags="pad"/><group/></groups>
  <effects><effect type="reverb" tags="pad"/></effects>
  <modulators><lfo/></modulators>
  <buses><bus><effects><effect type="delay"/></effects></bus></buses>
  <tags><tag name="pad"/></tags>
  <noteSequences>
    <sequence rate="16" length="8"><note note="40" position="0" length="2"/><note note="43" position="4"/></sequence>
  </noteSequences>
  <midi>
    <cc number="1"><binding level="instrument" type="amp" parameter="AMP_VEL_TRACK"/></cc>
    <note note="36-59" swallowNotes="1">
      <binding level="instrument" type="amp" parameter="AMP_VOLUME" translation="table" translationTable="0,0.2;0.5,0.8;1,1"/>
      <binding level="group" type="amp" groupTags="pad" parameter="LOOP_START"/>
      <binding level="group" type="amp" groupIndex="1" parameter="ENV_ATTACK" factor="2"/>
      <binding level="instrument" type="effect" effectTags="pad" parameter="FX_REVERB_WET_LEVEL"/>
      <binding level="instrument" type="modulator" modulatorIndex="0" parameter="FREQUENCY" translation="linear" translationOutputMin="1" translationOutputMax="8"/>
    </note>
    <note note="60-84">
      <binding level="instrument" type="note_sequence" seqIndex="0" seqTransposeWithRootNote="60"/>
      <binding level="bus" type="amp" busIndex="0" parameter="OUTPUT_1_VOLUME" translationReversed="true"/>
      <binding level="bus" type="effect" busIndex="0" effectIndex="0" parameter="FX_FEEDBACK"/>
      <binding level="tag" type="amp" identifier="pad" parameter="TAG_VOLUME"/>
      <binding level="midi" type="cc_binding" midiElementIndex="0" bindingIndex="0" parameter="ENABLED" translation="fixed_value" translationValue="1"/>
    </note>
    <note note="85-95" eventType="note_off">
      <binding level="instrument" type="note_sequence" seqIndex="0" seqTriggerBehavior="on" seqPlayerIdentifier="p"/>
      <binding level="instrument" type="amp" parameter="ALL_NOTES_OFF"/>
      <binding level="instrument" type="note_sequence" seqIndex="0" parameter="RATE" translation="fixed_value" translationValue="12"/>
    </note>
    <note note="96-120" eventType="note_on">
      <binding level="midi" type="note" midiElementIndex="4" parameter="ENABLED"/>
    </note>
    <note note="100-127"><binding level="instrument" type="amp" parameter="GLIDE_TIME"/></note>
  </midi>
</Vellichordium>)";

// Every block releases the note the block before started and starts a new one, so the
// script's notes are all released by its end and the engine's note list stays short.
std::vector<juce::MidiBuffer> makeScript (int length)
{
    std::vector<juce::MidiBuffer> script ((size_t) length);
    juce::Random random (28);
    int held = -1;

    for (auto& midi : script)
    {
        if (held >= 0)
        {
            // Some note-offs come as note-ons of velocity 0.
            midi.addEvent (random.nextBool() ? juce::MidiMessage::noteOff (1, held, (juce::uint8) random.nextInt (128))
                                             : juce::MidiMessage::noteOn (1, held, (juce::uint8) 0), random.nextInt (blockSize / 2));
        }

        held = 36 + random.nextInt (92);
        midi.addEvent (juce::MidiMessage::noteOn (1, held, (juce::uint8) (1 + random.nextInt (127))), blockSize / 2 + random.nextInt (blockSize / 2));
    }

    script.back().addEvent (juce::MidiMessage::noteOff (1, held), blockSize - 1);
    return script;
}

TEST (VLRealtimeGate, NoteBindingsFireWithoutAllocatingWhileTheMessageThreadAppliesTheirWrites)
{
    VLAudioProcessor processor;
    auto& instrument = processor.instrument;
    processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    processor.sampler.clearAll();
    instrument.clear();
    instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (presetXml));
    processor.midiOutputEnabled = true;

    const auto script = makeScript (64);
    vltest::HostMidi hostMidi;
    juce::AudioBuffer<float> output (2, blockSize);

    vltest::AudioThreadRun run;
    run.renderBlock = [&] (int block)
    {
        processor.processBlock (output, hostMidi.from (script[(size_t) block % script.size()]));
    };
    run.edit = [&] (int index)
    {
        instrument.applyQueuedNoteBindingWrites();

        switch (index % 4)
        {
            case 0:
                // Switch the sequence mapping off and on: the list is published anew.
                instrument.midiTree.getChild (2).setProperty (VLIds::enabled, index % 8 != 0, nullptr);
                break;
            case 1:
                // A binding reads itself again and publishes a new reading.
                instrument.midiTree.getChild (1).getChild (2).setProperty (VLIds::factor, 1 + index % 3, nullptr);
                break;
            case 2:
            {
                // Removing a controller's binding rebuilds every table of the midi section.
                auto controller = instrument.midiTree.getChild (0);
                controller.appendChild (juce::ValueTree (VLIds::binding), nullptr);
                controller.removeChild (controller.getNumChildren() - 1, nullptr);
                break;
            }
            default:
                processor.undoManager.clearUndoHistory();
                break;
        }
    };
    run.warmUpBlocks = 64;
    run.watchedBlocks = 256;
    run.minimumEdits = 40;
    // JUCE's MPE instrument keeps its notes in an array that grows at note-ons (and
    // shrinks again); the watch keeps 2048 allocation traces, so the run stays short.
    run.toleratedAllocatingFunctions = { "juce::MPEInstrument::" };

    const auto findings = run.run();
    vltest::expectCleanAudioThreadRun (findings, run.minimumEdits, vltest::AllocationsUnderSanitizer::notChecked);

    // The edits switch the 60-84 mapping off half of the time and, faster than real time,
    // the queue may fill between two of them (the writes past it are counted and dropped),
    // so which of the run's writes land depends on how the threads were scheduled. One block
    // of a note per mapping, played once the queue is empty and every mapping is on, shows
    // where each level's write lands.
    instrument.applyQueuedNoteBindingWrites();
    instrument.midiTree.getChild (2).setProperty (VLIds::enabled, true, nullptr);
    instrument.groupsTree.removeProperty (VLIds::volume, nullptr);
    instrument.groupsTree.getChild (0).removeProperty (VLIds::loopStart, nullptr);
    instrument.busesTree.getChild (0).removeProperty (VLIds::output1Volume, nullptr);
    instrument.tagsTree.getChild (0).removeProperty (VLIds::volume, nullptr);
    instrument.noteSequencesTree.getChild (0).setProperty (VLIds::rate, 16, nullptr);
    const auto droppedBefore = instrument.getNumDroppedNoteBindingWrites();

    juce::MidiBuffer onePerMapping;
    onePerMapping.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    onePerMapping.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 0);
    onePerMapping.addEvent (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100), 0);
    onePerMapping.addEvent (juce::MidiMessage::noteOff (1, 40), blockSize / 2);
    onePerMapping.addEvent (juce::MidiMessage::noteOff (1, 70), blockSize / 2);
    onePerMapping.addEvent (juce::MidiMessage::noteOff (1, 90), blockSize / 2);
    processor.processBlock (output, hostMidi.from (onePerMapping));
    instrument.applyQueuedNoteBindingWrites();

    EXPECT_EQ (instrument.getNumDroppedNoteBindingWrites(), droppedBefore);
    EXPECT_TRUE (instrument.groupsTree.hasProperty (VLIds::volume));
    EXPECT_TRUE (instrument.groupsTree.getChild (0).hasProperty (VLIds::loopStart));
    EXPECT_TRUE (instrument.busesTree.getChild (0).hasProperty (VLIds::output1Volume));
    EXPECT_TRUE (instrument.tagsTree.getChild (0).hasProperty (VLIds::volume));
    EXPECT_EQ ((int) instrument.noteSequencesTree.getChild (0)[VLIds::rate], 12);
}
} // namespace
