/*
 * Checks how output names become bus indices, and how sample tags and audio buses mirror their
 * tree nodes. Both settings read their node when they are built and follow property changes made
 * through any handle to it. They differ once a property is removed: a tag goes back to its
 * defaults, while a bus reads the missing value as 0. A bus also owns an effects child, which it
 * creates through the undo manager if there is none, and builds its list of effect settings from
 * it at construction.
 */
#include "foundation/presetsettings/VLAudioBusSetting.h"
#include "foundation/ids/VLIds.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"
#include "foundation/presetsettings/VLSampleTag.h"
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (OutputBusIndex, NamesMapToIndicesWithoutRegardToCase)
{
    // Index 0 means no output, 1 the main output, 2 to 17 the aux outputs and 18 to 33 the buses,
    // so aux 16 is 16 + 1 = 17 and bus 3 is 3 + 17 = 20. Bus names count only when the flag allows
    // them. Apart from case the name must match exactly: a leading zero, an outer space or a
    // trailing character gives 0.
    const std::tuple<const char*, bool, int> cases[] =
    {
        { "MAIN_OUTPUT", false, 1 },            { "main_output", true, 1 },          { "Main_Output", false, 1 },
        { "AUX_STEREO_OUTPUT_1", false, 2 },    { "aux_stereo_output_16", false, 17 }, { "AUX_STEREO_OUTPUT_17", true, 0 },
        { "AUX_STEREO_OUTPUT_0", true, 0 },     { "BUS_1", true, 18 },               { "bus_16", true, 33 },
        { "BUS_3", true, 20 },                  { "BUS_3", false, 0 },               { "BUS_17", true, 0 },
        { "NO_OUTPUT", true, 0 },               { "", true, 0 },                     { " MAIN_OUTPUT", true, 0 },
        { "AUX_STEREO_OUTPUT_", true, 0 },      { "Aux_Stereo_Output_07", true, 0 }, { "BUS_", true, 0 },
        { "bus_2x", true, 0 },                  { "AUX_STEREO_OUTPUT_3 ", true, 0 }, { "Bus_9", true, 26 }
    };

    for (const auto& [name, allowBuses, expected] : cases)
        EXPECT_EQ (outputBusIndexFromName (name, allowBuses), expected) << name << " buses " << allowBuses;
}

TEST (SampleTag, ReadsItsNodeWithDefaultsAndFollowsChanges)
{
    auto node = juce::ValueTree::fromXml ("<tag name=\"pads\" volume=\"0.5\" enabled=\"0\"/>");
    VLSampleTag tag (node);

    EXPECT_EQ (tag.name, "pads");
    EXPECT_FALSE (tag.enabled.load());
    EXPECT_FLOAT_EQ (tag.volume.load(), 0.5f);
    EXPECT_EQ (tag.polyphony.load(), -1);

    // The number comes as text, as it would from XML, and still has to be parsed.
    node.setProperty (VLIds::polyphony, "4", nullptr);
    node.setProperty (VLIds::name, "strings", nullptr);
    EXPECT_EQ (tag.polyphony.load(), 4);
    EXPECT_EQ (tag.name, "strings");

    // Removed properties return to their defaults.
    for (auto* property : { &VLIds::name, &VLIds::enabled, &VLIds::volume, &VLIds::polyphony })
        node.removeProperty (*property, nullptr);

    EXPECT_EQ (tag.name, "");
    EXPECT_TRUE (tag.enabled.load());
    EXPECT_FLOAT_EQ (tag.volume.load(), 1.0f);
    EXPECT_EQ (tag.polyphony.load(), -1);

    // Unreadable text is not the same as a missing property: it gives volume 0, not the default of
    // 1.
    node.setProperty (VLIds::volume, "loud", nullptr);
    EXPECT_FLOAT_EQ (tag.volume.load(), 0.0f);
}

// The bus takes pointers to the file manager and the undo manager. Both live in the fixture and so
// outlast the bus that each test declares locally.
class BusSettingTest : public ::testing::Test
{
protected:
    VLAudioProcessor processor;
    juce::UndoManager undoManager;
};

TEST_F (BusSettingTest, ABusWithoutPropertiesRoutesNowhereAtFullVolume)
{
    juce::ValueTree node (VLIds::bus);
    VLAudioBusSetting bus (&processor.fileManager, &undoManager, node);

    EXPECT_FLOAT_EQ (bus.busVolume.load(), 1.0f);

    // Target 0 is the index for no output.
    for (const auto& output : bus.outputs)
    {
        EXPECT_EQ (output.target.load(), 0);
        EXPECT_FLOAT_EQ (output.volume.load(), 1.0f);
    }

    EXPECT_TRUE (bus.effectSettings.isEmpty());
}

