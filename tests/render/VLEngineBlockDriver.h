#pragma once

#include "VLRenderTestSupport.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/players/VLWavePlayer.h"

#include <cstdint>
#include <vector>

namespace vltest
{
/** One player start seen by the driver: the zone's file, the note and the block. */
struct PlayerStart
{
    juce::String file;
    int note = -1;
    int block = -1;

    bool operator== (const PlayerStart& other) const
    {
        return file == other.file && note == other.note && block == other.block;
    }
};

/** Plays MIDI into a loaded fixture's engine, one block per call, and notes which
    zones each block started. */
class EngineBlockDriver
{
public:
    explicit EngineBlockDriver (RenderFixture& fixture, int blockSize = 256);

    /** Renders one block with the messages at its first samples; returns what it started. */
    std::vector<PlayerStart> block (const std::vector<juce::MidiMessage>& messages = {});

    /** The files started by one block, in start order. */
    juce::StringArray startedFiles (const std::vector<juce::MidiMessage>& messages = {});

    /** Players bound to a note (of one file, or all), and those in their release. */
    int countBound (const juce::String& file = {}) const;
    int countReleasing (const juce::String& file = {}) const;

    /** The players bound to a note of the file. */
    std::vector<VLWavePlayer*> playersOf (const juce::String& file) const;

    RenderFixture& fixture;
    VLMPESampler& sampler;
    juce::AudioBuffer<float> output;
    juce::MidiBuffer midi;
    int blockSize;
    int blocksRendered = 0;
    int lastSerial = 0;

    /** Heap allocations made inside the engine's block renders so far. */
    std::uint64_t audioAllocations = 0;
};

juce::String fileOf (const VLWavePlayer& player);
} // namespace vltest
