#pragma once

#include "signal/oscillators/VLOscillator.h"
#include "engine/oscillators/VLOscillatorSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** Renders an oscillator sound the way a note would start it, without the
    oscillator player: the oscillator its waveform names, at the note's pitch
    (root note, key tracking and the sound's tuning with its group's and the
    instrument's), shaped by its amplitude envelope and scaled by its gain. The
    note is held for the whole length; pan, glide, pitch bend, velocity and
    effects are left out. */
namespace VLDevOscillatorRender
{
/** The oscillator a note of the sound plays (a sine for a wavetable sound whose
    table did not load, and for waveforms without an oscillator of their own). */
std::unique_ptr<VLOscillator> makeOscillator (const VLOscillatorSound& sound);

/** The frequency of a note of the sound, in Hz. */
float getNoteFrequency (const VLOscillatorSound& sound, int note);

/** Two channels of numSamples (one channel's oscillators are copied to both). */
juce::AudioBuffer<float> render (const VLOscillatorSound& sound, int note, int numSamples, double sampleRate);
} // namespace VLDevOscillatorRender
