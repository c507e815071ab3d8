/*
 * Reports the velocity last handed in by readInputs or setValue, scaled by an amount that the
 * message side keeps in an atomic.
 */
#include "effects/modulators/VLMidiVelocityModulator.h"

#include "effects/framework/VLSafeClamp.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

VLMidiVelocityModulator::VLMidiVelocityModulator (VLModulatorHost*, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse)
    : VLModulator (VLIds::midiVelocity.toString(), instrumentToUse, 0.0, 1.0)
{
    setValueTree (nodeToUse);
}

void VLMidiVelocityModulator::setValueTree (const juce::ValueTree& newNode)
{
    watchNode (newNode);
    readAttribute (VLIds::modAmount);
}

void VLMidiVelocityModulator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    readAttribute (property);
}

void VLMidiVelocityModulator::readAttribute (const juce::Identifier& property)
{
    // A missing amount counts as 1 and leaves the velocity unscaled.
    if (property == VLIds::modAmount)
        amount = vlSafeClamp (static_cast<float> (parseNumber (getNode().getProperty (property, 1.0f))), 0.0f, 1.0f);
}

float VLMidiVelocityModulator::getCurrentValue()
{
    // The amount is applied on reading, so a change shows at once, even during a held note.
    return amount.load (std::memory_order_relaxed) * value;
}
