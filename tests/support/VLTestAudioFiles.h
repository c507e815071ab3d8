#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <vector>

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

/** An AIFF file built byte by byte, so tests choose its markers, loop and chunk sizes
    freely. Frame i of channel c holds (i * 37 + c * 1000) modulo 20000 - 10000, scaled to
    the sample size (16-bit: that value; 24-bit: that value times 256), so both read
    back as the same level. */
struct AiffSpec
{
    struct Marker { int id; juce::uint32 offset; };

    int bitsPerSample = 16;
    int channels = 1;
    int frames = 1000;
    std::vector<Marker> markers;    // a MARK chunk when not empty
    bool writeInstrument = false;   // an INST chunk with this sustain loop
    int loopType = 1;               // 0 none, 1 forward
    int loopStartId = 0, loopEndId = 0;
};

/** The file's bytes; the chunk layout is FORM, COMM, MARK, INST, SSND. */
juce::MemoryBlock makeAiff (const AiffSpec& spec);

/** The value makeAiff stores at a frame, as a float in -1..1. */
float aiffFrameValue (const AiffSpec& spec, int channel, int frame);

/** A copy of a valid WAV with its fmt chunk's channel count or sample rate overwritten. */
void patchWavHeader (const juce::File& file, int channels, int sampleRate);
} // namespace vltest
