#pragma once

#include "VLLoadedPreset.h"

#include <signal/modulation/VLTempoManager.h>
#include <engine/players/VLWavePlayer.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace vltest
{
/** Writes a 32-bit float WAV whose frames come from the function (channel, frame). */
bool writeSignalFile (const juce::File& file, int sampleRate, int channels, int frames,
                      const std::function<float (int channel, int frame)>& signal);

/** A sine of the given frequency in Hz at the file's rate. */
std::function<float (int, int)> sineSignal (double hz, int sampleRate, float amplitude = 0.5f);

/** The frequency of a signal from its rising zero crossings, interpolated between
    samples, over the samples from `from` on; 0 when there are too few crossings. */
double measureFrequency (const float* samples, int numSamples, double sampleRate, int from = 0);

/** The difference in cents between two frequencies. */
double centsBetween (double measured, double expected);

/** A loaded preset and wave players that play its zones into a full set of
    destinations: 17 bus buffers and an output of 34 channels. */
class WavePlayerTest : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    static constexpr int outputChannels = 34;

    WavePlayerTest();
    ~WavePlayerTest() override;

    /** Writes a sample file into the preset folder. */
    juce::File writeSample (const juce::String& name, int fileRate, int channels, int frames,
                            const std::function<float (int, int)>& signal);

    /** Loads a preset whose one group holds the given "sample" elements. */
    void loadZones (const juce::String& sampleElements, const juce::String& groupAttributes = {});

    VLSamplerSound& zone (int index = 0) const { return preset.zone (0, index); }

    /** A new player, prepared for the test's rate and block size. */
    VLWavePlayer::Ptr makePlayer (int index = 1);

    /** Starts the note on the zone; memory-mode zones get their whole-file buffer first. */
    void start (VLWavePlayer& player, VLSamplerSound& zoneToPlay, int note = 60, float velocity = 1.0f,
                float heldSeconds = 0.0f);

    /** Renders numSamples into fresh destinations in blocks; returns the main bus. */
    juce::AudioBuffer<float> render (VLWavePlayer& player, int numSamples, int block = blockSize,
                                     const std::shared_ptr<VLModulationData>& modulation = nullptr);

    /** The destinations of the last render, whole. */
    juce::AudioBuffer<float> renderedOutput;
    std::array<juce::AudioBuffer<float>, 17> renderedBuses;

    LoadedPreset preset;
    VLTempoManager tempo;
    std::shared_ptr<VLJobPool> pool;
};
} // namespace vltest
