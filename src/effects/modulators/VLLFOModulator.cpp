/*
 * Produces a low-frequency wave, one value per sample, with an optional silent delay after a note
 * starts. The message side turns node attributes into atomics and publishes a new oscillator when
 * the shape calls for one. Each audio-side step first runs takeOverSettings, which adopts that
 * oscillator and retunes it if rate or sample rate moved. retrigger restarts wave and delay,
 * getNextValue or skipSamples then moves them on, and getCurrentValue scales the last sample by
 * the amount without moving anything.
 */
#include "effects/modulators/VLLFOModulator.h"

#include "effects/framework/VLSafeClamp.h"
#include "foundation/parsing/VLNumberParser.h"
#include "signal/oscillators/SteppedWavetableOscillator.h"
#include "signal/oscillators/VLWaveformTables.h"
#include "signal/oscillators/WavetableOscillator.h"
#include "foundation/ids/VLIds.h"
#include "foundation/tables/VLTempoDivisions.h"

#include <cmath>
#include <limits>

VLLFOModulator::VLLFOModulator (VLModulatorHost*, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse,
                                VLTempoManager* tempoManagerToUse)
    : VLModulator ("lfo", instrumentToUse, -1.0, 1.0),
      tempoManager (tempoManagerToUse)
{
    // The tempo is fetched by hand because the listener is registered last, when the attributes
    // are read and a tempo callback meets a finished object.
    if (tempoManager != nullptr)
        bpm = tempoManager->getBpm();

    setValueTree (nodeToUse);
    // Adopts the oscillator just published and stores its first sample, so getCurrentValue has
    // something to give before the first audio step.
    getNextValue();

    if (tempoManager != nullptr)
        tempoManager->addListener (this);
}

VLLFOModulator::~VLLFOModulator()
{
    if (tempoManager != nullptr)
        tempoManager->removeListener (this);
}

void VLLFOModulator::setValueTree (const juce::ValueTree& newNode)
{
    watchNode (newNode);

    for (const auto* id : { &VLIds::shape, &VLIds::frequencyFormat, &VLIds::frequency, &VLIds::trigger,
                            &VLIds::modAmount, &VLIds::delayTime })
        readAttribute (*id);
}

void VLLFOModulator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The node also reports its binding children; those re-read themselves.
    if (tree == getNode())
        readAttribute (property);
}

// A missing property falls back to the default given here, so removing "frequency" from the node
// brings back 10. Rate settings are just stored; getRateHz combines them later.
void VLLFOModulator::readAttribute (const juce::Identifier& property)
{
    const auto& modulatorNode = getNode();

    if (property == VLIds::shape)
        readShape();
    else if (property == VLIds::frequencyFormat)
        musicalTime = modulatorNode.getProperty (property, "hz").toString() == "musical_time";
    else if (property == VLIds::frequency)
        frequency = static_cast<float> (parseNumber (modulatorNode.getProperty (property, 10.0f)));
    else if (property == VLIds::trigger)
        trigger = modulatorNode.getProperty (property, "none").toString() == "attack";
    else if (property == VLIds::modAmount)
        amount = vlSafeClamp (static_cast<float> (parseNumber (modulatorNode.getProperty (property, 1.0f))), 0.0f, 1.0f);
    else if (property == VLIds::delayTime)
    {
        // Negative times become 0, which means no delay.
        delayTime = vlSafeClamp (static_cast<float> (parseNumber (modulatorNode.getProperty (property, 0.0f))), 0.0f,
                                 std::numeric_limits<float>::max());
        updateDelayLength();
    }
}

void VLLFOModulator::readShape()
{
    const auto text = getNode().getProperty (VLIds::shape, "sine").toString();
    const auto& tables = VLWaveformTables::getInstance();

    // Any text other than the three stepped names, including a misspelt one, ends up as a sine.
    int newShape = sineShape;
    const SteppedWavetableOscillator::Bank* bank = nullptr;

    if (text == "saw")           { newShape = sawShape;      bank = &tables.sawBank; }
    else if (text == "square")   { newShape = squareShape;   bank = &tables.squareBank; }
    else if (text == "triangle") { newShape = triangleShape; bank = &tables.triangleBank; }

    // A stepped shape keeps its oscillator (and phase) while it stays; a sine
    // starts again from its first sample on every reading.
    if (bank != nullptr && newShape == shape)
        return;

    shape = newShape;

    if (bank != nullptr)
        oscillator.publish (std::make_unique<SteppedWavetableOscillator> (*bank));
    else
        oscillator.publish (std::make_unique<WavetableOscillator> (tables.sineTable));
}

