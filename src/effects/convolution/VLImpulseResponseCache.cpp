#include "effects/convolution/VLImpulseResponseCache.h"

#include <cmath>

namespace
{
template <typename Map>
void forgetExpired (Map& map)
{
    std::erase_if (map, [] (const auto& entry) { return entry.second.expired(); });
}
} // namespace

VLImpulseResponseCache& VLImpulseResponseCache::getInstance()
{
    static VLImpulseResponseCache cache;
    return cache;
}

VLImpulseResponseCache::VLImpulseResponseCache()
{
    formats.registerBasicFormats();
}

VLImpulseResponseCache::ResponsePtr VLImpulseResponseCache::load (const juce::File& file)
{
    const std::lock_guard<std::mutex> guard (lock);
    forgetExpired (loaded);

    const auto key = file.getFullPathName();

    if (auto existing = loaded[key].lock())
        return existing;

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return {};

    auto response = std::make_shared<Response>();
    const auto numSamples = (int) reader->lengthInSamples;
    response->samples.setSize ((int) reader->numChannels, numSamples);
    response->samples.clear();

    if (numSamples > 0 && ! reader->read (&response->samples, 0, numSamples, 0, true, true))
        return {};

    response->sampleRate = (int) reader->sampleRate;
    loaded[key] = response;
    return response;
}

VLImpulseResponseCache::ResponsePtr VLImpulseResponseCache::atRate (const ResponsePtr& source, int sampleRate)
{
    if (source == nullptr || source->sampleRate == sampleRate || sampleRate <= 0 || source->sampleRate <= 0)
        return source;

    const std::lock_guard<std::mutex> guard (lock);
    forgetExpired (resampled);

    // The key's pointer cannot be reused while the entry lives: the entry holds its source.
    const auto key = std::make_pair (source.get(), sampleRate);

    if (auto existing = resampled[key].lock())
        return existing;

    auto response = std::make_shared<Response>();
    response->samples = resample (source->samples, source->sampleRate, sampleRate);
    response->sampleRate = sampleRate;
    response->source = source;
    resampled[key] = response;
    return response;
}

juce::AudioBuffer<float> VLImpulseResponseCache::resample (const juce::AudioBuffer<float>& samples, int fromRate, int toRate)
{
    if (fromRate == toRate || fromRate <= 0 || toRate <= 0)
        return samples;

    const auto ratio = (float) fromRate / (float) toRate;
    // Whole numbers, so that 48000 samples at 48 kHz become exactly 44100 at 44.1 kHz.
    const auto length = (int) (((juce::int64) samples.getNumSamples() * toRate + fromRate - 1) / fromRate);

    juce::AudioBuffer<float> result (samples.getNumChannels(), length);
    result.clear();

    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.process ((double) ratio, samples.getReadPointer (channel), result.getWritePointer (channel),
                              length, samples.getNumSamples(), 0);
        result.applyGain (channel, 0, length, ratio);
    }

    return result;
}
