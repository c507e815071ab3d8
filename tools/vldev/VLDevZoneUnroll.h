#pragma once

#include "engine/samples/VLSamplerSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A zone's frames as a player reads them at its own pitch: numFrames from the zone's
    start along the unrolled, crossfaded loop, silence past the end of a zone that does
    not loop. Memory mode reads the decoded whole file; streaming mode reads through the
    zone's preload and a sample loader's alternating read buffers, letting every fill
    finish before the next block, as a player whose fills come in time would. */
namespace VLDevZoneUnroll
{
struct Result
{
    juce::AudioBuffer<float> frames;
    juce::String error;             // empty on success
    juce::int64 fills = 0;          // streaming: background fills
    juce::int64 framesReadHere = 0; // streaming: frames the reading thread read itself
};

Result fromMemory (VLSamplerSound& zone, int numFrames);
Result streaming (VLSamplerSound& zone, int numFrames, int readBufferSize, int blockSize = 512);
} // namespace VLDevZoneUnroll
