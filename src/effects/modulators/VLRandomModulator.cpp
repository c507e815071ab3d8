/*
 * Holds one random value until the next draw, which comes at a note start or, in periodic mode,
 * once enough samples have been counted. Attribute edits land in atomics; a seed edit also raises
 * a request count, which the audio side compares with the last count it took before it goes on
 * drawing. getNextValue() and skipSamples() advance the same counter, so a sample passed to both
 * would count twice.
 */
#include "effects/modulators/VLRandomModulator.h"

#include "effects/framework/VLSafeClamp.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"

#include <cmath>
#include <limits>

VLRandomModulator::VLRandomModulator (VLModulatorHost*, VLTagResolver* instrumentToUse, const juce::ValueTree& nodeToUse)
    : VLModulator ("random", instrumentToUse, -1.0, 1.0)
{
    updateSamplesPerPeriod();
    setValueTree (nodeToUse);

    // Takes over a seed just read from the node and counts one sample. At 44100 Hz and 10 Hz that
    // is 1 of 4410, so nothing is drawn yet and the value stays 0.
    if (mode.load() == periodicMode)
        getNextValue();
}

void VLRandomModulator::setValueTree (const juce::ValueTree& newNode)
{
    // Must come first, because readAttribute() reads through getNode(). All attributes are then
    // read even if the node is the same, and missing ones fall back to their defaults.
    watchNode (newNode);

    for (const auto* id : { &VLIds::frequency, &VLIds::modAmount, &VLIds::mode, &VLIds::seed, &VLIds::trigger })
        readAttribute (*id);
}

void VLRandomModulator::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == getNode())
        readAttribute (property);
}

void VLRandomModulator::readAttribute (const juce::Identifier& property)
{
    const auto& modulatorNode = getNode();

    if (property == VLIds::frequency)
    {
        frequency = static_cast<float> (parseNumber (modulatorNode.getProperty (property, 10.0f)));
        updateSamplesPerPeriod();
    }
    else if (property == VLIds::modAmount)
    {
        amount = vlSafeClamp (static_cast<float> (parseNumber (modulatorNode.getProperty (property, 1.0f))), 0.0f, 1.0f);
    }
    else if (property == VLIds::mode)
    {
        mode = modulatorNode.getProperty (property, "note_on").toString() == "periodic" ? periodicMode : noteOnMode;
    }
    else if (property == VLIds::seed)
    {
        if (modulatorNode.hasProperty (property))
        {
            seeded = true;
            requestSeed (static_cast<juce::int64> (modulatorNode.getProperty (property)));
        }
        else if (seeded.load())
        {
            // Only a seed that was there before is replaced by the default. A node that never had
            // one raises no request, so the generator keeps its own starting seed until a
            // retrigger() sets the stored one.
            seeded = false;
            requestSeed (defaultSeed);
        }
    }
    else if (property == VLIds::trigger)
    {
        trigger = modulatorNode.getProperty (property, "none").toString() == "attack";
    }
}

void VLRandomModulator::requestSeed (juce::int64 newSeed)
{
    // The seed is stored before the count is raised with release order, so an audio thread that
    // sees the new count also sees the seed. Counting makes a repeated seed restart the sequence
    // too.
    storedSeed = newSeed;
    seedRequests.fetch_add (1, std::memory_order_release);
}

void VLRandomModulator::updateSamplesPerPeriod()
{
    const float f = frequency.load();
    const double rate = sampleRate.load();
    // 44100 Hz at 10 Hz gives 4410 samples; a zero, negative or NaN frequency gives 44100. The cap
    // below matches the ceiling of stepCounter, so the slowest period can still be reached.
    const double period = (f > 0.0f && rate > 0.0) ? rate / f : 44100.0;
    samplesPerPeriod = (float) juce::jmin (period, (double) std::numeric_limits<int>::max());
}

void VLRandomModulator::setSampleRate (double newSampleRate)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative rates.
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate) || newSampleRate == sampleRate.load())
        return;

    sampleRate = newSampleRate;
    updateSamplesPerPeriod();
}

void VLRandomModulator::takeOverSeed() noexcept
{
    const auto requests = seedRequests.load (std::memory_order_acquire);

    // Several requests since the last look collapse into one, using the newest seed.
    if (requests != seedRequestsTaken)
    {
        seedRequestsTaken = requests;
        generator.setSeed (storedSeed.load (std::memory_order_relaxed));
    }
}

void VLRandomModulator::drawValue() noexcept
{
    // Maps [0, 1) to [-1, 1), so 0.25 becomes -0.5.
    value = generator.nextFloat() * 2.0f - 1.0f;
}

void VLRandomModulator::noteStarted()
{
    takeOverSeed();

    if (mode.load (std::memory_order_relaxed) == noteOnMode)
    {
        drawValue();
        stepCounter = 0;
    }
    else if (trigger.load (std::memory_order_relaxed))
    {
        retrigger();
    }
}

void VLRandomModulator::noteReleased()
{
}

void VLRandomModulator::retrigger()
{
    // Marks a pending request as taken. Left pending, it would reseed after the next draw and
    // repeat that value. The seed is then set again, so the sequence restarts even without a
    // request.
    takeOverSeed();
    generator.setSeed (storedSeed.load (std::memory_order_relaxed));

    // One second plus one sample: the next step draws at once whenever a
    // period lasts at most a second.
    stepCounter = (int) juce::jmin (sampleRate.load (std::memory_order_relaxed) + 1.0, (double) std::numeric_limits<int>::max());
}

void VLRandomModulator::step() noexcept
{
    if (stepCounter < std::numeric_limits<int>::max())
        ++stepCounter;

    if ((float) stepCounter >= samplesPerPeriod.load (std::memory_order_relaxed))
    {
        drawValue();
        // Starting again from zero drops the fraction: a period of 3392.3 samples draws every
        // 3393.
        stepCounter = 0;
    }
}

float VLRandomModulator::getNextValue()
{
    takeOverSeed();

    if (mode.load (std::memory_order_relaxed) == periodicMode)
        step();

    return value;
}

float VLRandomModulator::getCurrentValue()
{
    return amount.load (std::memory_order_relaxed) * value;
}

void VLRandomModulator::skipSamples (int numSamples)
{
    takeOverSeed();

    if (mode.load (std::memory_order_relaxed) != periodicMode || numSamples <= 0)
        return;

    if (seeded.load (std::memory_order_relaxed))
    {
        // Step by step, so draws fall on the same samples however a block is sliced.
        for (int i = 0; i < numSamples; ++i)
            step();
    }
    else
    {
        // Without a seed the skipped samples are only added up, and the next step() draws at most
        // once. With a period of 4410, skipping 10000 samples from zero leads to one draw, not
        // two. The sum is made in 64 bits so it cannot overflow before the cap.
        stepCounter = (int) juce::jmin ((juce::int64) stepCounter + numSamples, (juce::int64) std::numeric_limits<int>::max());
    }
}
