/*
 * Drives a curve envelope from the attributes of a settings node and scales its output by an
 * amount. Attribute edits and rate changes are stored in members and flagged, and takeOverSettings
 * moves them into the envelope at the start of the next note, value or skip call. The envelope is
 * therefore touched only by the calls that run it, not by the node's callbacks.
 */
#include "effects/modulators/VLEnvelopeModulator.h"

#include "effects/framework/VLSafeClamp.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

VLEnvelopeModulator::VLEnvelopeModulator (VLModulatorHost*, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse)
    : VLModulator ("envelope", instrumentToUse, 0.0, 1.0)
{
    setValueTree (nodeToUse);
    // The envelope is still idle, so this takes over the settings just read and sets the value to
    // 0.
    getNextValue();
}

void VLEnvelopeModulator::setValueTree (const juce::ValueTree& newNode)
{
    watchNode (newNode);

    // Reads each attribute through the same path as a later edit, so those missing from the node
    // get their fallbacks.
    for (const auto* id : { &VLIds::attack, &VLIds::attackCurve, &VLIds::decay, &VLIds::decayCurve,
                            &VLIds::sustain, &VLIds::release, &VLIds::releaseCurve, &VLIds::modAmount })
        readAttribute (*id);
}

void VLEnvelopeModulator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The node also reports its binding children; those re-read themselves.
    if (tree == getNode())
        readAttribute (property);
}

void VLEnvelopeModulator::readAttribute (const juce::Identifier& property)
{
    const auto& modulatorNode = getNode();
    const auto read = [&modulatorNode] (const juce::Identifier& id, float fallback)
    {
        return static_cast<float> (parseNumber (modulatorNode.getProperty (id, fallback)));
    };

    // Times are in seconds. Sustain and amount are held to 0..1, with NaN becoming 0, and an
    // unrelated property returns without raising the flag.
    if (property == VLIds::attack)               attack = read (property, 0.0f);
    else if (property == VLIds::attackCurve)     attackCurve = read (property, -100.0f);
    else if (property == VLIds::decay)           decay = read (property, 0.0f);
    else if (property == VLIds::decayCurve)      decayCurve = read (property, 100.0f);
    else if (property == VLIds::sustain)         sustain = vlSafeClamp (read (property, 1.0f), 0.0f, 1.0f);
    else if (property == VLIds::release)         release = read (property, 0.5f);
    else if (property == VLIds::releaseCurve)    releaseCurve = read (property, 100.0f);
    else if (property == VLIds::modAmount)       amount = vlSafeClamp (read (property, 1.0f), 0.0f, 1.0f);
    else                                         return;

    // Raised after the new value is stored, so the thread that sees the flag also sees the value.
    settingsChanged.store (true, std::memory_order_release);
}

void VLEnvelopeModulator::setSampleRate (double newSampleRate)
{
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    settingsChanged.store (true, std::memory_order_release);
}

void VLEnvelopeModulator::takeOverSettings() noexcept
{
    // Clearing the flag before copying means an edit that arrives during the copy raises it again
    // and is taken over by the next call.
    if (! settingsChanged.exchange (false, std::memory_order_acquire))
        return;

    // Times and curves go into the parameters, so a later rate change keeps them;
    // the running stage, level and count stay as they are.
    envelope.setSampleRate (sampleRate.load());

    auto parameters = envelope.getParameters();
    parameters.attack = attack.load();
    parameters.attackCurve = attackCurve.load();
    parameters.decayCurve = decayCurve.load();
    parameters.sustain = sustain.load();
    parameters.releaseCurve = releaseCurve.load();
    envelope.setParameters (parameters);

    // The setters take milliseconds, so 0.5 becomes 500. They run after setParameters, whose copy
    // still carries the previous decay and release times.
    envelope.setDecayTime (decay.load() * 1000.0f);
    envelope.setReleaseTime (release.load() * 1000.0f);
}

void VLEnvelopeModulator::noteStarted()
{
    // Must come before noteOn, which picks its first stage from the attack and decay times.
    takeOverSettings();
    envelope.noteOn();
}

void VLEnvelopeModulator::noteReleased()
{
    takeOverSettings();
    envelope.noteOff();
}

void VLEnvelopeModulator::retrigger()
{
    // Leaves the envelope idle with the value at 0; it does not start a new attack, which takes
    // noteStarted.
    envelope.forceIdle();
    getNextValue();
}

float VLEnvelopeModulator::getNextValue()
{
    takeOverSettings();
    value = envelope.getNextValue();
    return value;
}

float VLEnvelopeModulator::getCurrentValue()
{
    // The amount is read directly, so an edit to it shows at once without the envelope advancing.
    return amount.load (std::memory_order_relaxed) * value;
}

void VLEnvelopeModulator::skipSamples (int numSamples)
{
    takeOverSettings();
    // Moves the envelope only; getCurrentValue keeps using the old value until getNextValue runs.
    envelope.skipSamples (numSamples);
}
