#pragma once

#include "signal/oscillators/SteppedWavetableOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The single-cycle tables that sine, saw, square and triangle oscillators and
    LFOs read: a 1024-point sine and three banks of nine tables of 1024 >> k
    points, each table followed by a guard sample equal to its first. Built once,
    never changed; one shared instance serves every sampler and modulator. */
struct VLWaveformTables
{
    static constexpr int waveTableSize = 1024;

    juce::AudioBuffer<float> sineTable;
    SteppedWavetableOscillator::Bank sawBank, squareBank, triangleBank;

    static const VLWaveformTables& getInstance();

    VLWaveformTables();
};
