// The panel and the instrument meeting in the preset tree: control values reaching their
// bindings, and bindings of the "ui" level writing panel elements.

#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using Source = VLInstrument::BindingSource;

// A binding that writes "attribute" of the groups section with the applied value itself.
juce::String writes (const char* parameter, const char* extra = "")
{
    // "extra" goes in as raw attributes, such as a translation or triggerOnLoad. With none, the
    // value passes through unchanged, so the attribute shows exactly what the binding was given.
    return juce::String ("<binding level=\"instrument\" type=\"amp\" parameter=\"") + parameter + "\" " + extra + "/>";
}

/** Every property change below the root, as "element.attribute=value". */
struct ChangeLog : juce::ValueTree::Listener
{
    // JUCE ties a listener to one ValueTree object, not to the data it shares with others. The log
    // therefore keeps its own handle and registers on that; a listener added to the parameter
    // would be lost when the constructor returns.
    explicit ChangeLog (juce::ValueTree rootToWatch) : root (std::move (rootToWatch))  { root.addListener (this); }
    ~ChangeLog() override                                                               { root.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // Reads the value at the moment of the callback. A nested change logged earlier therefore
        // stands before the change that caused it.
        changes.add (tree.getType().toString() + "." + property.toString() + "=" + tree[property].toString());
    }

    juce::ValueTree root;
    juce::StringArray changes;
};

// These tests render no audio. They set a property on a panel element and expect the bindings to
// have run when setProperty() returns, or they call apply() to run one binding without a control.
// Both ways end in writes to the preset tree, which is where the results are read.
class PanelBindingsTest : public ::testing::Test
{
protected:
    void load (const juce::String& xml)
    {
        processor.sampler.clearAll();
        instrument.clear();
        instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (xml));
        // Drops what loading recorded, so that the first undo() belongs to the test's own change.
        processor.undoManager.clearUndoHistory();
    }

    // Runs one binding built from the given attributes as if a panel control over 0..1 had sent
    // the value.
    void apply (const juce::String& attributes, const juce::var& value)
    {
        auto element = juce::ValueTree::fromXml ("<binding " + attributes + "/>");
        // The attributes are pasted into XML, so a quoting mistake shows up here. The assertion
        // leaves only this helper, and the calling test goes on.
        ASSERT_TRUE (element.isValid()) << attributes;
        VLBinding binding (&instrument);
        binding.setTree (element);
        instrument.applyBinding (binding, value, 0.0, 1.0, Source::uiControl, 0, 0);
    }

    // Counts every child of the first tab, whatever its kind, from zero. Elements of later tabs
    // need another route, and a position past the end gives an invalid tree.
    juce::ValueTree element (int position) const    { return instrument.uiTree.getChildWithName (VLIds::tab).getChild (position); }
    juce::var groups (const juce::Identifier& attribute) const  { return instrument.groupsTree[attribute]; }

    VLAudioProcessor processor;
    VLInstrument& instrument { processor.instrument };
};

TEST_F (PanelBindingsTest, AKnobsValueDrivesTheEngineThroughItsBindingsUndoably)
{
    load (R"(<Vellichordium><ui><tab>
               <labeled-knob value="0" minValue="-1" maxValue="1">)" + writes ("GLOBAL_TUNING", R"(translation="linear" translationOutputMin="-12" translationOutputMax="12")")
          + writes ("GLIDE_TIME") + R"(</labeled-knob>
             </tab></ui></Vellichordium>)");

    // The undo manager is passed along so that the knob's move is recorded together with the
    // writes it causes.
    element (0).setProperty (VLIds::value, 0.5, &processor.undoManager);

    // -1..1 onto -12..12; the untranslated binding passes the value through.
    EXPECT_FLOAT_EQ (instrument.getGlobalTuning(), 6.0f);
    // 0.5 lies three quarters of the way from -1 to 1, and -12 + 0.75 * 24 gives the tuning of 6.
    // Glide time has no translation and receives 0.5.
    EXPECT_DOUBLE_EQ ((double) groups (VLIds::glideTime), 0.5);

    // A single undo takes back both the knob and the attributes its bindings wrote. The tuning was
    // not in the preset, so it disappears rather than returning to a default.
    processor.undoManager.undo();
    EXPECT_FALSE (instrument.groupsTree.hasProperty (VLIds::globalTuning));
    EXPECT_EQ ((double) element (0)[VLIds::value], 0.0);
}

