#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"

#include <gtest/gtest.h>

namespace
{
class InstrumentTest : public ::testing::Test
{
protected:
    VLAudioProcessor processor;
    VLInstrument& instrument { processor.instrument };

    void load (const juce::String& xml)
    {
        instrument.loadFromValueTree (nullptr, juce::ValueTree::fromXml (xml));
    }

    static juce::StringArray childTypes (const juce::ValueTree& tree)
    {
        juce::StringArray types;

        for (const auto& child : tree)
            types.add (child.getType().toString());

        return types;
    }
};

TEST_F (InstrumentTest, MissingSectionsAreAppendedInOrderAndCanBeUndone)
{
    EXPECT_EQ (childTypes (processor.parameterTree.state),
               juce::StringArray ({ "ui", "effects", "groups", "tags", "buses", "midi", "modulators", "noteSequences" }));

    auto preset = juce::ValueTree::fromXml ("<Vellichordium><midi/><groups/></Vellichordium>");
    processor.undoManager.beginNewTransaction();
    instrument.loadFromValueTree (nullptr, preset);

    EXPECT_EQ (childTypes (preset), juce::StringArray ({ "midi", "groups", "ui", "effects", "tags", "buses", "modulators", "noteSequences" }));
    EXPECT_EQ (instrument.midiTree, preset.getChild (0));
    EXPECT_EQ (instrument.busesTree, preset.getChild (5));

    processor.undoManager.undo();
    EXPECT_EQ (childTypes (preset), juce::StringArray ({ "midi", "groups" }));
}

TEST_F (InstrumentTest, InstrumentWideValuesAreReadFromTheGroupsSectionAndClamped)
{
    struct Case { const char* attributes; float gain, pan, tuning; int bendRange; };

    const Case cases[] =
    {
        { "", 1.0f, 0.0f, 0.0f, 2 },
        { "globalPan=\"250\" globalTuning=\"-50\" pitchBendRange=\"-3\" volume=\"-6dB\"", 0.501187f, 1.0f, -36.0f, 0 },
        { "globalPan=\"-30\" globalTuning=\"12.5\" pitchBendRange=\"60\" volume=\"40\"", 16.0f, -0.3f, 12.5f, 48 },
        { "volume=\"-200dB\"", 0.0f, 0.0f, 0.0f, 2 }
    };

    for (const auto& c : cases)
    {
        load ("<Vellichordium globalTuning=\"7\"><groups " + juce::String (c.attributes) + "/></Vellichordium>");
        EXPECT_NEAR (instrument.masterGain.load(), c.gain, 1.0e-5f) << c.attributes;
        EXPECT_FLOAT_EQ (instrument.globalPan.load(), c.pan) << c.attributes;
        EXPECT_FLOAT_EQ (instrument.globalTuning.load(), c.tuning) << c.attributes;
        EXPECT_EQ (instrument.pitchBendRange.load(), c.bendRange) << c.attributes;
    }

    // A change on the groups section is read at once.
    instrument.groupsTree.setProperty (VLIds::globalTuning, 3, nullptr);
    instrument.groupsTree.setProperty (VLIds::volume, "0.25", nullptr);
    EXPECT_FLOAT_EQ (instrument.globalTuning.load(), 3.0f);
    EXPECT_FLOAT_EQ (instrument.masterGain.load(), 0.25f);
}

TEST_F (InstrumentTest, TagsAreFoundByExactNameAndMissingOnesAreAddedWithoutUndo)
{
    load ("<Vellichordium><tags><tag name=\"pads\"/><tag name=\"keys\" volume=\"0.5\"/><tag name=\"pads\" volume=\"0.1\"/></tags></Vellichordium>");

    ASSERT_EQ (instrument.tags.size(), 2);     // the second "pads" is ignored
    EXPECT_FLOAT_EQ (instrument.tags[0]->volume.load(), 1.0f);
    EXPECT_EQ (instrument.findTag ("keys"), 1);
    EXPECT_EQ (instrument.findTag ("Keys"), -1);
    EXPECT_EQ (instrument.findTag (" keys"), -1);
    EXPECT_EQ (instrument.getTag (1), instrument.tags[1]);
    EXPECT_EQ (instrument.getTag (2), nullptr);
    EXPECT_EQ (instrument.getTag (-1), nullptr);

    processor.undoManager.clearUndoHistory();
    EXPECT_EQ (instrument.findOrAddTag ("keys"), 1);
    EXPECT_EQ (instrument.findOrAddTag ("Keys"), 2);
    EXPECT_EQ (instrument.findOrAddTag (""), 3);
    EXPECT_EQ (instrument.findOrAddTag (""), 3);

    const auto added = instrument.tagsTree.getChild (3);
    EXPECT_EQ (added.getType(), VLIds::tag);
    EXPECT_EQ (added[VLIds::name].toString(), "Keys");
    EXPECT_TRUE (added[VLIds::volume].isInt() && (int) added[VLIds::volume] == 1);
    EXPECT_TRUE (added[VLIds::pan].isInt() && (int) added[VLIds::pan] == 0);
    EXPECT_EQ (instrument.tags[2]->node, added);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (InstrumentTest, ControllerListsAreKeptOnlyWhenAskedTo)
{
    EXPECT_TRUE (instrument.getCCBindings (20, false)->isEmpty());
    EXPECT_EQ (instrument.ccBindings.count (20), 0u);

    const auto created = instrument.getCCBindings (20, true);
    EXPECT_EQ (instrument.getCCBindings (20, false), created);

    EXPECT_TRUE (instrument.getControlBindings (5)->isEmpty());
    EXPECT_EQ (instrument.controlBindings.count (5), 0u);
    EXPECT_NE (instrument.getControlBindings (5), instrument.getControlBindings (5));
}

TEST_F (InstrumentTest, MidiSectionBindingsAreBuiltPerControllerAndForVelocity)
{
    vltest::LogCapture log (VLLogger::debugLevel);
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
    EXPECT_EQ (instrument.ccBindings.size(), 3u);
    EXPECT_EQ (log.count ("Invalid CC Number -1 in MIDI bindings."), 1);

    ASSERT_EQ (instrument.velocityBindings.get()->size(), 2);
    EXPECT_EQ (instrument.velocityBindings.get()->getLast()->getSettings()->parameter, VLBindingParameter::FX_MIX);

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
    instrument.midiTree.getChildWithName (VLIds::velocity).removeChild (0, nullptr);
    ASSERT_EQ (instrument.velocityBindings.get()->size(), 1);
    ASSERT_EQ (heldByPlayer->size(), 2);
    EXPECT_EQ (heldByPlayer->getLast()->getSettings()->parameter, VLBindingParameter::FX_MIX);
}

TEST_F (InstrumentTest, ABindingAddedToAControllerDrivesItAtOnceUnlessTheNumberIsBad)
{
    load ("<Vellichordium><midi><cc number=\"7\"/><cc number=\"200\"/><cc number=\"-4\"/></midi></Vellichordium>");
    vltest::LogCapture log (VLLogger::errorLevel);

    instrument.midiTree.getChild (0).appendChild (juce::ValueTree::fromXml ("<binding parameter=\"AMP_VOLUME\"/>"), nullptr);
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

    EXPECT_FALSE (instrument.uiTree.getChild (1).getChild (0).hasProperty (VLIds::_index));

    const auto knob = instrument.getControlBindings (1);
    ASSERT_EQ (knob->size(), 2);
    EXPECT_EQ (knob->getFirst()->getSettings()->parameter, VLBindingParameter::FX_MIX);
    EXPECT_EQ (knob->getFirst()->getSettings()->inputMin, -1.0);
    EXPECT_EQ (knob->getFirst()->getSettings()->inputMax, 10.0);
    EXPECT_TRUE (instrument.getControlBindings (2)->isEmpty());     // buttons apply their states instead
    EXPECT_EQ (instrument.controlBindings.size(), 4u);
}

TEST_F (InstrumentTest, SettingsObjectsAreBuiltFromTheirSections)
{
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
} // namespace
