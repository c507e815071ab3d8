#pragma once

#include "VLOfflineRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>

/** What the engine benchmarks share: generated sample files and presets (no third-party
    samples), a processor that loads them, and measures of CPU time and memory. */
namespace vlbench
{
/** The folder the fixtures are written to, below the process's private TMPDIR. */
juce::File getFixtureFolder();

/** A 48 kHz, 16-bit saw tone (stereo unless told) whose last loopSeconds loop (none: no
    loop), written once per process under the given name and reused. */
juce::File getLoopedSample (const juce::String& name, double seconds, double loopSeconds, double frequency = 110.0,
                            int channels = 2);

/** Asks the kernel to drop the file's cached pages, so the next read comes from the disk. */
void evictFromPageCache (const juce::File& file);

/** A preset file of the given groups' XML (the content of "groups"), in the fixture folder. */
juce::File writePreset (const juce::String& name, const juce::String& groupsXml);

struct EngineSettings
{
    int engineMode = 2;             // 1 memory, 2 disk streaming
    int preloadBufferSize = 44000;
    int readBufferSize = 44000;
    int maxVoices = 100;
    int blockSize = 256;
    double sampleRate = 48000.0;
};

/** A processor with the settings applied, the preset and all its samples loaded and
    prepared; null (and the reason in error) when loading failed. */
std::unique_ptr<VLOfflineRenderer> loadEngine (const juce::File& preset, const EngineSettings& settings, juce::String& error);

/** loadEngine for a benchmark: when loading fails, the run is skipped with the reason and
    null comes back. */
std::unique_ptr<VLOfflineRenderer> loadEngineOrSkip (benchmark::State& state, const juce::File& preset,
                                                     const EngineSettings& settings);

/** MIDI note-ons of `count` notes on MPE member channels 2.., one note per channel. */
juce::MidiBuffer noteOns (int count, int firstNote = 48, int velocity = 100);

/** CPU time the calling thread has used, in seconds. */
double threadCpuSeconds() noexcept;

/** The process's resident memory in bytes. */
juce::int64 residentBytes();
} // namespace vlbench
