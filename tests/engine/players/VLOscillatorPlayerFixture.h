#pragma once

#include "VLLoadedPreset.h"

#include <engine/players/VLOscillatorPlayer.h>
#include <engine/oscillators/VLOscillatorSound.h>
#include <signal/modulation/VLTempoManager.h>

#include <gtest/gtest.h>

#include <array>

namespace vltest
{
/** A loaded preset and oscillator players that play its oscillator sounds into a
    full set of destinations: 17 bus buffers and an output of 34 channels. */
class OscillatorPlayerTest : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;
    static constexpr int outputChannels = 34;

    OscillatorPlayerTest();

    /** Loads a preset whose one group holds the given "oscillator" elements. */
    void loadOscillators (const juce::String& oscillatorElements, const juce::String& groupAttributes = {});

    VLOscillatorSound& sound (int index = 0) const;

    /** A new player, prepared for the test's rate and block size, with the groups' effects. */
    VLOscillatorPlayer::Ptr makePlayer (int index = 1);

    /** Renders numSamples into fresh destinations in blocks; returns the main bus. */
    juce::AudioBuffer<float> render (VLOscillatorPlayer& player, int numSamples, int block = blockSize,
                                     const std::shared_ptr<VLModulationData>& modulation = nullptr);

    /** The frequency the current sine oscillator of the player plays, from its phase increment. */
    static double sineFrequency (VLOscillatorPlayer& player);

    /** The destinations of the last render, whole. */
    juce::AudioBuffer<float> renderedOutput;
    std::array<juce::AudioBuffer<float>, 17> renderedBuses;

    LoadedPreset preset;
    VLTempoManager tempo;
};

/** The largest magnitude of a channel over a range of samples. */
float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int from, int to);
} // namespace vltest
