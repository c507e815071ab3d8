/*
 * Loads small preset trees into the instrument of a real processor and compares the values, lists
 * and lookup tables it derives from them. Most tests go through the fixture's load(), then read
 * the instrument's public state, then edit the same tree and read again, since the instrument
 * listens to its sections and follows edits at once. Lists that players read are checked twice,
 * once through a handle taken before an edit and once fresh, because a rebuild must swap in a new
 * list and leave the old one whole. Undo history is cleared before an action wherever a test has
 * to show whether that action can be undone.
 */
#include "foundation/bindings/VLBindingParameterIds.h"
#include "engine/players/VLOscillatorPlayer.h"
#include "engine/players/VLWavePlayer.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
class InstrumentTest : public ::testing::Test
{
protected:
    // Declared before the reference below, which is bound to a member of it. Each test gets a new
    // fixture, so no groups, bindings or undo steps carry over from one test to the next.
    VLAudioProcessor processor;
    VLInstrument& instrument { processor.instrument };

    // With the processor's own sampler, after unloading, as the file manager loads presets.
    void load (const juce::String& xml)
    {
        processor.sampler.clearAll();
        instrument.clear();
        // Malformed XML gives an invalid tree here rather than a parse error, so a typo in a
        // test's preset shows up only as failed expectations further on.
        instrument.loadFromValueTree (&processor.sampler, juce::ValueTree::fromXml (xml));
    }

    // Renders each group as name#index, so one comparison covers order, identity and stored index.
    // The index is not the position in the list: once "a#0" is removed, the remaining group still
    // reads "b#1".
    juce::StringArray groupNames() const
    {
        juce::StringArray names;

        for (auto* group : instrument.groups)
            names.add (group->groupTree[VLIds::name].toString() + "#" + juce::String (group->index));

        return names;
    }

    static juce::StringArray childTypes (const juce::ValueTree& tree)
    {
        juce::StringArray types;

        for (const auto& child : tree)
            types.add (child.getType().toString());

        return types;
    }
};

/** Counts the changes of one property of a tree. */
struct PropertyCounter : juce::ValueTree::Listener
{
    // The listener is attached to the member and not to the parameter, which has been moved from
    // by then. JUCE ties a listener to the ValueTree object it was added through, so that object
    // has to live as long as the counting does.
    PropertyCounter (juce::ValueTree treeToWatch, const juce::Identifier& propertyToCount, int& countToRaise)
        : tree (std::move (treeToWatch)), property (propertyToCount), count (countToRaise)
    {
        tree.addListener (this);
    }

    ~PropertyCounter() override { tree.removeListener (this); }

    // JUCE also reports changes in descendants here, and the changed tree is ignored, so a
    // property of the same name set on a child would be counted too.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override
    {
        count += changed == property ? 1 : 0;
    }

    juce::ValueTree tree;
    juce::Identifier property;
    // Refers to the caller's variable, which must be declared before the counter so that it
    // outlives it.
    int& count;
};

TEST_F (InstrumentTest, MissingSectionsAreAppendedInOrderAndCanBeUndone)
{
    // A new processor already holds all eight sections. This is also the order in which missing
    // ones are appended below.
    EXPECT_EQ (childTypes (processor.parameterTree.state),
               juce::StringArray ({ "ui", "effects", "groups", "tags", "buses", "midi", "modulators", "noteSequences" }));

    auto preset = juce::ValueTree::fromXml ("<Vellichordium><midi/><groups/></Vellichordium>");
    // Starts a transaction of its own, so the single undo() further down takes back the appended
    // sections and nothing earlier.
    processor.undoManager.beginNewTransaction();
    instrument.loadFromValueTree (&processor.sampler, preset);

    // Existing sections keep their places, even in an unusual order, and the six missing ones
    // follow in the standard order. That puts "buses" at position 5: midi 0, groups 1, ui 2,
    // effects 3, tags 4, buses 5.
    EXPECT_EQ (childTypes (preset), juce::StringArray ({ "midi", "groups", "ui", "effects", "tags", "buses", "modulators", "noteSequences" }));
    // Comparing two ValueTrees tests whether they share the same node, so this shows that the
    // instrument works on the preset itself and not on a copy.
    EXPECT_EQ (instrument.midiTree, preset.getChild (0));
    EXPECT_EQ (instrument.busesTree, preset.getChild (5));

    processor.undoManager.undo();
    EXPECT_EQ (childTypes (preset), juce::StringArray ({ "midi", "groups" }));
}