TEST_F (PanelBindingsTest, AMenuAppliesTheOptionItsValueCountsFromOne)
{
    // Two options are followed by a label, so value 3 still falls inside the menu's range but has
    // no option to apply. The first binding carries triggerOnLoad="0" to show that a real change
    // ignores it.
    load (R"(<Vellichordium><ui><tab>
               <menu minValue="0" maxValue="4">
                 <option>)" + juce::String (writes ("GLIDE_TIME", R"(translation="linear" translationOutputMin="0" translationOutputMax="8" triggerOnLoad="0")"))
          + writes ("PAN") + R"(</option>
                 <option>)" + writes ("AMP_VEL_TRACK") + R"(</option>
                 <label/>
               </menu>
             </tab></ui></Vellichordium>)");

    struct Case { int value; const char* written; };
    // An option's bindings get 1.0 over the menu's range: 1/4 of the way to 8 is 2.
    const Case cases[] = { { 0, "glideTime=2.0 globalPan=1.0" }, { 1, "glideTime=2.0 globalPan=1.0" }, { 2, "ampVelTrack=1.0" },
                           { 3, "" }, { 4, "" }, { -1, "" } };

    for (const auto& c : cases)
    {
        // JUCE reports only values that differ, so the menu is first moved to 99. The second
        // clearing removes whatever that step may have written, leaving only the writes of the
        // case itself.
        instrument.groupsTree.removeAllProperties (nullptr);
        element (0).setProperty (VLIds::value, 99, nullptr);  // a fresh change every time
        instrument.groupsTree.removeAllProperties (nullptr);
        element (0).setProperty (VLIds::value, c.value, nullptr);

        // Attributes are listed in the order they were first set, so the joined text checks the
        // order of the bindings as well as their values.
        juce::StringArray written;
        for (int i = 0; i < instrument.groupsTree.getNumProperties(); ++i)
        {
            const auto name = instrument.groupsTree.getPropertyName (i);
            written.add (name.toString() + "=" + instrument.groupsTree[name].toString());
        }

        // Values 0 and 1 both select the first option, 2 selects the second, and 3, 4 and -1 write
        // nothing.
        EXPECT_EQ (written.joinIntoString (" "), c.written) << "value " << c.value;
    }
}

TEST_F (PanelBindingsTest, AMultiStateKnobAppliesItsStateThenItsOwnBindings)
{
    // The control's own range, 0..4, differs from the 0..2 given by its three states, so the
    // results reveal which range each binding was scaled with.
    load (R"(<Vellichordium><ui><tab>
               <control valueType="multi_state" minValue="0" maxValue="4">
                 <state>)" + writes ("PAN") + R"(</state>
                 <state/>
                 <state>)" + writes ("GLIDE_TIME", R"(translation="linear" translationOutputMin="0" translationOutputMax="10")") + R"(</state>
                 )" + writes ("AMP_VEL_TRACK", R"(translation="linear" translationOutputMin="0" translationOutputMax="10")") + R"(
               </control>
             </tab></ui></Vellichordium>)");

    // Watches only the groups section, so the control's own value change does not appear in the
    // log.
    ChangeLog log (instrument.groupsTree);
    // States count from zero, so 2 picks the last one. There 2 over 0..2 reaches the full 10,
    // while the control's own binding sees 2 over 0..4 and gives 5.
    element (0).setProperty (VLIds::value, 2, nullptr);

    // The third state over 0..2 (the number of states less one), then the knob's own over 0..4.
    EXPECT_EQ (log.changes.joinIntoString (", "), "groups.glideTime=10.0, groups.ampVelTrack=5.0");
}

