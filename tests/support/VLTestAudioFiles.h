#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <sndfile.h>

/** Audio fixtures written and decoded by libsndfile, so the engine's readers are
    checked against an independent implementation. */
namespace vltest
{
struct AudioFileSpec
{
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int sampleRate = 44100;
    int channels = 1;
    int frames = 1000;
    int loopStart = -1;     // -1: no loop written
    int loopEnd = -1;       // libsndfile's loop end, one past the last looped frame
};

/** Writes a file of deterministic, channel-distinct content. Returns false on failure. */
bool writeAudioFile (const juce::File& file, const AudioFileSpec& spec);

/** Writes the samples as a 32-bit float WAV file. Returns false on failure. */
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, int sampleRate);

/** The file as libsndfile decodes it: one row per channel. */
struct DecodedAudio
{
    int sampleRate = 0;
    int channels = 0;
    juce::int64 frames = 0;
    bool hasLoop = false;
    unsigned int loopStart = 0;
    unsigned int loopEnd = 0;
    juce::AudioBuffer<float> samples;
};

DecodedAudio decodeAudioFile (const juce::File& file);

/** A copy of a valid WAV with its fmt chunk's channel count or sample rate overwritten. */
void patchWavHeader (const juce::File& file, int channels, int sampleRate);
} // namespace vltest
