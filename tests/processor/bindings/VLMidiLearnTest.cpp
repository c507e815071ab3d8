// MIDI learn: a controller message after a learn began writes a controller binding into
// the midi section, which then drives the learned control, the tuning or the volume.

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Entry = VLAudioProcessor::MidiBindingEntry;

// Takes a real processor through MIDI learn: a test loads a preset from XML text, begins a learn
// for a panel control or an instrument value, feeds controller messages, then reads the midi tree
// and the value that was driven. Messages given to controllerReceived act before the call returns,
// while the one sent through processBlock on another thread arrives only once the test pumps
// messages. Processor, instrument and listener are new for each test. This listener counts learn
// changes, so a test can tell a begin, a cancel and a completed learn from a learn left waiting.
struct LearnListener : VLAudioProcessor::Listener
{
    void midiLearnChanged() override     { ++changes; }
    int changes = 0;
};

/** Runs the message loop until the condition holds, at most two seconds: the engine's
    controller hand-over is collected by a timer. */
template <typename Condition>
void pumpMessagesUntil (Condition condition)
{
    // Counts 200 rounds of 10 rather than measuring time, and gives up without a failure, so a
    // caller has to check its condition again afterwards.
    for (int waited = 0; ! condition() && waited < 2000; waited += 10)
        vltest::pumpMessagesFor (10);
}

// Builds the array type that getMidiBindingsForControl returns, so whole lists compare in order.
// An entry reads as child index in the midi section, binding index inside that cc, controller
// number: { 2, 1, 7 } is the second binding of the third child, whose number is 7.
juce::Array<Entry> entriesOf (std::initializer_list<Entry> entries)
{
    juce::Array<Entry> result;
    for (const auto& entry : entries)
        result.add (entry);
    return result;
}

// Lists the properties as name=value in the order the tree holds them, so a comparison fails on a
// missing, added or reordered attribute. The values become text, which hides whether one is stored
// as a number or a string.
juce::StringArray attributesOf (const juce::ValueTree& tree)
{
    juce::StringArray attributes;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        attributes.add (tree.getPropertyName (i).toString() + "=" + tree[tree.getPropertyName (i)].toString());

    return attributes;
}

class MidiLearnTest : public ::testing::Test
{
protected:
    // The destructor takes the listener out again because it is declared after the processor and
    // so is destroyed before it.
    MidiLearnTest()     { processor.addListener (&listener); }
    ~MidiLearnTest() override   { processor.removeListener (&listener); }

    // Replaces whatever was loaded and then empties the undo history, so that an undo in a test
    // steps back over the test's own edits and not into the loading.
    void load (const juce::String& xml)
    {
        processor.sampler.clearAll();
        instrument.clear();
        instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (xml));
        processor.undoManager.clearUndoHistory();
    }

    // The position counts every child of the first tab from zero, as a binding's position
    // attribute does: with a rectangle in front, the knob is 1.
    juce::ValueTree panel (int position) const  { return instrument.uiTree.getChildWithName (VLIds::tab).getChild (position); }

    VLAudioProcessor processor;
    // Initialised from the processor, so it has to stay declared below it.
    VLInstrument& instrument { processor.instrument };
    LearnListener listener;
};

const char* const panelPreset = R"(
<Vellichordium>
  <ui><tab><rectangle/><labeled-knob minValue="-1" maxValue="1"/><button/></tab></ui>
</Vellichordium>)";

