/*
 * Keeps a bus node's volume, output routes and effect settings as members fed from the tree.
 * Construction and later change callbacks both go through readProperty, so a given text yields the
 * same value either way. The volumes and targets are atomics, each stored and loaded on its own
 * rather than as a group. isListening records whether the object registered with its node, and so
 * whether the destructor has to undo that.
 */
#include "foundation/presetsettings/VLAudioBusSetting.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/presetsettings/VLOutputBusIndex.h"

namespace
{
// Entry i belongs to outputs[i]. readProperty indexes this table and the next up to numOutputs, so
// both need that many entries in the same order.
const juce::Identifier* const outputTargetIds[] =
{
    &VLIds::output1Target, &VLIds::output2Target, &VLIds::output3Target, &VLIds::output4Target,
    &VLIds::output5Target, &VLIds::output6Target, &VLIds::output7Target, &VLIds::output8Target
};

const juce::Identifier* const outputVolumeIds[] =
{
    &VLIds::output1Volume, &VLIds::output2Volume, &VLIds::output3Volume, &VLIds::output4Volume,
    &VLIds::output5Volume, &VLIds::output6Volume, &VLIds::output7Volume, &VLIds::output8Volume
};
} // namespace

// std::atomic cannot be copied, so each value is loaded and stored separately. Copying the outputs
// array relies on this constructor.
VLAudioBusSetting::Output::Output (const Output& other) noexcept
    : target (other.target.load()),
      volume (other.volume.load())
{
}

VLAudioBusSetting::Output& VLAudioBusSetting::Output::operator= (const Output& other) noexcept
{
    target = other.target.load();
    volume = other.volume.load();
    return *this;
}

VLAudioBusSetting::VLAudioBusSetting (VLResourcePathResolver* fileManagerToUse, juce::UndoManager* undoManagerToUse, juce::ValueTree nodeToUse)
    : fileManager (fileManagerToUse),
      undoManager (undoManagerToUse),
      node (std::move (nodeToUse))
{
    effectsNode = node.getChildWithName (VLIds::effects);

    if (! effectsNode.isValid())
    {
        effectsNode = juce::ValueTree (VLIds::effects);
        node.appendChild (effectsNode, undoManager);
    }

    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto property = node.getPropertyName (i);
        readProperty (property, node[property]);
    }

    jassert (fileManager != nullptr);

    if (fileManager != nullptr)
        for (const auto& child : effectsNode)
            if (child.hasType (VLIds::effect))
                effectSettings.add (std::make_shared<VLEffectSetting> (*fileManager, child));

    // Registered last, so that neither the appended child nor the reading above calls back into a
    // half-built object.
    node.addListener (this);
    isListening = true;
}

// isListening keeps its default of false, so the copy's destructor removes nothing. The node still
// refers to the same tree data as the original's.
VLAudioBusSetting::VLAudioBusSetting (const VLAudioBusSetting& other)
    : juce::ValueTree::Listener(),
      fileManager (other.fileManager),
      undoManager (other.undoManager),
      node (other.node),
      effectsNode (other.effectsNode),
      busVolume (other.busVolume.load()),
      outputs (other.outputs),
      effectSettings (other.effectSettings)
{
}

VLAudioBusSetting::~VLAudioBusSetting()
{
    if (isListening)
        node.removeListener (this);
}

void VLAudioBusSetting::readProperty (const juce::Identifier& property, const juce::var& value)
{
    if (property == VLIds::busVolume)
    {
        busVolume = (float) parseNumber (value);
        return;
    }

    for (size_t i = 0; i < (size_t) numOutputs; ++i)
    {
        if (property == *outputTargetIds[i])
        {
            // Buses are disallowed, so "BUS_1" reads as 0, while "AUX_STEREO_OUTPUT_3" gives 2 + 3
            // - 1 = 4.
            outputs[i].target = outputBusIndexFromName (value.toString(), false);
            return;
        }

        if (property == *outputVolumeIds[i])
        {
            outputs[i].volume = (float) parseNumber (value);
            return;
        }
    }
}

void VLAudioBusSetting::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // Changes in nodes below this one, such as the effects, are reported here too and must not be
    // read as bus properties.
    if (changedTree == node)
        readProperty (property, node[property]);
}
