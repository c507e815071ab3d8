// Note, controller and panel-node bindings driven as the program drives them: notes and
// controllers in rendered blocks, writes reaching the tree on the message thread.

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every rendered block has this length, and load() prepares the processor with the same figure, so
// the event positions given to render() have to stay below 256.
constexpr int blockSize = 256;

// Writes each event as its sample position followed by its bytes in hex. A note-on for key 64 with
// velocity 100 on channel 1 at sample 10 becomes "10 90 40 64".
std::vector<juce::String> describe (const juce::MidiBuffer& midi)
{
    std::vector<juce::String> events;
    for (const auto metadata : midi)
        events.push_back (juce::String (metadata.samplePosition) + " " + juce::String::toHexString (metadata.data, metadata.numBytes));
    return events;
}

bool contains (const std::vector<juce::String>& events, const juce::String& event)
{
    // Only the whole string matches, position included, and further events in the list are
    // tolerated. Tests that must rule out extra events compare the full vector instead.
    return std::find (events.begin(), events.end(), event) != events.end();
}

// A test loads a preset, sends events through render() and then looks at groupsTree. Writes caused
// by notes stay queued after the block, so a test calls applyQueuedNoteBindingWrites() itself,
// standing in for the message thread. This lets it check the tree both before and after that step.
class NoteBindingsTest : public ::testing::Test
{
protected:
    void load (const juce::String& xml)
    {
        // A test may load twice on the same processor, so the sampler and the instrument are
        // emptied before the new tree is read.
        processor.sampler.clearAll();
        instrument.clear();
        instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (xml));
        processor.prepareToPlay (48000.0, blockSize);
        processor.midiOutputEnabled = true;
        // Cleared last, so that canUndo() reports only on what happened after loading.
        processor.undoManager.clearUndoHistory();
    }

    /** One block with these events; returns what reached the host. */
    std::vector<juce::String> render (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, position] : events)
            midi.addEvent (message, position);

        // The same buffer carries the input in and the output back, so whatever is left in it
        // after the call is the result.
        processor.processBlock (buffer, midi);
        return describe (midi);
    }

    // An absent attribute gives a void var, which reads as 0.0 when cast. Tests therefore use
    // hasProperty(), or set another value first, where a written zero has to be told from no
    // write.
    juce::var groupsValue (const juce::Identifier& attribute) const    { return instrument.groupsTree[attribute]; }

    // The cast selects the overload taking a 0..127 velocity; a plain int would be ambiguous
    // between that one and the float overload.
    static juce::MidiMessage on (int note, int velocity)    { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
    static juce::MidiMessage off (int note, int velocity)   { return juce::MidiMessage::noteOff (1, note, (juce::uint8) velocity); }

    VLAudioProcessor processor;
    // Bound to a member of the processor, so it has to be declared after it: members are
    // initialised in the order of their declaration.
    VLInstrument& instrument { processor.instrument };
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

TEST_F (NoteBindingsTest, MappingsFireByRangeAndEventTypeAndTheirWritesWaitForTheMessageThread)
{
    // Each mapping writes a different attribute, so the attribute that appears in groupsTree tells
    // which mapping fired.
    load (R"(
        <Vellichordium>
          <midi>
            <note note="60-72" eventType="note_off"><binding level="instrument" type="amp" parameter="AMP_VEL_TRACK"/></note>
            <note note="72-60"><binding level="instrument" type="amp" parameter="GLIDE_TIME"/></note>
            <note note="60"><binding level="instrument" type="amp" parameter="PITCH_KEY_TRACK"/></note>
            <note note="40-50" swallowNotes="1"><binding level="instrument" type="amp" parameter="SILENCING_DECAY"/></note>
          </midi>
        </Vellichordium>)");

    // A note-on inside the note-off mapping's range fires nothing.
    EXPECT_TRUE (contains (render ({ { on (64, 100), 10 } }), "10 90 40 64"));
    // Applied before the absence is checked, because a write still waiting in the queue would
    // leave the tree unchanged as well.
    instrument.applyQueuedNoteBindingWrites();
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::ampVelTrack));

    // The note-off fires it with its own velocity; the tree only changes on the message thread.
    render ({ { off (64, 64), 20 } });
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::ampVelTrack));
    instrument.applyQueuedNoteBindingWrites();
    // The division is done in float and then widened, to match a velocity held as a float.
    // Dividing in double would give a value too far off for EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ ((double) groupsValue (VLIds::ampVelTrack), (double) (64.0f / 127.0f));

    // A single note matches only itself; a falling range matches nothing.
    render ({ { on (61, 90), 0 }, { off (61, 0), 5 }, { on (60, 90), 7 } });
    instrument.applyQueuedNoteBindingWrites();
    EXPECT_DOUBLE_EQ ((double) groupsValue (VLIds::pitchKeyTrack), (double) (90.0f / 127.0f));
    // The range is written "72-60", so keys 60, 61 and 64 leave it silent although they lie
    // between its two ends.
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::glideTime));

    // A velocity-0 note-on in a swallowed range fires the off-bindings and never reaches the engine.
    instrument.groupsTree.setProperty (VLIds::silencingDecay, 0.5, nullptr);
    const auto events = render ({ { on (45, 0), 30 }, { on (51, 0), 31 } });
    instrument.applyQueuedNoteBindingWrites();
    // The attribute was set to 0.5 beforehand, so reading zero here proves a write rather than a
    // missing attribute.
    EXPECT_EQ ((double) groupsValue (VLIds::silencingDecay), 0.0);
    // Key 45 lies in 40-50 and is gone, while key 51 (hex 33), just above the range, passes at its
    // own sample and keeps its note-on status byte. Comparing the whole list shows that nothing
    // else came out.
    EXPECT_EQ (events, (std::vector<juce::String> { "31 90 33 00" }));

    // Writes caused by notes stay out of the undo history.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (NoteBindingsTest, ANoteSequenceBindingStartsAtTheNotesSampleAndItsNoteOffStopsIt)
{
    // seqIndex counts from zero: index 1 is the sequence holding note 50 and index 0 the one
    // holding note 40.
    load (R"(
        <Vellichordium>
          <noteSequences>
            <sequence rate="100" length="64"><note note="40" position="0" length="64"/></sequence>
            <sequence rate="100" length="64"><note note="50" position="0" length="64"/></sequence>
          </noteSequences>
          <midi>
            <note note="60-72">
              <binding level="instrument" type="note_sequence" seqIndex="1" seqTransposeWithRootNote="60" seqTrackMidiInputVelocity="0"/>
            </note>
            <note note="80">
              <binding level="instrument" type="note_sequence" seqIndex="0" seqTranspose="-2"/>
            </note>
          </midi>
        </Vellichordium>)");

    // Root 60, key 64: up four semitones; velocity not tracked, so full.
    const auto events = render ({ { on (64, 20), 100 } });
    // Sequence 1 holds note 50, and key 64 over root 60 adds 4, giving 54 (hex 36). The note
    // starts at sample 100, where the key was pressed, with velocity 7f instead of the played 20.
    EXPECT_TRUE (contains (events, "100 90 36 7f")) << events.size();
    // The player's name is made of the key and the sequence index. Finding it here gives the -1
    // after the note-off its meaning.
    EXPECT_GE (processor.sequenceManager.findPlayerFor ("MIDI_NOTE_64_SEQUENCE_1"), 0);

    // The note-off of the same mapping stops it ("midi_key").
    render ({ { off (64, 0), 50 } });
    EXPECT_EQ (processor.sequenceManager.findPlayerFor ("MIDI_NOTE_64_SEQUENCE_1"), -1);

    // Without a root the fixed transpose applies; velocity tracked in full.
    const auto tracked = render ({ { on (80, 64), 3 } });
    // Note 40 transposed by -2 is 38 (hex 26), and the played velocity 64 (hex 40) is kept.
    EXPECT_TRUE (contains (tracked, "3 90 26 40")) << tracked.size();
    EXPECT_GE (processor.sequenceManager.findPlayerFor ("MIDI_NOTE_80_SEQUENCE_0"), 0);

    // Starting sequences writes nothing into the tree.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (NoteBindingsTest, NoteBindingsSwitchMappingsAndEditOtherBindings)
{
    // midiElementIndex="2" counts from zero and names the mapping for note 60. Notes 71 and 72
    // switch that mapping off and on, and note 73 addresses only its second binding, the one for
    // GLIDE_TIME.
    load (R"(
        <Vellichordium>
          <midi>
            <note note="71"><binding level="midi" type="note" midiElementIndex="2" parameter="ENABLED" translation="fixed_value" translationValue="0"/></note>
            <note note="72"><binding level="midi" type="note" midiElementIndex="2" parameter="ENABLED" translation="fixed_value" translationValue="1"/></note>
            <note note="60">
              <binding level="instrument" type="amp" parameter="AMP_VEL_TRACK"/>
              <binding level="instrument" type="amp" parameter="GLIDE_TIME"/>
            </note>
            <note note="73"><binding level="midi" type="note_binding" midiElementIndex="2" bindingIndex="1" parameter="ENABLED" translation="fixed_value" translationValue="0"/></note>
          </midi>
        </Vellichordium>)");

    // Taken before any note is played, to check later that the mapping kept its identity while it
    // was being switched.
    const auto uid = instrument.midiTree.getChild (2)[VLIds::_uid].toString();
    // Note-ons only: the mappings react to both kinds, and a note-off would write its own velocity.
    const auto playAndApply = [this] (int note)
    {
        render ({ { on (note, 127), 0 } });
        // The switch is itself a queued write, so it has to reach the tree before the next note is
        // rendered.
        instrument.applyQueuedNoteBindingWrites();
    };

    playAndApply (71);
    playAndApply (60);
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::ampVelTrack));

    playAndApply (72);
    playAndApply (60);
    // The full velocity, 127, arrives as exactly 1.0.
    EXPECT_EQ ((double) groupsValue (VLIds::ampVelTrack), 1.0);
    EXPECT_EQ ((double) groupsValue (VLIds::glideTime), 1.0);

    const auto mappings = instrument.getNoteMappings();
    ASSERT_EQ (mappings->size(), 4u);
    EXPECT_EQ ((*mappings)[2]->uid, uid);
    EXPECT_EQ ((*mappings)[2]->bindings.size(), 2);

    // A note can switch off one binding of another mapping: the binding reads itself again.
    playAndApply (73);
    // Both attributes still hold values from the earlier note; without them, their presence after
    // the next note shows which bindings ran.
    instrument.groupsTree.removeProperty (VLIds::ampVelTrack, nullptr);
    instrument.groupsTree.removeProperty (VLIds::glideTime, nullptr);
    playAndApply (60);
    EXPECT_TRUE (instrument.groupsTree.hasProperty (VLIds::ampVelTrack));
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::glideTime));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (NoteBindingsTest, WritesQueuedUnderAnEarlierPresetAreDropped)
{
    // The same preset is loaded twice, so group 0 exists both times and a leftover write would
    // find a target.
    const juce::String xml = R"(
        <Vellichordium>
          <groups><group/></groups>
          <midi><note note="60"><binding level="group" type="amp" groupIndex="0" parameter="AMP_VOLUME"/></note></midi>
        </Vellichordium>)";

    load (xml);
    // The write is left in the queue on purpose, so that it is still waiting when the second load
    // happens.
    render ({ { on (60, 100), 0 } });
    load (xml);
    instrument.applyQueuedNoteBindingWrites();
    EXPECT_FALSE (instrument.groupsTree.getChild (0).hasProperty (VLIds::modVolume));

    // The same note under the new preset does write, which shows that the reload was what dropped
    // the earlier one.
    render ({ { on (60, 100), 0 } });
    instrument.applyQueuedNoteBindingWrites();
    EXPECT_TRUE (instrument.groupsTree.getChild (0).hasProperty (VLIds::modVolume));
}