TEST_F (PanelBindingsTest, AValueWrittenIntoAnotherControlFiresThatControlsBindings)
{
    // The first knob has no range of its own and is read over 0..1, so 0.5 becomes 2 on the second
    // knob. The two knobs use both spellings of the element name, and both fire.
    load (R"(<Vellichordium><ui><tab>
               <labeled-knob><binding level="ui" type="control" position="1" parameter="VALUE" translation="linear" translationOutputMin="0" translationOutputMax="4"/></labeled-knob>
               <labeledKnob minValue="0" maxValue="4">)" + writes ("GLIDE_TIME") + R"(</labeledKnob>
               <button><state/><state>)" + writes ("PAN") + R"(</state></button>
               <xyPad><x>)" + writes ("AMP_VEL_TRACK") + R"(</x><y>)" + writes ("PITCH_KEY_TRACK") + R"(</y></xyPad>
             </tab></ui></Vellichordium>)");

    // The instrument hears a change before this log does, so the log holds the chain's
    // innermost write first.
    ChangeLog log (instrument.presetTree);
    element (0).setProperty (VLIds::value, 0.5, nullptr);
    EXPECT_EQ (log.changes.joinIntoString (", "), "groups.glideTime=2.0, labeledKnob.value=2.0, labeled-knob.value=0.5");

    // The same value again changes nothing, so nothing fires.
    log.changes.clear();
    // The chain above already left 2.0 in this knob.
    element (1).setProperty (VLIds::value, 2.0, nullptr);
    EXPECT_TRUE (log.changes.isEmpty());

    // Buttons apply their state; XY pads each axis's bindings over 0..1.
    log.changes.clear();
    // Value 1 selects the second state, whose binding passes the value on.
    element (2).setProperty (VLIds::value, 1, nullptr);
    element (3).setProperty (VLIds::xValue, 0.25, nullptr);
    element (3).setProperty (VLIds::yValue, 0.75, nullptr);
    // Moving one axis runs only that axis's bindings: the x change writes nothing to
    // pitchKeyTrack, and the y change leaves ampVelTrack alone.
    EXPECT_EQ (log.changes.joinIntoString (", "), "groups.globalPan=1.0, button.value=1, groups.ampVelTrack=0.25, xyPad.xValue=0.25, "
                                                   "groups.pitchKeyTrack=0.75, xyPad.yValue=0.75");
}

TEST_F (PanelBindingsTest, ControlsThatKeepSettingEachOtherStopAtTheDepthLimitWithOneLine)
{
    // Each adds one to the other's value, so the values never settle.
    const juce::String plusOne = R"(parameter="VALUE" translation="linear" translationOutputMin="1" translationOutputMax="2")";
    // The input range 0..1 maps onto 1..2, which is the value plus one, and the line continues
    // outside that range: -100 becomes -99. Each write therefore differs from the last and fires
    // the other control again.
    load (R"(<Vellichordium><ui><tab>
               <control><binding level="ui" type="control" position="1" )" + plusOne + R"(/></control>
               <control><binding level="ui" type="control" position="0" )" + plusOne + R"(/></control>
             </tab></ui></Vellichordium>)");

    // Compared as a whole, so rewording the message or changing the limit of 16 has to be matched
    // here.
    const juce::String line = "valueTreePropertyChanged(): bindings between controls kept changing each other's values; stopped after 16 steps.";

    // The second round shows that the depth count starts afresh after a stopped chain: the
    // controls react again, and the message is logged again.
    for (int round = 1; round <= 2; ++round)
    {
        // Created inside the loop, so each round counts only its own messages.
        vltest::LogCapture log (VLLogger::errorLevel);
        element (0).setProperty (VLIds::value, -round * 100, nullptr);

        EXPECT_EQ (log.count (line), 1);
        // Nothing else may be logged at error level, such as one line for each step as the chain
        // unwinds.
        EXPECT_EQ (log.getNewMessages().size(), 1);
        const auto total = (double) element (0)[VLIds::value] + (double) element (1)[VLIds::value];
        // From -200, sixteen steps of one leave both values near -185 and their sum near -370. The
        // wide bound only checks that the values did not run away.
        EXPECT_LT (std::abs (total), 1000.0);
    }
}

