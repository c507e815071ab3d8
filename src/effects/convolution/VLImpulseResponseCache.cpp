/*
 * Reads impulse responses from disk, repairs them and converts their rate, handing out shared
 * read-only results. load checks the file, bounds its length, reads it and zeroes damaged samples;
 * atRate takes such a response and resamples it on demand. Both look in a map of weak pointers
 * first, so the callers' shared pointers alone decide how long a response lives. One mutex guards
 * both maps and stays held during the work, so a second caller waiting for the same response finds
 * it finished.
 */
#include "effects/convolution/VLImpulseResponseCache.h"

#include "foundation/files/VLAudioFileChunks.h"
#include "foundation/files/VLAudioFileLength.h"
#include "foundation/files/VLGuardedFileReader.h"

#include <cmath>

namespace
{
template <typename Map>
void forgetExpired (Map& map)
{
    // Also sweeps the empty entries that operator[] leaves behind when a lookup misses and the
    // load then fails, as an empty weak_ptr counts as expired.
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

VLImpulseResponseCache::ResponsePtr VLImpulseResponseCache::load (const juce::File& file, juce::String& problem)
{
    // Cleared first so that old text is not taken for a new note. Notes on cuts and repairs come
    // only with the call that reads the file, not with a later hit in the cache.
    problem.clear();

    // A FIFO or a device would block the reader or feed it without end.
    if (! VLGuardedFileReader::isRegularFile (file, problem))
        return {};

    const std::lock_guard<std::mutex> guard (lock);
    forgetExpired (loaded);

    // The path alone is the key: while a response is held somewhere, a file rewritten on disk
    // still yields the samples read earlier.
    const auto key = file.getFullPathName();

    if (auto existing = loaded[key].lock())
        return existing;

    // JUCE's readers trust chunk sizes: a damaged WAV or AIFF file is refused before one reads it.
    const auto reader = VLAudioFileChunks::createReader (formats, file);

    if (reader == nullptr || reader->numChannels == 0 || reader->numChannels > maxChannels)
        return {};

    const auto numSamples = readableLength (*reader, file.getSize(), problem);

    // Only a negative length is a failure. A length of 0 goes on and gives a valid response
    // without samples, which callers must check for.
    if (numSamples < 0)
        return {};

    auto response = std::make_shared<Response>();
    response->samples.setSize ((int) reader->numChannels, numSamples);
    response->samples.clear();

    if (numSamples > 0 && ! reader->read (&response->samples, 0, numSamples, 0, true, true))
        return {};

    if (const auto replaced = silenceDamagedSamples (response->samples); replaced > 0)
    {
        if (problem.isNotEmpty())
            problem << "; ";

        problem << replaced << " samples that are not finite or beyond " << maxSampleMagnitude << " became 0";
    }

    response->sampleRate = (int) reader->sampleRate;
    // The map keeps a weak pointer, so the returned pointer is what keeps the samples alive.
    loaded[key] = response;
    return response;
}

int VLImpulseResponseCache::readableLength (const juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::String& problem)
{
    const auto claimed = reader.lengthInSamples;

    // The negated comparison also turns away a NaN rate, which a plain "<= 0" would let through.
    if (! (reader.sampleRate > 0.0) || reader.sampleRate > maxSampleRate || claimed < 0)
    {
        problem = "the file's header gives no usable sample rate or length";
        return -1;
    }

    // Uncompressed audio cannot hold more frames than its bytes allow; any format is cut
    // at the longest response a convolution reverb can use.
    auto held = (juce::int64) (maxSeconds * reader.sampleRate);
    // At 48000 Hz the time limit gives 5,760,000 frames. Even at maxSampleRate it is 92,160,000,
    // so the casts to int below cannot overflow.
    held = juce::jmin (held, VLAudioFileLength::believableLength (reader, fileBytes));

    if (claimed <= held)
        return (int) claimed;

    problem << "the header claims " << claimed << " sample frames but at most " << held << " can be there; reading those";
    return (int) held;
}

int VLImpulseResponseCache::silenceDamagedSamples (juce::AudioBuffer<float>& samples) noexcept
{
    int replaced = 0;

    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        auto* data = samples.getWritePointer (channel);

        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            // Written as a negation so that NaN, for which every comparison is false, is replaced
            // too. A sample of exactly 10000 stays.
            if (! (std::abs (data[i]) <= maxSampleMagnitude))
            {
                data[i] = 0.0f;
                ++replaced;
            }
        }
    }

    return replaced;
}

VLImpulseResponseCache::ResponsePtr VLImpulseResponseCache::atRate (const ResponsePtr& source, int sampleRate)
{
    // Rates that are not positive give the source back unchanged, as does a null source, so the
    // result may be null.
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
    // Holding the source keeps its address taken, which the key relies on, and lets load keep
    // finding the original while only the resampled copy is in use.
    response->source = source;
    resampled[key] = response;
    return response;
}

juce::AudioBuffer<float> VLImpulseResponseCache::resample (const juce::AudioBuffer<float>& samples, int fromRate, int toRate)
{
    if (fromRate == toRate || fromRate <= 0 || toRate <= 0)
        return samples;

    // Serves as both the reading step and the gain. Going from 44100 to 48000 it is 0.91875, and
    // 100 samples become 109 (108.84 rounded up). The length is worked out in 64 bits because
    // samples times rate soon exceeds an int.
    const auto ratio = (float) fromRate / (float) toRate;
    // Whole numbers, so that 48000 samples at 48 kHz become exactly 44100 at 44.1 kHz.
    const auto length = (int) (((juce::int64) samples.getNumSamples() * toRate + fromRate - 1) / fromRate);

    juce::AudioBuffer<float> result (samples.getNumChannels(), length);
    result.clear();

    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        // A new interpolator for each channel, so no channel starts with the last samples of the
        // one before.
        juce::LagrangeInterpolator interpolator;
        interpolator.process ((double) ratio, samples.getReadPointer (channel), result.getWritePointer (channel),
                              length, samples.getNumSamples(), 0);
        // A convolution sums over the response's samples: doubling the rate gives twice as many of
        // them, so each is halved to keep the sum.
        result.applyGain (channel, 0, length, ratio);
    }

    return result;
}