TEST_F (MidiLearnTest, LearningAControllerWritesItsBindingUndoablyAndEndsTheLearn)
{
    load (panelPreset);
    auto knob = panel (1);

    // The begin itself already notifies the listener, before any controller arrives; the completed
    // learn is the second change.
    processor.beginMidiLearn (knob, VLAudioProcessor::learnPanelControl);
    EXPECT_TRUE (processor.isMidiLearnActive());
    EXPECT_EQ (listener.changes, 1);

    processor.controllerReceived (1, 74, 127);

    EXPECT_FALSE (processor.isMidiLearnActive());
    EXPECT_EQ (listener.changes, 2);

    ASSERT_EQ (instrument.midiTree.getNumChildren(), 1);
    auto cc = instrument.midiTree.getChild (0);
    ASSERT_EQ (cc.getNumChildren(), 1);
    auto binding = cc.getChild (0);
    // The message came on channel 1, yet only the controller number is written to the cc.
    EXPECT_EQ (attributesOf (cc), juce::StringArray ({ "number=74" }));
    // The output range is copied from the knob's minValue and maxValue.
    EXPECT_EQ (attributesOf (binding), juce::StringArray ({ "level=ui", "type=control", "parameter=VALUE", "position=1",
                                                            "translation=linear", "translationOutputMin=-1", "translationOutputMax=1" }));
    // The text comparison above cannot tell the string 1 from the number 1, so the stored type is
    // checked on its own.
    EXPECT_TRUE (binding[VLIds::position].isString());

    // The same message already drove the knob through the new binding: 127 is its top.
    EXPECT_EQ ((double) knob[VLIds::value], 1.0);

    // The knob's move, then the learn, each one undo step. Only the node insertions and
    // the binding's identity were undoable: the number and the range stay on the nodes.
    processor.undoManager.undo();
    // The preset gives the knob no value, so undoing the move removes the property instead of
    // restoring an older number.
    EXPECT_FALSE (knob.hasProperty (VLIds::value));
    processor.undoManager.undo();
    EXPECT_EQ (instrument.midiTree.getNumChildren(), 0);
    // The cc and binding variables still refer to their nodes after these left the tree, which is
    // how the leftover attributes can be read.
    EXPECT_EQ (attributesOf (cc), juce::StringArray ({ "number=74" }));
    EXPECT_EQ (attributesOf (binding), juce::StringArray ({ "translation=linear", "translationOutputMin=-1", "translationOutputMax=1" }));

    // Redo repeats the step undone last, the learn and not the knob's move; the controller lookup
    // has to find the binding again.
    processor.undoManager.redo();
    EXPECT_EQ (instrument.getCCBindings (74, false)->size(), 1);
}

TEST_F (MidiLearnTest, LearningAgainRefreshesTheRangeInsteadOfAddingABinding)
{
    // The binding here has the type labeled_knob and no range, while a learn writes the type
    // control. It still has to be recognised as the knob's own.
    load (R"(<Vellichordium>
               <ui><tab><rectangle/><labeled-knob minValue="-1" maxValue="1"/></tab></ui>
               <midi><cc number="74"><binding level="ui" type="labeled_knob" position="1" parameter="VALUE"/></cc></midi>
             </Vellichordium>)");
    auto knob = panel (1);
    // Changed after loading, so 2 and 4 can reach the binding only if the learn reads the knob's
    // range when the controller arrives.
    knob.setProperty (VLIds::minValue, 2, nullptr);
    knob.setProperty (VLIds::maxValue, 4, nullptr);

    processor.beginMidiLearn (knob, VLAudioProcessor::learnPanelControl);
    processor.controllerReceived (1, 74, 0);

    const auto cc = instrument.midiTree.getChild (0);
    ASSERT_EQ (cc.getNumChildren(), 1);
    EXPECT_EQ ((int) cc.getChild (0)[VLIds::translationOutputMin], 2);
    EXPECT_EQ ((int) cc.getChild (0)[VLIds::translationOutputMax], 4);
    // Controller value 0 lands on the bottom of the refreshed range, 2.
    EXPECT_EQ ((double) knob[VLIds::value], 2.0);
    EXPECT_EQ (instrument.getCCBindings (74, false)->size(), 1);
}