TEST_F (InstrumentTest, InstrumentWideValuesAreReadFromTheGroupsSectionAndClamped)
{
    struct Case { const char* attributes; float gain, pan, tuning; int bendRange; };

    // Pan is given in percent and kept as -1 to 1: 250 becomes 2.5 and is limited to 1, while -30
    // becomes -0.3. Tuning is limited to 36 either way, the bend range to 0 to 48 and the gain to
    // 16. A volume of -6dB is 10^(-6/20) = 0.501187. Text that is no number gives 0, a bare "dB"
    // counts as 0 dB and so as gain 1, and infinities end at the nearest limit.
    const Case cases[] =
    {
        { "", 1.0f, 0.0f, 0.0f, 2 },
        { "globalPan=\"250\" globalTuning=\"-50\" pitchBendRange=\"-3\" volume=\"-6dB\"", 0.501187f, 1.0f, -36.0f, 0 },
        { "globalPan=\"-30\" globalTuning=\"12.5\" pitchBendRange=\"60\" volume=\"40\"", 16.0f, -0.3f, 12.5f, 48 },
        { "volume=\"-200dB\"", 0.0f, 0.0f, 0.0f, 2 },
        { "volume=\"loud\" globalTuning=\"nan\" globalPan=\"nan\"", 0.0f, 0.0f, 0.0f, 2 },
        { "volume=\"dB\" globalTuning=\"-inf\" globalPan=\"inf\"", 1.0f, 1.0f, -36.0f, 2 }
    };

    for (const auto& c : cases)
    {
        // The tuning of 7 on the root element is a decoy. If it were read, the first case would
        // report 7 instead of the default 0.
        load ("<Vellichordium globalTuning=\"7\"><groups " + juce::String (c.attributes) + "/></Vellichordium>");
        EXPECT_NEAR (instrument.masterGain.load(), c.gain, 1.0e-5f) << c.attributes;
        EXPECT_FLOAT_EQ (instrument.globalPan.load(), c.pan) << c.attributes;
        EXPECT_FLOAT_EQ (instrument.globalTuning.load(), c.tuning) << c.attributes;
        EXPECT_EQ (instrument.pitchBendRange.load(), c.bendRange) << c.attributes;
    }

    // A change on the groups section is read at once.
    instrument.groupsTree.setProperty (VLIds::globalTuning, 3, nullptr);
    // A number without a unit is a plain gain factor, not decibels.
    instrument.groupsTree.setProperty (VLIds::volume, "0.25", nullptr);
    EXPECT_FLOAT_EQ (instrument.globalTuning.load(), 3.0f);
    EXPECT_FLOAT_EQ (instrument.masterGain.load(), 0.25f);
}

