/*
 * Smooths a note's timbre or pressure with separate times for rising and falling. Attribute and
 * sample rate changes are stored in atomics and marked in pendingChanges, and the audio side
 * applies them at the start of setInput and getNextValue. readInputs scales the raw value and
 * passes it to setInput, which sets the target; getNextValue then moves the output towards it one
 * sample at a time. The two smoothers are kept at the same position, so the direction can turn
 * without a jump.
 */
#include "effects/modulators/VLMPEExpressionModulator.h"

#include "effects/framework/VLSafeClamp.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>

namespace
{
// Full scale of a 14-bit value, so a raw 16383 becomes exactly 1.
constexpr float maxMpeValue = 16383.0f;
}

VLMPEExpressionModulator::VLMPEExpressionModulator (const juce::Identifier& kind, VLTagResolver* instrumentToUse,
                                                    const juce::ValueTree& nodeToUse)
    : VLModulator (kind.toString(), instrumentToUse, 0.0, 1.0)
{
    setValueTree (nodeToUse);
}

void VLMPEExpressionModulator::setValueTree (const juce::ValueTree& newNode)
{
    watchNode (newNode);

    for (const auto* id : { &VLIds::fallingSmoothingTime, &VLIds::modAmount, &VLIds::risingSmoothingTime })
        readAttribute (*id);
}

void VLMPEExpressionModulator::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    readAttribute (property);
}

void VLMPEExpressionModulator::readAttribute (const juce::Identifier& property)
{
    const auto& modulatorNode = getNode();
    const auto readSeconds = [&modulatorNode, &property]
    {
        const auto milliseconds = static_cast<float> (parseNumber (modulatorNode.getProperty (property, 0.0f)));
        // 20 ms becomes 0.02 s; negative, infinite and NaN times become 0, which means no
        // smoothing.
        return std::isfinite (milliseconds) ? juce::jmax (0.0f, milliseconds) / 1000.0f : 0.0f;
    };

    if (property == VLIds::fallingSmoothingTime)
    {
        fallingTime = readSeconds();
        // The time is stored before its flag is released, so the audio side that acquires the flag
        // also sees the new time.
        pendingChanges.fetch_or (fallingChanged, std::memory_order_release);
    }
    else if (property == VLIds::risingSmoothingTime)
    {
        risingTime = readSeconds();
        pendingChanges.fetch_or (risingChanged, std::memory_order_release);
    }
    else if (property == VLIds::modAmount)
    {
        // No flag is needed, because getCurrentValue reads the amount directly.
        amount = vlSafeClamp (static_cast<float> (parseNumber (modulatorNode.getProperty (property, 1.0f))), 0.0f, 1.0f);
    }
}

void VLMPEExpressionModulator::setSampleRate (double newSampleRate)
{
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    pendingSampleRate = static_cast<float> (newSampleRate);
    // Both lengths are counted in samples, so a new rate makes both out of date.
    pendingChanges.fetch_or (risingChanged | fallingChanged, std::memory_order_release);
}

int VLMPEExpressionModulator::stepsFor (float seconds) const noexcept
{
    // The single-precision time times the rate, floored: 10 ms at 48 kHz is 479 steps.
    return static_cast<int> (std::floor (static_cast<double> (seconds) * static_cast<double> (sampleRate)));
}

void VLMPEExpressionModulator::takeOverSettings() noexcept
{
    if (pendingChanges.load (std::memory_order_relaxed) == 0)
        return;

    // Fetching and clearing in one operation means a flag set meanwhile is either taken now or
    // left for the next call.
    const auto changes = pendingChanges.exchange (0, std::memory_order_acquire);
    sampleRate = pendingSampleRate.load (std::memory_order_relaxed);

    // A new length stops the smoother at its target.
    if ((changes & risingChanged) != 0)
    {
        risingSteps = stepsFor (risingTime.load (std::memory_order_relaxed));
        rising.reset (risingSteps);
    }

    if ((changes & fallingChanged) != 0)
    {
        fallingSteps = stepsFor (fallingTime.load (std::memory_order_relaxed));
        falling.reset (fallingSteps);
    }
}

void VLMPEExpressionModulator::setInput (float newInput) noexcept
{
    takeOverSettings();
    input = newInput;

    if (! initialised)
    {
        // Both smoothers and the output start at the input, so no ramp begins from a stale value.
        rising.setCurrentAndTargetValue (input);
        falling.setCurrentAndTargetValue (input);
        output = input;
        initialised = true;
        return;
    }

    // Both get the target, since which of them runs is decided step by step in getNextValue.
    rising.setTargetValue (input);
    falling.setTargetValue (input);
}

float VLMPEExpressionModulator::getNextValue()
{
    takeOverSettings();

    // With 4 rising steps, an input going from 0 to 1 gives 0.25, 0.5, 0.75 and 1. The idle
    // smoother is moved to each output, so a later turn starts from there.
    if (input > output)
    {
        output = rising.getNextValue();
        falling.setCurrentAndTargetValue (output);
    }

    if (output > input)
    {
        output = falling.getNextValue();
        rising.setCurrentAndTargetValue (output);
    }

    if (output == input)
    {
        rising.setCurrentAndTargetValue (output);
        falling.setCurrentAndTargetValue (output);
    }

    return output;
}

void VLMPEExpressionModulator::skipSamples (int numSamples)
{
    // Goes sample by sample because the direction is chosen and the idle smoother moved at each
    // step; the cost grows with the count.
    for (int i = 0; i < numSamples; ++i)
        getNextValue();
}

float VLMPEExpressionModulator::getCurrentValue()
{
    return amount.load (std::memory_order_relaxed) * output;
}

//==============================================================================
VLMPETimbreModulator::VLMPETimbreModulator (VLModulatorHost*, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse)
    : VLMPEExpressionModulator (VLIds::mpeTimbre, instrumentToUse, nodeToUse)
{
}

void VLMPETimbreModulator::readInputs (const VLModulationInputs& inputs)
{
    setInput ((float) inputs.timbre / maxMpeValue);
}

VLMPEPressureModulator::VLMPEPressureModulator (VLModulatorHost*, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse)
    : VLMPEExpressionModulator (VLIds::mpePressure, instrumentToUse, nodeToUse)
{
}

void VLMPEPressureModulator::readInputs (const VLModulationInputs& inputs)
{
    setInput ((float) inputs.pressure / maxMpeValue);
}
