#pragma once

#include <juce_core/juce_core.h>

/** Presets that play the fixture samples, written together with their samples into
    a folder: what the main job renders and what the MIDI-file tests play. */
namespace VLFixturePresets
{
/** demo.vlpreset, demo.mid and samples/: a looping sine pad through a filtered bus,
    a saw lead with two velocity layers that glides between legato notes, and a soft
    sine answer on key release. Returns false and sets error when a file fails. */
bool writeDemo (const juce::File& folder, juce::String& error);

/** multi.vlpreset and samples/: looped sine zones rooted at every A from A0 to A7,
    each covering the notes nearest to it, in two velocity layers (sine soft, saw
    loud), so any Standard MIDI File plays on it. */
bool writeMultiSample (const juce::File& folder, juce::String& error);

/** The notes of the demo: a pad progression under a melody, 120 BPM, on channel 1. */
bool writeDemoMidi (const juce::File& file);
} // namespace VLFixturePresets
