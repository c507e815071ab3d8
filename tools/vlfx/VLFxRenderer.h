#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Renders an audio file through an effects chain read from XML: an "effects"
    element whose "effect" children are effect nodes as a preset writes them
    (a single "effect" element works too). Paths inside the nodes, such as
    impulse responses, resolve against the XML file's folder. */
struct VLFxRenderOptions
{
    juce::File chainFile, inputFile, outputFile;
    int blockSize = 512;
    double tailSeconds = 0.0;
    double maxSeconds = 3600.0;     // longer outputs (input and tail) are refused
    float bpm = 120.0f;
    int bitsPerSample = 32;
};

/** Returns an empty string on success, otherwise what went wrong. */
juce::String renderEffectsChain (const VLFxRenderOptions& options);