TEST_F (PanelBindingsTest, ReappliedValuesSkipOnlyNodeBindingsThatDoNotTriggerOnLoad)
{
    const auto onLoadOff = writes ("GLIDE_TIME", "triggerOnLoad=\"0\"");
    // Each kind of control gets a binding with triggerOnLoad="0", and the button and the pad also
    // get one without it. Each binding writes its own attribute, so the lists below read as the
    // set of bindings that ran.
    load (R"(<Vellichordium><ui>
               <tab>
                 <labeled-knob value="0.5">)" + onLoadOff + R"(</labeled-knob>
                 <button value="0"><state>)" + writes ("PAN", "triggerOnLoad=\"0\"") + writes ("AMP_VEL_TRACK") + R"(</state></button>
                 <menu value="1"><option>)" + writes ("PITCH_KEY_TRACK", "triggerOnLoad=\"0\"") + R"(</option></menu>
                 <xyPad xValue="0.5" yValue="0.5"><x>)" + writes ("SILENCING_DECAY", "triggerOnLoad=\"0\"") + R"(</x><y>)" + writes ("LOOP_END") + R"(</y></xyPad>
               </tab>
               <tab><button value="0"><state>)" + writes ("LOOP_START") + R"(</state></button></tab>
             </ui></Vellichordium>)");

    // The control values stay as loaded, so the bindings have to run without a property change to
    // set them off.
    instrument.reapplyControlValues();

    // Knob and menu bindings always apply; button states and pad axes wait for a real
    // change. Controls of every tab are re-applied.
    for (const auto* attribute : { "glideTime", "ampVelTrack", "pitchKeyTrack", "loopStart", "loopEnd" })
        EXPECT_TRUE (instrument.groupsTree.hasProperty (attribute)) << attribute;

    // These two belong to the button's state and to the pad's x axis. The other binding of that
    // state and the y axis did run, so only the marked bindings were held back.
    for (const auto* attribute : { "globalPan", "silencingDecay" })
        EXPECT_FALSE (instrument.groupsTree.hasProperty (attribute)) << attribute;

    // The flag must be down again afterwards, or later changes by the user would still skip the
    // bindings marked triggerOnLoad="0".
    EXPECT_FALSE (instrument.reapplyingControlValues);
}

//==============================================================================
// Elements by kind, with the parameters each accepts ("bool": written as a bool).
const std::map<juce::String, juce::String> elementRows {
    { "button",          "ENABLED enabled bool; VALUE value" },
    { "image",           "PATH path; OPACITY opacity" },
    { "labeled-knob",    "MAX_VALUE maxValue; MIN_VALUE minValue; VALUE_TYPE valueType; VALUE value; ENABLED enabled bool" },
    { "labeledKnob",     "MAX_VALUE maxValue; MIN_VALUE minValue; VALUE_TYPE valueType; VALUE value; ENABLED enabled bool" },
    { "control",         "MAX_VALUE maxValue; MIN_VALUE minValue; VALUE_TYPE valueType; VALUE value; ENABLED enabled bool" },
    { "label",           "TEXT text" },
    { "menu",            "VALUE value; ENABLED enabled bool; TEXT_COLOR textColor; BACKGROUND_COLOR backgroundColor; "
                         "HIGHLIGHTED_TEXT_COLOR highlightedTextColor; HIGHLIGHTED_BACKGROUND_COLOR highlightedBackgroundColor" },
    { "multiFrameImage", "PATH path; CURRENT_FRAME currentFrame; FRAME_RATE frameRate; OPACITY opacity; PLAYBACK_MODE playbackMode" },
    { "xyPad",           "X_VALUE xValue; Y_VALUE yValue; ENABLED enabled bool" },
    { "rectangle",       "X x; Y y; WIDTH width; HEIGHT height" },
    { "line",            "X1 x1; Y1 y1; X2 x2; Y2 y2" },
    { "oscilloscope",    "" },
};