void VLLFOModulator::updateDelayLength()
{
    // Half a second at 44100 Hz gives 22050 samples. The product is limited in double before the
    // cast, since a huge delay time would not fit an int.
    const double samples = (double) delayTime.load() * sampleRate.load();
    delayLength = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), samples);
}

void VLLFOModulator::setSampleRate (double newSampleRate)
{
    // The negated comparison also turns away NaN, which fails every comparison.
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate) || newSampleRate == sampleRate.load())
        return;

    sampleRate = newSampleRate;
    updateDelayLength();
}

void VLLFOModulator::tempoChanged (float newBpm, float)
{
    bpm = newBpm;
}

float VLLFOModulator::getRateHz() const noexcept
{
    const float f = frequency.load (std::memory_order_relaxed);
    float rate;

    if (musicalTime.load (std::memory_order_relaxed))
    {
        // Out-of-table indices are held to the nearest end by the division table.
        const int division = (int) vlSafeClamp (f, -1.0f, 100.0f);
        // The division's length in seconds is inverted to a rate: one that lasts 0.5 s runs at 2
        // Hz.
        rate = 1.0f / tempoDivisionToSeconds (division, bpm.load (std::memory_order_relaxed));
    }
    else
    {
        rate = f;
    }

    // Positive infinity, as from a division of zero length, becomes the largest float. NaN and
    // negative infinity fail the test and get the minimum rate.
    if (! std::isfinite (rate))
        return rate > 0.0f ? std::numeric_limits<float>::max() : minimumRateHz;

    return std::max (rate, minimumRateHz);
}

VLOscillator* VLLFOModulator::takeOverSettings() noexcept
{
    auto* osc = oscillator.current();

    if (osc == nullptr)
        return nullptr;

    const float rate = getRateHz();
    const float rateOfSamples = (float) sampleRate.load (std::memory_order_relaxed);

    // The adoption count is compared too, because a new oscillator has not been tuned even when
    // the rate is unchanged. The applied values start at -1, which no rate from getRateHz can
    // equal, so the first pass tunes.
    if (oscillator.getNumAdoptions() != adoptionsSeen || rate != appliedRate || rateOfSamples != appliedSampleRate)
    {
        adoptionsSeen = oscillator.getNumAdoptions();
        appliedRate = rate;
        appliedSampleRate = rateOfSamples;
        osc->setFrequency (rate, rateOfSamples);
    }

    return osc;
}

VLOscillator* VLLFOModulator::getOscillator() noexcept
{
    return takeOverSettings();
}

void VLLFOModulator::noteStarted()
{
    retrigger();
}

void VLLFOModulator::noteReleased()
{
}

void VLLFOModulator::retrigger()
{
    if (auto* osc = takeOverSettings())
        osc->reset();

    delayCounter = 0;
    // The delay is armed here and nowhere else, so a delay time set while no delay is running
    // waits for the next retrigger.
    delayRunning = delayLength.load (std::memory_order_relaxed) > 0;
}

float VLLFOModulator::getNextValue()
{
    auto* osc = takeOverSettings();

    if (delayRunning)
    {
        // With a length of 3, three calls return 0 and the fourth returns the oscillator's first
        // sample. The length is read afresh, so shortening it can end a running delay early.
        if (delayCounter < delayLength.load (std::memory_order_relaxed))
        {
            ++delayCounter;
            value = 0.0f;
            return value;
        }

        delayRunning = false;
    }

    value = osc != nullptr ? osc->getNextSample() : 0.0f;
    return value;
}

float VLLFOModulator::getCurrentValue()
{
    return amount.load (std::memory_order_relaxed) * value;
}

void VLLFOModulator::skipSamples (int numSamples)
{
    // Settings are taken over even when there is nothing to skip. The stored value is not
    // refreshed here; that needs a getNextValue afterwards.
    auto* osc = takeOverSettings();

    if (numSamples <= 0)
        return;

    if (delayRunning)
    {
        // With a length of 10 and a counter at 4, skipping 8 uses 6 for the delay and moves the
        // oscillator by 2. The maximum covers a length that has since dropped below the counter.
        const int left = std::max (0, delayLength.load (std::memory_order_relaxed) - delayCounter);

        if (numSamples < left)
        {
            delayCounter += numSamples;
            return;
        }

        delayCounter += left;
        delayRunning = false;
        numSamples -= left;

        if (numSamples == 0)
            return;
    }

    if (osc != nullptr)
        osc->advance (numSamples);
}