TEST_F (MidiLearnTest, TuningAndVolumeLearnInstrumentBindings)
{
    load ("<Vellichordium/>");

    // Tuning and gain are what the instrument reads after the case, including what an earlier case
    // left: the volume case still expects the tuning of 12. Its controller value 64 becomes a gain
    // of 64/127, about 0.504.
    struct Case { int kind; int value; const char* attributes; float tuning; float gain; };
    const Case cases[] = {
        { VLAudioProcessor::learnGlobalTuning, 127, "level=instrument type=amp parameter=GLOBAL_TUNING translation=linear "
                                                    "translationOutputMin=-12.0 translationOutputMax=12", 12.0f, 1.0f },
        { VLAudioProcessor::learnInstrumentVolume, 64, "level=instrument type=amp parameter=AMP_VOLUME translation=linear "
                                                       "translationOutputMin=0 translationOutputMax=1", 12.0f, 64.0f / 127.0f },
    };

    // Each case gets a controller of its own, 20 and then 21, so the new cc nodes line up as
    // children 0 and 1 and controller - 20 is the expected child index.
    int controller = 20;

    for (const auto& c : cases)
    {
        processor.beginMidiLearn (instrument.groupsTree, c.kind);
        processor.controllerReceived (1, controller, c.value);

        const auto binding = instrument.midiTree.getChildWithProperty (VLIds::number, controller).getChild (0);
        // Compared as text, so the two ends of the tuning range must keep their differing forms,
        // -12.0 and 12.
        EXPECT_EQ (attributesOf (binding).joinIntoString (" "), c.attributes);
        EXPECT_FLOAT_EQ (instrument.getGlobalTuning(), c.tuning);
        EXPECT_FLOAT_EQ (instrument.getMasterGain(), c.gain);
        // For these kinds no control node is needed: the kind alone selects the bindings.
        EXPECT_EQ (processor.getMidiBindingsForControl (c.kind, {}), entriesOf ({ { controller - 20, 0, controller } }));
        ++controller;
    }

    // No learn is active now, and the first binding still drives the tuning: 0 gives the lower
    // end.
    processor.controllerReceived (1, 20, 0);
    EXPECT_FLOAT_EQ (instrument.getGlobalTuning(), -12.0f);
}

TEST_F (MidiLearnTest, BindingsOfAControlAreListedByTrueIndexAndRemovedUndoably)
{
    // Indices count all children of the midi section: the cc without a number is 0, the note 1,
    // controller 7 is 2 and controller 9 is 3.
    load (R"(<Vellichordium>
               <ui><tab><rectangle/><labeled-knob/><button/></tab></ui>
               <midi>
                 <cc><binding level="ui" type="control" position="1"/></cc>
                 <note note="60"/>
                 <cc number="7">
                   <binding level="ui" type="control" position="2"/>
                   <binding level="ui" type="labeled_knob" position="1" parameter="MAX_VALUE"/>
                   <binding level="tag" type="control" position="1"/>
                   <binding level="ui" type="control" position=" 1"/>
                 </cc>
                 <cc number="9"><binding level="ui" type="control" position="1"/></cc>
               </midi>
             </Vellichordium>)");

    // The first cc has no number and is skipped; the parameter is not compared; the
    // positions compare as values, not texts with blanks.
    const auto entries = processor.getMidiBindingsForControl (VLAudioProcessor::learnPanelControl, panel (1));
    // In controller 7, binding 0 points at the button, binding 2 has another level and binding 3
    // has a blank in its position, which leaves binding 1.
    EXPECT_EQ (entries, entriesOf ({ { 2, 1, 7 }, { 3, 0, 9 } }));

    // A button node that was never put in the panel has no position to match.
    EXPECT_TRUE (processor.getMidiBindingsForControl (VLAudioProcessor::learnPanelControl, juce::ValueTree (VLIds::button)).isEmpty());
    EXPECT_TRUE (processor.getMidiBindingsForControl (VLAudioProcessor::learnGlobalTuning, {}).isEmpty());

    processor.removeMidiBinding (entries[0]);
    // Neither index pair exists, a child 9 and then a binding 9, and both calls must leave the
    // tree as it is.
    processor.removeMidiBinding ({ 9, 0, 7 });
    processor.removeMidiBinding ({ 2, 9, 7 });
    EXPECT_EQ (instrument.midiTree.getChild (2).getNumChildren(), 3);
    // The tag binding moved from index 2 to 1. Entries are plain indices, so after a removal those
    // for later bindings of the same cc no longer fit and have to be fetched again.
    EXPECT_EQ (instrument.midiTree.getChild (2).getChild (1)[VLIds::level].toString(), "tag");
    EXPECT_EQ (processor.getMidiBindingsForControl (VLAudioProcessor::learnPanelControl, panel (1)), entriesOf ({ { 3, 0, 9 } }));

    // The emptied cc stays; an undo brings the binding back.
    processor.removeMidiBinding ({ 3, 0, 9 });
    EXPECT_EQ (instrument.midiTree.getChild (3).getNumChildren(), 0);
    processor.undoManager.undo();
    EXPECT_EQ (instrument.midiTree.getChild (3).getNumChildren(), 1);
}