TEST_F (PanelBindingsTest, EveryElementKindTakesExactlyTheParametersOfItsRowAndVisible)
{
    // A map iterates in the order of its keys, so this loop and the checking loop below visit the
    // kinds alike. An element's position in the tab therefore equals its place in the map.
    juce::String tab;
    for (const auto& [kind, rows] : elementRows)
        tab << "<" << kind << "/>";

    load ("<Vellichordium><ui><tab>" + tab + "</tab></ui></Vellichordium>");

    int position = 0;

    for (const auto& [kind, rows] : elementRows)
    {
        auto target = element (position);
        ASSERT_EQ (target.getType().toString(), kind);

        // VISIBLE is accepted by every kind and is left out of the rows, so it is put in here. It
        // keeps the number as given and is not turned into a bool.
        std::map<int, std::pair<juce::String, bool>> expected { { VLBindingParameter::VISIBLE, { "visible", false } } };

        for (const auto& row : juce::StringArray::fromTokens (rows, ";", ""))
        {
            const auto words = juce::StringArray::fromTokens (row.trim(), " ", "");
            // A row reads "NAME attribute" with an optional "bool". JUCE returns an empty string
            // for a missing third word, so the comparison is simply false. The oscilloscope's
            // empty text adds nothing, leaving it with VISIBLE alone.
            if (! words.isEmpty())
                expected[findBindingParameterId (words[0])] = { words[1], words[2] == "bool" };
        }

        // Goes through every known parameter name and not just those in the row, so a kind that
        // accepts one too many fails as well.
        for (const auto& [name, parameter] : bindingParameterIds())
        {
            SCOPED_TRACE (kind + " " + juce::String (name));
            // A new log for each parameter, so its first entry belongs to the write being tested.
            ChangeLog log (instrument.presetTree);
            apply ("level=\"ui\" type=\"control\" controlIndex=\"" + juce::String (position) + "\" parameter=\"" + juce::String (name) + "\"", 0.7);

            const auto row = expected.find (parameter);

            if (row == expected.end())
            {
                EXPECT_TRUE (log.changes.isEmpty()) << log.changes.joinIntoString (", ");
                continue;
            }

            // Writing a value or a range may set off further changes, so only the first entry is
            // compared.
            ASSERT_GE (log.changes.size(), 1);
            EXPECT_EQ (log.changes[0], kind + "." + row->second.first + "=" + (row->second.second ? "1" : "0.7"));
            // A bool prints as "1", just as the number one does, so the type needs a check of its
            // own.
            EXPECT_EQ (target[juce::Identifier (row->second.first)].isBool(), row->second.second);
            // Clears the write so that the next parameter meets an untouched element. This also
            // removes the position number given at load, which is why it is put back at once.
            target.removeAllProperties (nullptr);
            target.setProperty (VLIds::_index, position, nullptr);
        }

        ++position;
    }
}

TEST_F (PanelBindingsTest, PanelTargetsByPositionTagKeyboardColourBackgroundAndButtonState)
{
    load (R"(<Vellichordium>
               <tags><tag name="lead"/><tag name="pad"/></tags>
               <ui bgImage="a.png">
                 <tab>
                   <rectangle/>
                   <labeled-knob tags="pad,lead"/>
                   <label tags="lead"/>
                   <label tags="pad, lead"/>
                   <label tags='"lead,x"'/>
                   <button><state/><state><binding enabled="1"/><binding enabled="1"/></state></button>
                 </tab>
                 <keyboard><color color="red"/><label/><color color="blue"/></keyboard>
               </ui>
             </Vellichordium>)");

    // Positions count every element of the first tab.
    EXPECT_EQ ((int) element (1)[VLIds::_index], 1);
    // Position 1 is the knob because the rectangle before it is counted too.
    apply ("level=\"ui\" type=\"control\" position=\"1\" parameter=\"VALUE\"", 0.25);
    EXPECT_EQ ((double) element (1)[VLIds::value], 0.25);

    // Without an index, every element whose tags name a control tag exactly.
    apply ("level=\"ui\" type=\"control\" controlTags=\"lead\" parameter=\"VISIBLE\"", 0);
    juce::StringArray visible;
    for (int i = 0; i < 5; ++i)
        visible.add (element (i)[VLIds::visible].toString());
    // Of the five elements, only the knob ("pad,lead") and the first label ("lead") match. In
    // "pad, lead" the space belongs to the second tag, and the quoted "lead,x" is not split at its
    // comma.
    EXPECT_EQ (visible.joinIntoString ("|"), "|0.0|0.0||");

    // Texts come from a fixed value.
    const juce::String green = " translation=\"fixed_value\" translationValue=\"green\"";
    // colorIndex counts every child of the keyboard, so 2 is the blue entry, with the label at 1.
    // The value 0 passed in plays no part, since the text comes from the translation.
    apply ("level=\"ui\" type=\"keyboard_color\" colorIndex=\"2\" parameter=\"COLOR\"" + green, 0);
    apply ("level=\"ui\" type=\"keyboard_color\" colorIndex=\"1\" parameter=\"COLOR\"" + green, 0);
    apply ("level=\"ui\" type=\"keyboard_color\" colorIndex=\"0\" parameter=\"VALUE\"" + green, 0);
    const auto keyboard = instrument.uiTree.getChildWithName (VLIds::keyboard);
    EXPECT_EQ (keyboard.getChild (0)[VLIds::color].toString(), "red");
    // Index 1 is a label, not a color, so nothing was written to it. Index 0 stays red because
    // VALUE is not a parameter of a keyboard colour.
    EXPECT_EQ (keyboard.getChild (1).getNumProperties(), 0);
    EXPECT_EQ (keyboard.getChild (2)[VLIds::color].toString(), "green");
    EXPECT_EQ (keyboard.getChild (2).getNumProperties(), 1);

    apply ("level=\"ui\" type=\"general\" parameter=\"BG_IMAGE\" translation=\"fixed_value\" translationValue=\"b.png\"", 0);
    apply ("level=\"ui\" type=\"general\" parameter=\"PATH\" translation=\"fixed_value\" translationValue=\"c.png\"", 0);
    // Only BG_IMAGE reaches the background: the later PATH binding with "c.png" changed nothing.
    EXPECT_EQ (instrument.uiTree[VLIds::bgImage].toString(), "b.png");

    // A binding of a button's state: the state's second binding is switched off.
    apply ("level=\"ui\" type=\"button_state_binding\" controlIndex=\"5\" stateIndex=\"1\" bindingIndex=\"1\" parameter=\"ENABLED\"", 0);
    // Element 4 is a label without states, so this call finds no binding to switch.
    apply ("level=\"ui\" type=\"button_state_binding\" controlIndex=\"4\" stateIndex=\"1\" bindingIndex=\"0\" parameter=\"ENABLED\"", 0);
    const auto state = element (5).getChild (1);
    // The sibling at index 0 keeps its setting, so the index picked out just one binding of the
    // state.
    EXPECT_TRUE ((bool) state.getChild (0)[VLIds::enabled]);
    EXPECT_FALSE ((bool) state.getChild (1)[VLIds::enabled]);

    EXPECT_TRUE (processor.undoManager.canUndo());
}