TEST_F (InstrumentTest, TagsAreFoundByExactNameAndMissingOnesAreAddedWithoutUndo)
{
    // The repeated "pads" stays in the tree but gets no entry in the list, so from here on list
    // positions and child positions differ by one. Its volume of 0.1 must not reach the first
    // "pads", which keeps the default of 1.
    load ("<Vellichordium><tags><tag name=\"pads\"/><tag name=\"keys\" volume=\"0.5\"/><tag name=\"pads\" volume=\"0.1\"/></tags></Vellichordium>");

    ASSERT_EQ (instrument.tags.size(), 2);     // the second "pads" is ignored
    EXPECT_FLOAT_EQ (instrument.tags[0]->volume.load(), 1.0f);
    EXPECT_EQ (instrument.findTag ("keys"), 1);
    EXPECT_EQ (instrument.findTag ("Keys"), -1);
    EXPECT_EQ (instrument.findTag (" keys"), -1);
    EXPECT_EQ (instrument.getTag (1), instrument.tags[1]);
    EXPECT_EQ (instrument.getTag (2), nullptr);
    EXPECT_EQ (instrument.getTag (-1), nullptr);

    // With the history empty, canUndo() at the end can only turn true if adding a tag went through
    // the undo manager.
    processor.undoManager.clearUndoHistory();
    EXPECT_EQ (instrument.findOrAddTag ("keys"), 1);
    EXPECT_EQ (instrument.findOrAddTag ("Keys"), 2);
    // An empty name is a name like any other: the first call adds a tag for it, the second finds
    // that tag again.
    EXPECT_EQ (instrument.findOrAddTag (""), 3);
    EXPECT_EQ (instrument.findOrAddTag (""), 3);

    // "Keys" is entry 2 in the list but child 3 in the tree, because the ignored second "pads"
    // still takes up child 2.
    const auto added = instrument.tagsTree.getChild (3);
    EXPECT_EQ (added.getType(), VLIds::tag);
    EXPECT_EQ (added[VLIds::name].toString(), "Keys");
    // The type is checked along with the value, since the cast to int would accept a double 1.0 as
    // well.
    EXPECT_TRUE (added[VLIds::volume].isInt() && (int) added[VLIds::volume] == 1);
    EXPECT_TRUE (added[VLIds::pan].isInt() && (int) added[VLIds::pan] == 0);
    EXPECT_EQ (instrument.tags[2]->node, added);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (InstrumentTest, ControllerListsAreKeptOnlyWhenAskedTo)
{
    // Asking for an unknown controller gives an empty list rather than null, so callers can loop
    // over it without a check. Only with true as the second argument is the new list stored and
    // returned again by later calls.
    EXPECT_TRUE (instrument.getCCBindings (20, false)->isEmpty());
    EXPECT_EQ (instrument.ccBindings.count (20), 0u);

    const auto created = instrument.getCCBindings (20, true);
    EXPECT_EQ (instrument.getCCBindings (20, false), created);

    EXPECT_TRUE (instrument.getControlBindings (5)->isEmpty());
    EXPECT_EQ (instrument.controlBindings.count (5), 0u);
    // Nothing is stored for an unknown control, so two calls give two separate empty lists. A
    // caller can't fill such a list and expect to find it again.
    EXPECT_NE (instrument.getControlBindings (5), instrument.getControlBindings (5));
}

TEST_F (InstrumentTest, MidiSectionBindingsAreBuiltPerControllerAndForVelocity)
{
    vltest::LogCapture log (VLLogger::debugLevel);
    // The number 64.7 is cut to 64 and a missing number means controller 0. The <velocity>
    // elements add up, one binding from each, whereas a second <cc> for controller 7 replaces the
    // first. The <note> inside <velocity> is skipped.
    load (R"(
        <Vellichordium>
          <midi>
            <cc number="64.7"><binding parameter="AMP_VOLUME"/></cc>
            <cc><binding parameter="PAN"/><binding parameter="VALUE"/></cc>
            <cc number="-1"><binding/></cc>
            <cc number="7"><binding parameter="X"/></cc>
            <cc number="7"><binding parameter="Y"/></cc>
            <velocity><binding level="group" type="effect"/><note/></velocity>
            <velocity><binding parameter="FX_MIX"/></velocity>
          </midi>
        </Vellichordium>)");

    ASSERT_EQ (instrument.getCCBindings (64, false)->size(), 1);
    ASSERT_EQ (instrument.getCCBindings (0, false)->size(), 2);
    ASSERT_EQ (instrument.getCCBindings (7, false)->size(), 1);     // the later element wins
    EXPECT_EQ (instrument.getCCBindings (7, false)->getFirst()->getSettings()->parameter, VLBindingParameter::Y);
    // Controllers 64, 0 and 7 have entries. The element numbered -1 is reported in the log and
    // gets none.
    EXPECT_EQ (instrument.ccBindings.size(), 3u);
    EXPECT_EQ (log.count ("Invalid CC Number -1 in MIDI bindings."), 1);

    ASSERT_EQ (instrument.velocityBindings.get()->size(), 2);
    EXPECT_EQ (instrument.velocityBindings.get()->getLast()->getSettings()->parameter, VLBindingParameter::FX_MIX);

    // Velocity reaches its bindings as a value from 0 to 1, so both input ends are set that way
    // without any attribute in the preset.
    for (auto* binding : *instrument.velocityBindings.get())
    {
        EXPECT_EQ (binding->getSettings()->inputMin, 0.0);
        EXPECT_EQ (binding->getSettings()->inputMax, 1.0);
    }

    // Removing a controller's binding rebuilds the tables from the tree.
    instrument.midiTree.getChild (1).removeChild (0, nullptr);
    EXPECT_EQ (instrument.getCCBindings (0, false)->size(), 1);
    EXPECT_EQ (instrument.getCCBindings (0, false)->getFirst()->getSettings()->parameter, VLBindingParameter::VALUE);

    // A player reading the velocity bindings at a note start keeps its list whole
    // while the message thread swaps in the rebuilt one.
    const auto heldByPlayer = instrument.velocityBindings.get();
    // Finds the first <velocity> only. Its one binding goes, so the rebuilt list has just FX_MIX
    // while the held list still has both.
    instrument.midiTree.getChildWithName (VLIds::velocity).removeChild (0, nullptr);
    ASSERT_EQ (instrument.velocityBindings.get()->size(), 1);
    ASSERT_EQ (heldByPlayer->size(), 2);
    EXPECT_EQ (heldByPlayer->getLast()->getSettings()->parameter, VLBindingParameter::FX_MIX);
}

TEST_F (InstrumentTest, ABindingAddedToAControllerDrivesItAtOnceUnlessTheNumberIsBad)
{
    load ("<Vellichordium><midi><cc number=\"7\"/><cc number=\"200\"/><cc number=\"-4\"/></midi></Vellichordium>");
    // Created after load(), so the message list compared at the end holds only what the three
    // appends report.
    vltest::LogCapture log (VLLogger::errorLevel);

    instrument.midiTree.getChild (0).appendChild (juce::ValueTree::fromXml ("<binding parameter=\"AMP_VOLUME\"/>"), nullptr);
    // 200 lies above the MIDI controller range of 0 to 127 and -4 below it. Both bindings stay in
    // the tree, but neither number gets an entry in the table.
    instrument.midiTree.getChild (1).appendChild (juce::ValueTree (VLIds::binding), nullptr);
    instrument.midiTree.getChild (2).appendChild (juce::ValueTree (VLIds::binding), nullptr);

    ASSERT_EQ (instrument.getCCBindings (7, false)->size(), 1);
    EXPECT_EQ (instrument.getCCBindings (7, false)->getFirst()->getSettings()->parameter, VLBindingParameter::AMP_VOLUME);
    EXPECT_EQ (instrument.ccBindings.size(), 1u);
    EXPECT_EQ (log.getNewMessages(), juce::StringArray ({
        "VLInstrument::valueTreeChildAdded just received a call to add a <cc> element with a bad controller number: 200",
        "VLInstrument::valueTreeChildAdded just received a call to add a <cc> element with a bad controller number: -4" }));
}

TEST_F (InstrumentTest, PanelElementsAreNumberedAndKnobsGetTheirBindings)
{
    // The knob carries an outdated _index of 7 although it is the second child, so loading has to
    // overwrite it with 1. Its minValue and maxValue become the input range of its bindings, and
    // the <state> between the two bindings is skipped.
    load (R"(
        <Vellichordium>
          <ui>
            <tab>
              <rectangle/>
              <labeled-knob minValue="-1" maxValue="10" _index="7">
                <binding parameter="FX_MIX"/><state/><binding parameter="PAN"/>
              </labeled-knob>
              <button><binding/></button>
              <control/>
            </tab>
            <tab><labeledKnob><binding/></labeledKnob></tab>
          </ui>
        </Vellichordium>)");

    const auto tab = instrument.uiTree.getChild (0);

    for (int position = 0; position < tab.getNumChildren(); ++position)
        EXPECT_EQ ((int) tab.getChild (position)[VLIds::_index], position);

    // Loading numbers the first tab only. Controls in other tabs get their numbers when
    // getControlIndex() is first asked about one of them.
    EXPECT_FALSE (instrument.uiTree.getChild (1).getChild (0).hasProperty (VLIds::_index));

    const auto knob = instrument.getControlBindings (1);
    ASSERT_EQ (knob->size(), 2);
    EXPECT_EQ (knob->getFirst()->getSettings()->parameter, VLBindingParameter::FX_MIX);
    EXPECT_EQ (knob->getFirst()->getSettings()->inputMin, -1.0);
    EXPECT_EQ (knob->getFirst()->getSettings()->inputMax, 10.0);
    EXPECT_TRUE (instrument.getControlBindings (2)->isEmpty());     // buttons apply their states instead
    // One entry for each child of the first tab, including those without bindings. The lookups
    // above can't have added entries, since asking for a control stores nothing.
    EXPECT_EQ (instrument.controlBindings.size(), 4u);
}

TEST_F (InstrumentTest, SettingsObjectsAreBuiltFromTheirSections)
{
    // Elements of another type are skipped without leaving a gap, so "chorus" is setting 1
    // although it is child 2 of its section.
    load (R"(
        <Vellichordium>
          <effects><effect type="reverb"/><binding/><effect type="chorus"/></effects>
          <buses><bus busVolume="0.5"/><group/><bus/></buses>
        </Vellichordium>)");

    ASSERT_EQ (instrument.effectSettings.size(), 2);
    EXPECT_EQ (instrument.effectSettings[1]->type, VLEffectSetting::EffectType::chorus);
    ASSERT_EQ (instrument.busSettings.size(), 2);
    EXPECT_FLOAT_EQ (instrument.busSettings[0]->busVolume.load(), 0.5f);

    instrument.clear();
    EXPECT_TRUE (instrument.effectSettings.isEmpty());
    EXPECT_TRUE (instrument.busSettings.isEmpty());
    EXPECT_TRUE (instrument.tags.isEmpty());
    EXPECT_TRUE (instrument.ccBindings.empty());
    // The derived lists are emptied, yet the instrument still holds a valid preset tree, so code
    // that reads it between two presets doesn't meet an invalid one.
    EXPECT_TRUE (instrument.presetTree.isValid());
}

TEST_F (InstrumentTest, ClearingMappedKeysUnmarksEveryKey)
{
    for (auto& key : instrument.mappedKeys)
        key = true;

    instrument.clearMappedKeys();

    for (const auto& key : instrument.mappedKeys)
        EXPECT_FALSE (key.load());
}
TEST_F (InstrumentTest, SettersClampAndWriteTheGroupsSectionOnlyWhenAsked)
{
    load ("<Vellichordium><groups globalTuning=\"2\" volume=\"1\"/></Vellichordium>");

    int tuningWrites = 0;
    PropertyCounter counter (instrument.groupsTree, VLIds::globalTuning, tuningWrites);

    processor.undoManager.clearUndoHistory();
    // The second call writes a value equal to the stored one. JUCE sends no change message for
    // that, so the counter stays at 1.
    instrument.setGlobalTuning (-7.5f, true);
    instrument.setGlobalTuning (-7.5f, true);
    EXPECT_EQ (tuningWrites, 1);
    EXPECT_FLOAT_EQ (instrument.globalTuning.load(), -7.5f);
    EXPECT_TRUE (instrument.groupsTree[VLIds::globalTuning].isDouble());
    EXPECT_EQ ((double) instrument.groupsTree[VLIds::globalTuning], -7.5);
    // Tuning is written past the undo manager, unlike the volume further down.
    EXPECT_FALSE (processor.undoManager.canUndo());

    // The limit is applied before the write, so the tree gets 36 and not the 50 that was asked
    // for.
    instrument.setGlobalTuning (50.0f, true);
    EXPECT_FLOAT_EQ (instrument.globalTuning.load(), 36.0f);
    EXPECT_EQ ((double) instrument.groupsTree[VLIds::globalTuning], 36.0);

    // With false only the live value changes, and the tree keeps the last written 36.
    instrument.setGlobalTuning (4.0f, false);
    EXPECT_FLOAT_EQ (instrument.globalTuning.load(), 4.0f);
    EXPECT_EQ ((double) instrument.groupsTree[VLIds::globalTuning], 36.0);

    struct VolumeCase { float gain; const char* written; float stored; };

    // The text is 20 * log10(gain) with -100dB as its floor, so 0.5 gives -6.0206dB. A gain of 40
    // is limited to 16 first and therefore written as 24.0824dB. For 1.0e-7 the text stops at the
    // floor but the live gain keeps its exact value, so it must not be replaced by what the
    // written text reads back as.
    const VolumeCase volumes[] =
    {
        { 0.0f, "-100dB", 0.0f },
        { 1.0e-7f, "-100dB", 1.0e-7f },
        { 1.0f, "0dB", 1.0f },
        { 0.5f, "-6.0206dB", 0.5f },
        { 40.0f, "24.0824dB", 16.0f },
        { -1.0f, "-100dB", 0.0f }
    };

    for (const auto& c : volumes)
    {
        instrument.setGlobalVolume (c.gain, true);
        EXPECT_EQ (instrument.groupsTree[VLIds::volume].toString(), c.written) << c.gain;
        EXPECT_FLOAT_EQ (instrument.masterGain.load(), c.stored) << c.gain;
    }

    // The volume write is undoable, and the gain follows the undo.
    processor.undoManager.beginNewTransaction();
    instrument.setGlobalVolume (0.25f, true);
    processor.undoManager.undo();
    EXPECT_EQ (instrument.groupsTree[VLIds::volume].toString(), "-100dB");
    EXPECT_FLOAT_EQ (instrument.masterGain.load(), 0.0f);

    instrument.setGlobalVolume (0.25f, false);
    EXPECT_FLOAT_EQ (instrument.masterGain.load(), 0.25f);
    EXPECT_EQ (instrument.groupsTree[VLIds::volume].toString(), "-100dB");

    // The setter takes the -1 to 1 scale directly, not the percent used in the preset.
    instrument.setGlobalPan (-3.0f);
    EXPECT_FLOAT_EQ (instrument.globalPan.load(), -1.0f);
    // Comparisons with NaN are false, so a plain clamp would let it through. It has to be turned
    // into the centre position separately.
    instrument.setGlobalPan (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (instrument.globalPan.load(), 0.0f);
    instrument.setPitchBendRange (99);
    EXPECT_EQ (instrument.pitchBendRange.load(), 48);
    instrument.setPitchBendRange (-1);
    EXPECT_EQ (instrument.pitchBendRange.load(), 0);
}

TEST_F (InstrumentTest, GroupsAddedOrRemovedAtRunTimeFollowTheirElements)
{
    struct Case { const char* groups; juce::StringArray before; };

    // The second case puts other elements between the groups, so that positions in the section and
    // in the group list differ: "a" is child 1 but group 0, and "b" is child 3 but group 1.
    const Case cases[] =
    {
        { "<group name='a'/><group name='b'/>", { "a#0", "b#1" } },
        { "<label/><group name='a'/><effects/><group name='b'/>", { "a#0", "b#1" } }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.groups);
        load ("<Vellichordium><groups>" + juce::String (c.groups) + "</groups></Vellichordium>");
        ASSERT_EQ (groupNames(), c.before);

        // Right after "a": the second group element, whatever else the section holds.
        auto& section = instrument.groupsTree;
        // In the second case this is child 2, while the new group must become entry 1 of the list.
        // Using the child position as the list position would place it after "b".
        const auto afterA = section.indexOf (section.getChildWithProperty (VLIds::name, "a")) + 1;
        juce::ValueTree added (VLIds::group);
        added.setProperty (VLIds::name, "new", nullptr);
        section.addChild (added, afterA, nullptr);

        // The new group takes index 1 and "b" keeps the index it was loaded with, so two groups
        // share a number for now. Existing groups are not renumbered by an insertion.
        EXPECT_EQ (groupNames(), juce::StringArray ({ "a#0", "new#1", "b#1" }));
        EXPECT_EQ (instrument.groups[1]->groupTree, added);

        // Non-group children and group elements outside the section change no group.
        section.removeChild (section.getChildWithName (VLIds::effects), nullptr);
        // Child 0 is the group "a" in the first case and the label in the second. A <group> nested
        // in either is not a direct child of the section and must not become a group.
        section.getChild (0).appendChild (juce::ValueTree (VLIds::group), nullptr);
        instrument.busesTree.appendChild (juce::ValueTree (VLIds::group), nullptr);
        instrument.busesTree.removeChild (0, nullptr);
        EXPECT_EQ (instrument.groups.size(), 3);

        section.removeChild (added, nullptr);
        EXPECT_EQ (groupNames(), juce::StringArray ({ "a#0", "b#1" }));

        section.removeChild (section.getChildWithProperty (VLIds::name, "a"), nullptr);
        EXPECT_EQ (groupNames(), juce::StringArray ({ "b#1" }));
    }
}

TEST_F (InstrumentTest, AGroupEditedAtRunTimeChangesOnlyItsOwnChainsInEveryPlayer)
{
    load ("<Vellichordium><groups><group name='a'><effects><effect type='lowpass'/></effects></group>"
          "<group name='b'><effects><effect type='gain'/><effect type='highpass'/></effects></group></groups></Vellichordium>");

    // As the file manager does once a preset is in: every player gets every group's chain.
    auto& sampler = processor.sampler;
    sampler.rebuildFromInstrument();
    auto& section = instrument.groupsTree;
    // Without players the chain lists would be empty and comparing them would prove nothing, so
    // the test stops here if either kind is missing.
    ASSERT_GT (sampler.getNumWavePlayers(), 0);
    ASSERT_GT (sampler.getNumOscillatorPlayers(), 0);

    // Every player's chain of a group: null when one player lacks it, so one check covers all.
    auto chainsOf = [&] (const VLGroup* group)
    {
        // Wave players come first, then oscillator players, always in the same order, so two lists
        // taken at different times can be compared entry by entry.
        std::vector<VLPlayerEffectChains::ChainPtr> chains;

        for (int i = 0; i < sampler.getNumWavePlayers(); ++i)
            chains.push_back (sampler.getWavePlayer (i)->getEffectChains().find (group));

        for (int i = 0; i < sampler.getNumOscillatorPlayers(); ++i)
            chains.push_back (sampler.getOscillatorPlayer (i)->getEffectChains().find (group));

        return chains;
    };

    // The effects in each player's chain of the group (-1: no chain); a chain rebuilt with
    // fewer effects keeps its slots, empty.
    auto effectsInEveryPlayer = [&] (const VLGroup* group)
    {
        // A set merges equal counts, so { 1 } means that every player has exactly one effect for
        // the group. If one player lacked the chain, the result would be { -1, 1 }.
        std::set<int> counts;

        for (const auto& chain : chainsOf (group))
        {
            auto effects = chain != nullptr ? 0 : -1;

            for (int slot = 0; chain != nullptr && slot < chain->getNumSlots(); ++slot)
                effects += chain->getProcessor (slot) != nullptr ? 1 : 0;

            counts.insert (effects);
        }

        return counts;
    };

    // Both pointers are used across all later edits, which relies on a group object staying in
    // place while its neighbours come and go.
    auto* a = instrument.groups[0];
    auto* b = instrument.groups[1];
    const auto chainsOfA = chainsOf (a), chainsOfB = chainsOf (b);
    EXPECT_EQ (effectsInEveryPlayer (a), std::set<int> { 1 });
    EXPECT_EQ (effectsInEveryPlayer (b), std::set<int> { 2 });

    struct Step { const char* what; std::function<void()> edit; int effectsOfNew; };
    auto added = juce::ValueTree::fromXml ("<group name='new'><effects><effect type='gain'/></effects></group>");

    // The steps build on each other and must run in this order, all on the same tree: it enters
    // the section with one effect, loses its effects section, then gets one with three effects.
    const Step steps[] =
    {
        { "group inserted", [&] { section.addChild (added, 1, nullptr); }, 1 },
        { "effects section removed", [&] { added.removeChild (added.getChildWithName (VLIds::effects), nullptr); }, 0 },
        { "effects section added", [&] { added.appendChild (juce::ValueTree::fromXml ("<effects><effect type='lowpass'/>"
                                                                                       "<effect type='gain'/><effect type='gain'/></effects>"), nullptr); }, 3 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.edit();
        ASSERT_EQ (instrument.groups.size(), 3);
        EXPECT_EQ (effectsInEveryPlayer (instrument.groups[1]), std::set<int> { step.effectsOfNew });

        // The other groups keep the very chains they had.
        EXPECT_EQ (chainsOf (a), chainsOfA);
        EXPECT_EQ (chainsOf (b), chainsOfB);
    }

    // Taken before the removal, since the list no longer offers the group afterwards. From then on
    // it serves only as the key for looking up chains.
    const auto* removed = instrument.groups[1];
    section.removeChild (added, nullptr);
    EXPECT_EQ (effectsInEveryPlayer (removed), std::set<int> { -1 });
    EXPECT_EQ (chainsOf (a), chainsOfA);
    EXPECT_EQ (chainsOf (b), chainsOfB);
}

TEST_F (InstrumentTest, ATagNamedByAZoneIsAddedOnceOutsideTheUndoHistory)
{
    // All eight sections are present on purpose. Appending a missing one can be undone, which
    // would fill the history and spoil the final check. Both samples name "fresh", but it may be
    // added only once.
    auto preset = juce::ValueTree::fromXml (R"(
        <Vellichordium>
          <ui/><effects/><tags><tag name="keys"/></tags><buses/><midi/><modulators/><noteSequences/>
          <groups><group tags="keys"><sample path="missing.wav" tags="fresh"/><sample path="missing.wav" tags="fresh,keys"/></group></groups>
        </Vellichordium>)");

    processor.undoManager.clearUndoHistory();
    instrument.loadFromValueTree (&processor.sampler, preset);

    EXPECT_EQ (instrument.tags.size(), 2);
    EXPECT_EQ (instrument.findTag ("fresh"), 1);
    ASSERT_EQ (instrument.tagsTree.getNumChildren(), 2);
    EXPECT_EQ (instrument.tagsTree.getChild (1)[VLIds::name].toString(), "fresh");
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (InstrumentTest, MappedKeysAreThoseSomeZoneOrOscillatorPlays)
{
    load ("<Vellichordium/>");
    // A mark set by hand on a key that nothing plays must be gone after the update, which shows
    // that the update starts from an empty table.
    instrument.markKeyMapped (5);
    instrument.updateMappedKeys();

    for (const auto& key : instrument.mappedKeys)
        EXPECT_FALSE (key.load());

    load (R"(
        <Vellichordium>
          <groups>
            <group><sample path="missing.wav" loNote="40" hiNote="42"/></group>
            <group><oscillator loNote="100" hiNote="100"/><sample path="missing.wav" loNote="41" hiNote="41"/></group>
          </groups>
        </Vellichordium>)");
    instrument.updateMappedKeys();

    // The first group covers 40 to 42 and the second adds 100. Key 41 is covered twice and simply
    // stays marked.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (instrument.mappedKeys[(size_t) note].load(), (note >= 40 && note <= 42) || note == 100) << note;
}

TEST_F (InstrumentTest, NoteMappingsSwallowTheirRangesAndReportBadElements)
{
    vltest::LogCapture log (VLLogger::debugLevel);
    // "72-70" runs backwards and so covers no note, but it still counts as a mapping. C5 is note
    // 84 and isn't swallowed because it reacts to note-off only. A missing note attribute means
    // note 0. Note 128 and the event type "noteon" are rejected, which leaves seven mappings out
    // of nine <note> elements.
    load (R"(
        <Vellichordium>
          <midi>
            <note note="60-62" swallowNotes="1"><binding/><binding/></note>
            <note note="72-70" swallowNotes="1"/>
            <note note="C5" swallowNotes="1" eventType="note_off"/>
            <note note="80" swallowNotes="1" enabled="0"/>
            <note note="90" swallowNotes="1" eventType="note_on"/>
            <note note="100"/>
            <note swallowNotes="1"/>
            <note note="128" swallowNotes="1"/>
            <note note="50" eventType="noteon" swallowNotes="1"/>
            <cc number="-1"/>
          </midi>
        </Vellichordium>)");

    juce::Array<int> swallowed;

    // Starts at -1 and ends at 128 so that numbers just outside the MIDI range are asked about
    // too; they must give false.
    for (int note = -1; note <= 128; ++note)
        if (instrument.shouldSwallowNote (note))
            swallowed.add (note);

    EXPECT_EQ (swallowed, juce::Array<int> ({ 0, 60, 61, 62, 90 }));

    const auto mappings = instrument.getNoteMappings();
    ASSERT_EQ (mappings->size(), 7u);
    EXPECT_EQ (mappings->front()->bindings.size(), 2);
    EXPECT_FALSE ((*mappings)[2]->reactsToNoteOn);
    EXPECT_TRUE ((*mappings)[2]->reactsToNoteOff);
    EXPECT_EQ ((*mappings)[2]->lowNote, 84);

    const juce::StringArray expectedErrors { "Invalid MIDI Note 128 in MIDI bindings.",
                                             "Invalid eventType noteon in MIDI bindings.",
                                             "Invalid CC Number -1 in MIDI bindings." };

    juce::StringArray shownAsErrors;

    // Bad elements have to reach the user as well as the log, so the same texts are looked for
    // among the error messages of the file manager's progress.
    for (const auto& message : processor.fileManager.getProgress().popMessages())
        if (message.isError)
            shownAsErrors.add (message.text);

    for (const auto& text : expectedErrors)
    {
        EXPECT_EQ (log.count (text), 1) << text;
        EXPECT_TRUE (shownAsErrors.contains (text)) << text;
    }

    // Each mapped element carries its mapping's identity; a rebuild keeps it and
    // swaps in a new list, leaving the one a reader holds whole.
    const auto firstElement = instrument.midiTree.getChild (0);
    const auto uid = firstElement[VLIds::_uid].toString();
    EXPECT_EQ (uid, mappings->front()->uid);
    EXPECT_EQ (uid.length(), 11);

    instrument.midiTree.appendChild (juce::ValueTree::fromXml ("<velocity><binding/></velocity>"), nullptr);
    // Taking the binding out of the <velocity> just appended is what triggers the rebuild. No
    // <note> element is touched, so its mappings must come out the same.
    instrument.midiTree.getChild (instrument.midiTree.getNumChildren() - 1).removeChild (0, nullptr);

    const auto rebuilt = instrument.getNoteMappings();
    ASSERT_NE (rebuilt, mappings);
    ASSERT_EQ (rebuilt->size(), 7u);
    EXPECT_EQ (rebuilt->front()->uid, uid);
    EXPECT_EQ (rebuilt->front()->bindings.size(), 2);
    EXPECT_EQ (firstElement[VLIds::_uid].toString(), uid);
    EXPECT_EQ (mappings->front()->bindings.size(), 2);

    // A newly loaded preset starts afresh: every element gets a new identity.
    load (firstElement.getParent().getParent().toXmlString());
    EXPECT_EQ (instrument.getNoteMappings()->size(), 7u);
    EXPECT_NE (instrument.midiTree.getChild (0)[VLIds::_uid].toString(), uid);

    instrument.clear();
    EXPECT_FALSE (instrument.shouldSwallowNote (60));
}

TEST_F (InstrumentTest, AControlIsNumberedByItsPositionInItsOwnTab)
{
    load (R"(
        <Vellichordium>
          <ui>
            <tab><label/><labeledKnob/></tab>
            <tab><image/><button/><labeledKnob/></tab>
            <tab><button/></tab>
          </ui>
        </Vellichordium>)");

    auto secondTab = instrument.uiTree.getChild (1);
    auto thirdTab = instrument.uiTree.getChild (2);
    EXPECT_FALSE (secondTab.getChild (1).hasProperty (VLIds::_index));

    // Asking for one control numbers its whole tab, as the loop below confirms, and leaves the
    // other tabs alone.
    EXPECT_EQ (instrument.getControlIndex (secondTab.getChild (1)), 1);

    for (int position = 0; position < secondTab.getNumChildren(); ++position)
        EXPECT_EQ ((int) secondTab.getChild (position)[VLIds::_index], position);

    EXPECT_FALSE (thirdTab.getChild (0).hasProperty (VLIds::_index));

    // A number that is already there is returned as it stands: 9, although the control sits at
    // position 2.
    secondTab.getChild (2).setProperty (VLIds::_index, 9, nullptr);
    EXPECT_EQ (instrument.getControlIndex (secondTab.getChild (2)), 9);
    // This button has no parent and so no position in a tab.
    EXPECT_EQ (instrument.getControlIndex (juce::ValueTree (VLIds::button)), -1);
}

} // namespace