TEST_F (MidiLearnTest, WithoutALearnOrWithItsTargetGoneAControllerWritesNothing)
{
    load (R"(<Vellichordium>
               <ui><tab><labeled-knob/></tab></ui>
               <midi><cc number="5">
                 <binding level="ui" type="control" position="0" parameter="VALUE" translation="linear" translationOutputMin="0" translationOutputMax="1"/>
                 <binding level="instrument" type="amp" parameter="GLIDE_TIME"/>
               </cc></midi>
             </Vellichordium>)");
    auto knob = panel (0);
    // A snapshot of the whole section as text, so any added node or changed attribute shows.
    const auto midiBefore = instrument.midiTree.toXmlString();

    // A cancelled learn: the controller only drives its bindings.
    processor.beginMidiLearn (knob, VLAudioProcessor::learnPanelControl);
    processor.cancelMidiLearn();
    // One change for the begin and one for the cancel.
    EXPECT_EQ (listener.changes, 2);
    processor.controllerReceived (1, 5, 127);
    // Controller 6 has no cc in the preset; with the learn cancelled, none may be created.
    processor.controllerReceived (1, 6, 127);
    EXPECT_EQ ((double) knob[VLIds::value], 1.0);
    // This binding has no translation, so the raw controller value arrives, unlike the knob's,
    // which is scaled to 0 to 1.
    EXPECT_EQ ((double) instrument.groupsTree[VLIds::glideTime], 127.0);
    EXPECT_EQ (instrument.midiTree.toXmlString(), midiBefore);

    // A target no longer in the panel: one error line, the learn stays, the message is dropped.
    instrument.uiTree.getChild (0).removeChild (knob, nullptr);
    processor.beginMidiLearn (knob, VLAudioProcessor::learnPanelControl);
    // Removed so that its return would reveal a binding driven by the dropped message.
    instrument.groupsTree.removeProperty (VLIds::glideTime, nullptr);
    vltest::LogCapture log (VLLogger::errorLevel);
    processor.controllerReceived (1, 5, 0);

    EXPECT_EQ (log.getNewMessages(), juce::StringArray ({ "The MIDI Learn functionality was unable to find the target control. This should never happen." }));
    EXPECT_TRUE (processor.isMidiLearnActive());
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::glideTime));
    EXPECT_EQ (instrument.midiTree.toXmlString(), midiBefore);
    // Only the begin was added to the earlier two; the failed attempt notifies nobody.
    EXPECT_EQ (listener.changes, 3);
}

TEST_F (MidiLearnTest, AControllerFromTheAudioThreadIsLearnedOnTheMessageThreadAndFiresOnce)
{
    load (panelPreset);
    processor.prepareToPlay (48000.0, 256);
    auto knob = panel (1);
    processor.beginMidiLearn (knob, VLAudioProcessor::learnPanelControl);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 3);

    // The block has to run off the message thread to take the hand-over path. Joining at once
    // means buffer and midi are never used by two threads together.
    std::thread audio ([&] { processor.processBlock (buffer, midi); });
    audio.join();

    // No messages have been pumped since the block, so a binding here would mean the audio thread
    // had edited the tree.
    EXPECT_EQ (instrument.midiTree.getNumChildren(), 0);
    pumpMessagesUntil ([&] { return ! processor.isMidiLearnActive(); });

    EXPECT_FALSE (processor.isMidiLearnActive());
    ASSERT_EQ (instrument.getCCBindings (74, false)->size(), 1);

    // Every controller message applies its bindings exactly once.
    vltest::LogCapture log (VLLogger::debugLevel);
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
    std::thread again ([&] { processor.processBlock (buffer, next); });
    again.join();
    // The first message, 100, maps to about 0.57 in the range -1 to 1, so reaching -1 can only
    // come from this second one.
    pumpMessagesUntil ([&] { return (double) knob[VLIds::value] == -1.0; });

    // Applying the message twice would leave the same knob value, so the log line is counted
    // instead. The capture began after the first message and holds nothing of it.
    EXPECT_EQ (log.count ("Translation: 0 ----> -1.0"), 1);
    EXPECT_EQ ((double) knob[VLIds::value], -1.0);
}
} // namespace