TEST_F (PanelBindingsTest, LearnLookupsNumberLearnableElementsOfTheFirstTab)
{
    // The keyboard comes first under the panel, so the first tab is child 1 and the second is
    // child 2. Kinds that cannot be learned stand between those that can, which shows whether the
    // numbering skips them.
    load (R"(<Vellichordium><ui>
               <keyboard/>
               <tab><rectangle/><labeled-knob/><oscilloscope/><xyPad/></tab>
               <tab><button/></tab>
             </ui></Vellichordium>)");

    const auto knob = element (1);
    EXPECT_EQ ((int) knob[VLIds::_index], 1);
    EXPECT_EQ (instrument.getLearnPosition (knob), 1);
    // The pad is the second learnable element but gets 3, its place among all the elements of the
    // tab.
    EXPECT_EQ (instrument.getLearnPosition (element (3)), 3);
    EXPECT_EQ (instrument.getLearnPosition (element (0)), -1);                                   // a rectangle is not learnable
    EXPECT_EQ (instrument.getLearnPosition (instrument.uiTree.getChild (2).getChild (0)), -1);  // second tab
    // An element of a learnable kind that belongs to no panel has no position either.
    EXPECT_EQ (instrument.getLearnPosition (juce::ValueTree (VLIds::button)), -1);

    // Comparing ValueTrees with == asks whether they refer to the same node, so this is the knob
    // itself and not an equal copy.
    EXPECT_EQ (instrument.getLearnableControl (1), knob);
    // -1 and 4 lie outside the tab, 0 is the rectangle and 2 the oscilloscope.
    for (const int position : { -1, 0, 2, 4 })
        EXPECT_FALSE (instrument.getLearnableControl (position).isValid()) << position;

    // With no tab at all, both lookups report nothing found, even though a button sits directly
    // under the panel.
    load ("<Vellichordium><ui><button/></ui></Vellichordium>");
    EXPECT_FALSE (instrument.getLearnableControl (0).isValid());
    EXPECT_EQ (instrument.getLearnPosition (instrument.uiTree.getChild (0)), -1);
}
} // namespace
