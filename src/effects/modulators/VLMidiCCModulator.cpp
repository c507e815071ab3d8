/*
 * Reports one MIDI controller's value, scaled by an amount. The message side keeps controller
 * number, channel and amount in atomics; readInputs picks the matching table entry for the block
 * and getCurrentValue scales it. There is no smoothing here, so the value stays put until the next
 * readInputs or setValue.
 */
#include "effects/modulators/VLMidiCCModulator.h"

#include "effects/framework/VLSafeClamp.h"
#include "effects/modulators/VLModulatorHost.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <algorithm>

VLMidiCCModulator::VLMidiCCModulator (VLModulatorHost* samplerToUse, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse)
    : VLModulator (VLIds::midiCC.toString(), instrumentToUse, 0.0, 1.0),
      sampler (samplerToUse)
{
    setValueTree (nodeToUse);

    // Until the first block the controller's last known value stands.
    const auto channel = getOwnChannel() != 0 ? getOwnChannel() : 1;

    // The attributes must be read before this, as they choose the controller. With no fixed
    // channel there is no note to follow yet, so channel 1 is used. A stored 127 becomes 1.
    if (sampler != nullptr)
        value = (float) sampler->getControllerValue (channel, getControllerNumber()) / 127.0f;
}

void VLMidiCCModulator::setValueTree (const juce::ValueTree& newNode)
{
    watchNode (newNode);

    for (const auto* id : { &VLIds::number, &VLIds::modAmount, &VLIds::channel })
        readAttribute (*id);
}

void VLMidiCCModulator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    readAttribute (property);
}

void VLMidiCCModulator::readAttribute (const juce::Identifier& property)
{
    const auto& modulatorNode = getNode();

    if (property == VLIds::number)
    {
        controllerNumber = static_cast<int> (modulatorNode.getProperty (property, 0));
    }
    else if (property == VLIds::modAmount)
    {
        amount = vlSafeClamp (static_cast<float> (parseNumber (modulatorNode.getProperty (property, 1.0f))), 0.0f, 1.0f);
    }
    else if (property == VLIds::channel)
    {
        const auto text = modulatorNode.getProperty (property, "voice").toString();
        // Text that is not a number parses to 0, so it ends up following the engine's channel, as
        // does "17".
        const auto channel = text == "voice" ? 0 : text.getIntValue();

        if (channel >= 1 && channel <= 16)
        {
            ownChannel = channel;
            ownChannelFlag = 1;
        }
        else
        {
            // The old channel stays in ownChannel, which holds 1..16 at all times; the flag alone
            // says whether it counts.
            ownChannelFlag = 0;
        }
    }
}

int VLMidiCCModulator::getOwnChannel() const noexcept
{
    return ownChannelFlag.load (std::memory_order_relaxed) != 0 ? ownChannel.load (std::memory_order_relaxed) : 0;
}

void VLMidiCCModulator::readInputs (const VLModulationInputs& inputs)
{
    const auto number = getControllerNumber();

    // A number outside the table leaves the last value standing.
    if (number < 0 || number >= VLModulationInputs::numControllers)
        return;

    const auto channel = getOwnChannel() != 0 ? getOwnChannel() : inputs.midiChannel;
    // Channels count from 1 and rows from 0, so channel 10 reads row 9. The clamp sends channel 0
    // to the first row.
    const auto row = std::clamp (channel - 1, 0, VLModulationInputs::numChannels - 1);
    value = inputs.ccTable[row][number];
}

float VLMidiCCModulator::getCurrentValue()
{
    return amount.load (std::memory_order_relaxed) * value;
}
