#pragma once

#include "processor/core/VLAudioProcessor.h"

/** What several vldev commands share: argument checks, loading a preset's samples
    to the end, and writing what they render. */
namespace VLDevSupport
{
/** How long a command waits for a preset's samples. */
constexpr int loadingTimeoutMs = 120000;

/** Digits only, at least one: indices, notes and frame counts. */
bool isWholeNumber (const juce::String& text);

/** Waits, pumping messages, until the sample-loading run of the opened preset has
    ended and every zone has finished its set-up. False on a timeout. */
bool loadSamples (VLAudioProcessor& processor, int timeoutMs = loadingTimeoutMs);

/** Writes the first two channels as a 32-bit float WAV file; on failure says why in error. */
bool writeStereoFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                          juce::String& error);
} // namespace VLDevSupport
