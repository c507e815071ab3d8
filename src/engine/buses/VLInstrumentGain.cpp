/*
 * Scales a block by a gain that glides to each new volume instead of jumping. process() settles
 * one target per block, setTarget() starts a ramp when that target is new, and getNextValue()
 * moves it on by one sample. The ramp's state is kept between calls, so a ramp can span several
 * short blocks.
 */
#include "engine/buses/VLInstrumentGain.h"

#include "signal/modulation/VLModulationData.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/bindings/VLBindingSettings.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int ampType = VLBindingType::amp;
constexpr int instrumentLevel = VLBindingLevel::instrument;
constexpr int volumeParameter = VLBindingParameter::AMP_VOLUME;
} // namespace

void VLInstrumentGain::reset (float gain) noexcept
{
    // Drops any ramp in progress and jumps to the gain.
    current = target = gain;
    step = 0.0f;
    stepsLeft = 0;
}

bool VLInstrumentGain::approximatelyEqual (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);

    // The absolute test serves values next to zero, where the relative tolerance shrinks to almost
    // nothing.
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::fmax (std::abs (a), std::abs (b));
}

bool VLInstrumentGain::isVolumeModulated (const std::shared_ptr<VLModulationData>& modulation) noexcept
{
    // These arguments must match those in applyModulation(), or the test and the value would
    // concern different targets.
    return modulation != nullptr && modulation->hasData()
        && modulation->hasTarget (ampType, instrumentLevel, volumeParameter, -1, -1, nullptr, 0);
}

float VLInstrumentGain::applyModulation (float volume, const VLModulationData& modulation) noexcept
{
    // The first slice decides for the whole block.
    return static_cast<float> (modulation.getSlice (0).applyTo (volume, ampType, instrumentLevel, volumeParameter,
                                                                -1, -1, nullptr, 0));
}

void VLInstrumentGain::setTarget (float newTarget) noexcept
{
    // Compared with the target, not the current gain: the same volume arriving in mid-ramp would
    // otherwise restart the ramp at every block.
    if (approximatelyEqual (newTarget, target))
        return;

    target = newTarget;
    stepsLeft = rampLength;
    // Going from 1.0 to 0.5 gives a step of -0.5 / 64 = -0.0078125. A change in mid-ramp starts
    // from the gain reached so far.
    step = (target - current) / static_cast<float> (rampLength);
}

float VLInstrumentGain::getNextValue() noexcept
{
    if (stepsLeft <= 0)
        return current;

    // The ramp lands exactly on its target.
    current = --stepsLeft > 0 ? current + step : target;
    return current;
}

void VLInstrumentGain::process (juce::AudioBuffer<float>& buffer, int numSamples, float volume,
                                const std::shared_ptr<VLModulationData>& modulation) noexcept
{
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    const auto modulated = isVolumeModulated (modulation);

    // stepsLeft matters because a ramp from 1.0 to 0.0 can stand exactly at a new volume of 0.5
    // while still moving.
    if (! modulated && current == volume && stepsLeft == 0)
    {
        buffer.applyGain (0, numSamples, volume);
        return;
    }

    // modulation is dereferenced only when modulated is true, which rules out null.
    setTarget (modulated ? applyModulation (volume, *modulation) : volume);

    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        // Fetched once per frame, before the channel loop, so all channels get the same gain and
        // the ramp keeps its length.
        const auto gain = getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }
}