TEST_F (BusSettingTest, ReadsVolumesTargetsAndItsEffectsInNodeOrder)
{
    // Property names count outputs from 1 and the array from 0, so output8Target lands in
    // outputs[7]. The binding between the two effects must be skipped without leaving a gap in the
    // list.
    auto node = juce::ValueTree::fromXml (R"(
        <bus busVolume="0.8" output1Target="AUX_STEREO_OUTPUT_2" output1Volume="0.5"
             output2Target="BUS_3" output8Target="main_output" output8Volume="2.5">
          <effects>
            <effect type="reverb"/>
            <binding/>
            <effect type="delay" feedback="0.25"/>
          </effects>
        </bus>)");

    VLAudioBusSetting bus (&processor.fileManager, &undoManager, node);

    EXPECT_FLOAT_EQ (bus.busVolume.load(), 0.8f);
    EXPECT_EQ (bus.outputs[0].target.load(), 3);
    EXPECT_FLOAT_EQ (bus.outputs[0].volume.load(), 0.5f);
    EXPECT_EQ (bus.outputs[1].target.load(), 0);           // buses cannot route to buses
    EXPECT_EQ (bus.outputs[7].target.load(), 1);
    EXPECT_FLOAT_EQ (bus.outputs[7].volume.load(), 2.5f);  // not clamped

    // Ends the test on a wrong count before the elements are dereferenced.
    ASSERT_EQ (bus.effectSettings.size(), 2);
    EXPECT_EQ (bus.effectSettings[0]->type, VLEffectSetting::EffectType::reverb);
    EXPECT_EQ (bus.effectSettings[1]->type, VLEffectSetting::EffectType::delay);
    EXPECT_FLOAT_EQ (bus.effectSettings[1]->feedback, 0.25f);
    EXPECT_EQ (bus.effectsNode, node.getChildWithName (VLIds::effects));
}

TEST_F (BusSettingTest, AMissingEffectsChildIsCreatedUndoably)
{
    juce::ValueTree node (VLIds::bus);
    // Puts the child made by the constructor into a transaction of its own, so that a single undo
    // takes away just that.
    undoManager.beginNewTransaction();
    VLAudioBusSetting bus (&processor.fileManager, &undoManager, node);

    ASSERT_EQ (node.getNumChildren(), 1);
    EXPECT_EQ (node.getChild (0), bus.effectsNode);

    undoManager.undo();
    EXPECT_EQ (node.getNumChildren(), 0);
}

TEST_F (BusSettingTest, ChangesAreReadAndRemovedPropertiesReadAsZero)
{
    auto node = juce::ValueTree::fromXml ("<bus busVolume=\"0.8\" output3Target=\"MAIN_OUTPUT\"/>");
    VLAudioBusSetting bus (&processor.fileManager, &undoManager, node);

    node.setProperty (VLIds::output3Volume, "0.25", nullptr);
    node.setProperty (VLIds::output3Target, "AUX_STEREO_OUTPUT_16", nullptr);
    EXPECT_FLOAT_EQ (bus.outputs[2].volume.load(), 0.25f);
    EXPECT_EQ (bus.outputs[2].target.load(), 17);

    // A bus built without these properties would have volumes of 1; removing them later gives 0
    // and so silences the bus.
    node.removeProperty (VLIds::busVolume, nullptr);
    node.removeProperty (VLIds::output3Volume, nullptr);
    node.removeProperty (VLIds::output3Target, nullptr);
    EXPECT_FLOAT_EQ (bus.busVolume.load(), 0.0f);
    EXPECT_FLOAT_EQ (bus.outputs[2].volume.load(), 0.0f);
    EXPECT_EQ (bus.outputs[2].target.load(), 0);
}

TEST_F (BusSettingTest, ACopyIsASnapshotSharingTheEffectSettings)
{
    auto node = juce::ValueTree::fromXml ("<bus busVolume=\"0.8\"><effects><effect type=\"gain\"/></effects></bus>");
    VLAudioBusSetting bus (&processor.fileManager, &undoManager, node);
    // The copy keeps the values of this moment and does not follow the node, though it refers to
    // the same one. Its effect settings are the same objects as those of the original, so a change
    // to one of them shows in both.
    const VLAudioBusSetting copy (bus);

    node.setProperty (VLIds::busVolume, 0.1, nullptr);
    // Adds a second effect node to the effects child; neither list grows.
    node.getChild (0).appendChild (juce::ValueTree (VLIds::effect), nullptr);

    EXPECT_FLOAT_EQ (bus.busVolume.load(), 0.1f);
    EXPECT_FLOAT_EQ (copy.busVolume.load(), 0.8f);
    EXPECT_EQ (copy.node, bus.node);
    ASSERT_EQ (copy.effectSettings.size(), 1);
    EXPECT_EQ (copy.effectSettings[0], bus.effectSettings[0]);
    EXPECT_EQ (bus.effectSettings.size(), 1);       // built once, at construction
}
} // namespace