TEST_F (NoteBindingsTest, ControllersReachTheirBindingsThroughTheEngineUndoably)
{
    load (R"(
        <Vellichordium>
          <midi>
            <cc number="7"><binding level="instrument" type="amp" parameter="AMP_VEL_TRACK"/></cc>
            <cc number="8"><binding level="instrument" type="amp" parameter="GLIDE_TIME" translation="linear" translationOutputMin="0" translationOutputMax="1"/></cc>
          </midi>
        </Vellichordium>)");

    // No queue is applied by hand here: unlike the note writes, controller writes are expected in
    // the tree once the block has been rendered.
    render ({ { juce::MidiMessage::controllerEvent (1, 7, 100), 4 }, { juce::MidiMessage::controllerEvent (1, 8, 127), 5 } });

    // Without a translation the raw controller number 100 is written. The linear binding maps 127,
    // the top of the controller range, to 1.0.
    EXPECT_EQ ((double) groupsValue (VLIds::ampVelTrack), 100.0);
    EXPECT_DOUBLE_EQ ((double) groupsValue (VLIds::glideTime), 1.0);
    EXPECT_TRUE (processor.undoManager.canUndo());
}

TEST_F (NoteBindingsTest, ButtonStatesApplyTheBindingsOfTheCurrentState)
{
    load ("<Vellichordium/>");

    // This button is not part of the instrument's tree, so changing its value fires nothing by
    // itself and the bindings run only when the method is called.
    auto button = juce::ValueTree::fromXml (R"(
        <button value="1">
          <state/>
          <state>
            <binding level="instrument" type="amp" parameter="AMP_VEL_TRACK" translation="linear" translationOutputMin="0" translationOutputMax="1"/>
            <binding level="instrument" type="amp" parameter="GLIDE_TIME" triggerOnLoad="0"/>
          </state>
          <state/>
        </button>)");

    // Value 1 of states 0..2 is the middle of the range.
    instrument.applyButtonStateBindings (button);
    EXPECT_DOUBLE_EQ ((double) groupsValue (VLIds::ampVelTrack), 0.5);
    // The untranslated binding receives the value 1 itself, not its place in the range.
    EXPECT_EQ ((double) groupsValue (VLIds::glideTime), 1.0);

    // While values are re-applied after a load, a binding without "triggerOnLoad" waits.
    instrument.groupsTree.removeAllProperties (nullptr);
    // Set by hand to imitate a reapplication after a load, and reset straight after the call so
    // that later calls count as real changes again.
    instrument.reapplyingControlValues = true;
    instrument.applyButtonStateBindings (button);
    instrument.reapplyingControlValues = false;
    EXPECT_TRUE (instrument.groupsTree.hasProperty (VLIds::ampVelTrack));
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::glideTime));

    // A value past the last state applies nothing.
    instrument.groupsTree.removeAllProperties (nullptr);
    button.setProperty (VLIds::value, 3, nullptr);
    instrument.applyButtonStateBindings (button);
    // The attributes were cleared just before, so a count of zero means that neither binding ran.
    EXPECT_EQ (instrument.groupsTree.getNumProperties(), 0);
}
} // namespace
