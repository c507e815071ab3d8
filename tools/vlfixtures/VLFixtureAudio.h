#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Test and demo samples made from scratch: sine and saw tones written as WAV files,
    with a sampler-chunk loop that repeats a whole number of cycles, so a looping
    note plays the tone without a click. */
namespace VLFixtureAudio
{
enum class Waveform { sine, saw };

struct ToneSpec
{
    Waveform waveform = Waveform::sine;
    double frequency = 440.0;       // the loop, when there is one, nudges it to fit a whole number of cycles
    double sampleRate = 44100.0;
    int channels = 1;
    int frames = 44100;
    int loopStart = -1;             // first looped frame; -1: no loop
    int loopEnd = -1;               // last looped frame, inclusive
    float amplitude = 0.5f;         // peak
    int midiUnityNote = 60;
    int bitsPerSample = 24;
};

/** A tone of the given length in seconds whose last loopSeconds loop. */
ToneSpec loopedTone (Waveform waveform, double frequency, double seconds, double loopSeconds,
                     float amplitude = 0.5f, double sampleRate = 44100.0);

/** The frequency the tone really has: with a loop, the nearest frequency that repeats
    a whole number of cycles over the loop. */
double getActualFrequency (const ToneSpec& spec);

/** The tone's samples, every channel the same. */
juce::AudioBuffer<float> renderTone (const ToneSpec& spec);

/** Writes the tone; false when the file cannot be written. */
bool writeTone (const juce::File& file, const ToneSpec& spec);

/** Writes any buffer as a WAV file (16, 24 or 32-bit float). */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample,
               const juce::StringPairArray& metadata = {});
} // namespace VLFixtureAudio
