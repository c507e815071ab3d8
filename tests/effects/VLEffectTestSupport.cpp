/*
 * Builds the inputs for effect tests and measures what comes out: settings from attribute text,
 * noise and sine buffers, modulation values, and a frequency response taken from an impulse.
 * Processing runs through a callback on blocks that share the buffer's memory, so results replace
 * the input in place.
 */
#include "VLEffectTestSupport.h"

#include <cmath>
#include <complex>

namespace vltest
{
std::shared_ptr<VLEffectSetting> EffectTest::makeSetting (const juce::String& attributes)
{
    // The text is pasted into the tag as it stands, so it must be valid XML attributes with quoted
    // values.
    auto node = juce::ValueTree::fromXml ("<effect " + attributes + "/>");
    return std::make_shared<VLEffectSetting> (processor.fileManager, node);
}

juce::Array<std::shared_ptr<VLEffectSetting>> EffectTest::makeSettings (std::initializer_list<const char*> attributeLists)
{
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;

    for (const auto* attributes : attributeLists)
        settings.add (makeSetting (attributes));

    return settings;
}

// The generator is local and seeded, so calls do not affect one another. Channels are filled one
// after the other and therefore differ. With amplitude 0.5, a draw of 0.25 gives -0.25.
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double sampleRate, double hz, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase is computed from the index in double precision rather than summed up, so it
        // does not drift over long buffers.
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value);
    }

    return buffer;
}

void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize,
                      const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The view refers to the buffer's own samples. The last one may be shorter: 1000 samples
        // in blocks of 512 give 512 and 488. blockSize must be positive or the loop would not
        // advance.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       juce::jmin (blockSize, buffer.getNumSamples() - start));
        process (view);
    }
}

std::vector<double> measureMagnitudesDb (const std::function<void (juce::AudioBuffer<float>&)>& process,
                                         double sampleRate, const std::vector<double>& frequencies,
                                         int numSamples, int channel)
{
    // The buffer has two channels, so channel must be 0 or 1.
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    processInBlocks (buffer, 512, process);

    std::vector<double> magnitudes;

    for (const auto hz : frequencies)
    {
        // A direct sum per frequency, so hz need not fall on an FFT bin; the cost is numSamples
        // steps for each.
        std::complex<double> sum;
        const auto omega = juce::MathConstants<double>::twoPi * hz / sampleRate;

        for (int n = 0; n < numSamples; ++n)
            sum += (double) buffer.getSample (channel, n) * std::polar (1.0, -omega * n);

        // An unchanged impulse sums to 1 and gives 0 dB, half the gain gives about -6.02 dB, and
        // silence gives minus infinity.
        magnitudes.push_back (20.0 * std::log10 (std::abs (sum)));
    }

    return magnitudes;
}

// NaN and both infinities count as failures; an empty buffer passes.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

VLModulationValue makeEffectValue (int level, int parameter, int groupIndex, int effectIndex,
                                   int mode, double value, std::initializer_list<int> tags)
{
    VLModulationValue entry;
    entry.target.level = level;
    entry.target.type = VLModulatableProcessorBase::effectBindingType;
    entry.target.parameter = parameter;
    entry.target.groupIndex = groupIndex;
    entry.target.effectIndex = effectIndex;

    // tagCount is both the next free slot and the running total, so the list must fit into the
    // target's tags.
    for (const auto tag : tags)
        entry.target.tags[entry.target.tagCount++] = tag;

    entry.mode = mode;
    entry.value = value;
    return entry;
}
} // namespace vltest
