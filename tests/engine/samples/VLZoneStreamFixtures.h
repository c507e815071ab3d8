#pragma once

#include "engine/samples/VLWaveCache.h"
#include "engine/samples/VLZoneReadSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Sample files with frame-distinct content and an unroller that works from
    libsndfile's decoding, so the engine's looped reading is checked against an
    implementation that shares none of its code. */
namespace vltest
{
/** Content in which neighbouring frames and the two channels all differ. */
juce::AudioBuffer<float> makeDistinctFrames (int numChannels, int numFrames);

/** Writes the frames as a WAV file (32-bit float unless pcm16 is set) through libsndfile. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& frames, int sampleRate = 44100, bool pcm16 = false);

/** The file as libsndfile decodes it, as a two-channel buffer (a mono file in both). */
juce::AudioBuffer<float> decodeAsStereo (const juce::File& file);

/** Opens the file in the cache; null when it does not open. */
VLWaveCacheFile::Ptr openInCache (VLWaveCache& cache, const juce::File& file);

/** The zone's stream from its start: count frames along the unrolled, crossfaded loop,
    silence past the end of a zone that does not loop. Written from the rules alone. */
juce::AudioBuffer<float> referenceStream (const juce::AudioBuffer<float>& decoded, const VLZoneReadSettings& settings,
                                          int count, juce::int64 firstStreamPosition);

/** The first frame where the buffers differ in bits, or -1 when they are identical. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace vltest
