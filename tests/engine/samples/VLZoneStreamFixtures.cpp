/*
 * Generates test audio files and computes, independently of the engine's players, the stream a
 * zone should yield. Frames from makeDistinctFrames go to disk through writeWav, and
 * decodeAsStereo reads them back as the input for referenceStream. That function works out each
 * output frame directly from its stream position and keeps no state between frames, so a stream
 * can be checked from any position. firstDifference then compares bit by bit, which makes the
 * exact float arithmetic here part of the expectation.
 */
#include "VLZoneStreamFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vltest
{
juce::AudioBuffer<float> makeDistinctFrames (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> frames (numChannels, numFrames);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
        {
            // 7919 and 20011 share no factor, so a channel repeats a value only after 20011 frames
            // and a misplaced read shows up. Channel 1 starts at step 4674 (104729 % 20011). The
            // int product overflows beyond roughly 271,000 frames.
            const auto step = (frame * 7919 + channel * 104729) % 20011;
            frames.setSample (channel, frame, (float) step / 20011.0f - 0.5f);
        }

    return frames;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& frames, int sampleRate, bool pcm16)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = frames.getNumChannels();
    info.format = SF_FORMAT_WAV | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);

    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);

    if (handle == nullptr)
        return false;

    std::vector<float> interleaved ((size_t) frames.getNumSamples() * (size_t) info.channels);

    for (int frame = 0; frame < frames.getNumSamples(); ++frame)
        for (int channel = 0; channel < info.channels; ++channel)
            interleaved[(size_t) (frame * info.channels + channel)] = frames.getSample (channel, frame);

    const auto written = sf_writef_float (handle, interleaved.data(), frames.getNumSamples());
    sf_close (handle);
    return written == frames.getNumSamples();
}

juce::AudioBuffer<float> decodeAsStereo (const juce::File& file)
{
    SF_INFO info {};
    auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

    if (handle == nullptr)
        return {};

    std::vector<float> interleaved ((size_t) info.frames * (size_t) info.channels);
    sf_readf_float (handle, interleaved.data(), info.frames);
    sf_close (handle);

    juce::AudioBuffer<float> stereo (2, (int) info.frames);

    // A mono file fills both channels from its only one; channels past the second are dropped.
    for (int frame = 0; frame < (int) info.frames; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            stereo.setSample (channel, frame, interleaved[(size_t) (frame * info.channels + juce::jmin (channel, info.channels - 1))]);

    return stereo;
}

VLWaveCacheFile::Ptr openInCache (VLWaveCache& cache, const juce::File& file)
{
    auto cached = cache.findOrCreate (file.getFullPathName());
    return cached->openFile() ? cached : nullptr;
}

juce::AudioBuffer<float> referenceStream (const juce::AudioBuffer<float>& decoded, const VLZoneReadSettings& settings,
                                          int count, juce::int64 firstStreamPosition)
{
    auto sample = [&decoded] (int channel, juce::int64 frame)
    {
        return frame >= 0 && frame < decoded.getNumSamples() ? decoded.getSample (channel, (int) frame) : 0.0f;
    };

    // The fade: at most the crossfade, no further back than frame 0, no longer than the loop.
    const juce::int64 loopLength = std::max (1, settings.loopEnd - settings.loopStart + 1);
    juce::int64 fadeLength = 0;

    if (settings.loopEnabled && settings.loopCrossfade > 0)
        fadeLength = std::min ({ (juce::int64) settings.loopCrossfade, (juce::int64) settings.loopStart, loopLength });

    // The fade's last frame is loopEnd itself: with loopEnd 8999 and a fade of 700 it covers 8300
    // to 8999.
    const auto fadeFirst = (juce::int64) settings.loopEnd - fadeLength + 1;

    juce::AudioBuffer<float> out (2, count);

    for (int i = 0; i < count; ++i)
    {
        const auto streamPosition = firstStreamPosition + i;
        auto frame = streamPosition;

        // loopEnd is inclusive, so a loop of 3000 to 8999 has 6000 frames and position 9000 gives
        // frame 3000. Positions up to loopEnd pass unchanged, which plays the audio before the
        // loop once.
        if (settings.loopEnabled && frame > settings.loopEnd)
            frame = settings.loopStart + (frame - settings.loopStart) % loopLength;

        for (int channel = 0; channel < 2; ++channel)
        {
            float value;

            // The zone's end, also inclusive, counts only without a loop.
            if (! settings.loopEnabled && streamPosition > settings.end)
            {
                value = 0.0f;
            }
            else if (fadeLength > 0 && frame >= fadeFirst && frame <= settings.loopEnd)
            {
                const auto step = frame - fadeFirst;
                const auto x = (float) step / (float) fadeLength;
                const auto tail = sample (channel, frame);
                // The head ends just before loopStart (2300 to 2999 for loopStart 3000 and a fade
                // of 700), so the jump to loopStart continues it seamlessly.
                const auto head = sample (channel, settings.loopStart - fadeLength + step);

                if (settings.crossfadeMode == VLZoneReadSettings::linearCrossfade)
                {
                    value = (1.0f - x) * tail + x * head;
                }
                else
                {
                    // The gains move in whole percent steps: x = 0.25 gives k = 25, a tail gain of
                    // about 0.866 and a head gain of 0.5. Simplifying the head's term to k / 100
                    // could alter the last bit and fail the comparison.
                    const auto k = std::clamp ((int) std::lround (x * 100.0f), 0, 100);
                    value = std::sqrt (1.0f - (float) k / 100.0f) * tail + std::sqrt (1.0f - (float) (100 - k) / 100.0f) * head;
                }
            }
            else
            {
                value = sample (channel, frame);
            }

            out.setSample (channel, i, value);
        }
    }

    return out;
}

// Returns -1 for equal buffers, or the shorter length if only the lengths differ. Both need at
// least two channels; further ones are ignored. Comparing bytes makes 0.0 and -0.0 differ.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const auto frames = juce::jmin (a.getNumSamples(), b.getNumSamples());

    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            if (std::memcmp (a.getReadPointer (channel, frame), b.getReadPointer (channel, frame), sizeof (float)) != 0)
                return frame;

    return a.getNumSamples() == b.getNumSamples() ? -1 : frames;
}
} // namespace vltest
