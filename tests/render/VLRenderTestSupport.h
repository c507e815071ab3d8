#pragma once

#include "VLFixtureAudio.h"
#include "VLOfflineRenderer.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace vltest
{
/** The level of a centred zone in a centred group and instrument: three constant-power pans. */
constexpr double centredPanGain = 0.70710678118654752 * 0.70710678118654752 * 0.70710678118654752;

/** What a 7-bit velocity becomes in the voice (JUCE's 14-bit form, 0..1). */
double voiceVelocity (int velocity7Bit);

struct Note
{
    double start;       // seconds
    int note;
    int velocity;       // 1..127
    double length;      // seconds held
    int channel = 1;
};

juce::MidiMessageSequence makeSequence (std::initializer_list<Note> notes);

/** A preset folder with generated samples, played by its own offline renderer. */
class RenderFixture
{
public:
    RenderFixture();
    ~RenderFixture();

    /** A looped sine (or saw) of the given frequency, loop over its last second. */
    juce::File writeTone (const juce::String& name, double frequency, float amplitude = 0.5f,
                          VLFixtureAudio::Waveform waveform = VLFixtureAudio::Waveform::sine,
                          double seconds = 3.0, double fileRate = 48000.0);

    /** Writes the preset next to the samples and loads it; fails the test on an error. */
    void loadPreset (const juce::String& presetXml);

    /** Renders the notes from the start, for the given length, in blocks of blockSize. */
    juce::AudioBuffer<float> render (const juce::MidiMessageSequence& notes, double seconds, int blockSize = 256,
                                     int numChannels = 2);

    /** The same with blocks whose sizes cycle through the list. */
    juce::AudioBuffer<float> renderInBlocks (const juce::MidiMessageSequence& notes, double seconds,
                                             const std::vector<int>& blockSizes, int numChannels = 2);

    int getSampleIndex (double seconds) const   { return (int) std::lround (seconds * sampleRate); }

    ScopedTempFolder folder;
    VLRenderOptions options;
    std::unique_ptr<VLOfflineRenderer> renderer;
    double sampleRate = 48000.0;
};

/** The frequency of one channel between two times, from its rising zero crossings
    interpolated between samples; 0 with fewer than two crossings. */
double measureFrequency (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                         double sampleRate);

/** The peak level of a steady sine between two times, from its RMS. */
double measureSineAmplitude (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                             double sampleRate);

/** The amplitude of the partial at one frequency between two times (a Hann-windowed DFT bin),
    for telling apart notes that sound together. */
double measurePartial (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                       double frequency, double sampleRate);

double measurePeak (const juce::AudioBuffer<float>& buffer, int channel, double fromSeconds, double toSeconds,
                    double sampleRate);

/** 440 Hz times 2 to the power of (note - 69) / 12. */
double noteFrequency (double note);
} // namespace vltest
