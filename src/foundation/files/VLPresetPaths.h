#pragma once

#include <juce_core/juce_core.h>

/*  Paths inside presets are often written on Windows ("Samples\Piano C3.wav")
    and libraries are often made on case-insensitive file systems. Every
    resolver of a preset-relative path (samples, wavetables, snapshots,
    impulse responses, images) goes through here. */

/** The path with every backslash read as a separator ('/'). */
juce::String normalisePresetPath (const juce::String& path);

/** Resolves a path written in a preset against baseFolder (absolute paths are
    taken as they are). Backslashes count as separators; when the exact path
    does not exist, each missing component is looked up without regard to case.
    Returns the existing file or folder, or, when nothing matches, the exact
    (non-existing) path; an empty path, or a relative one without a base folder,
    gives an empty File. */
juce::File resolvePresetRelativePath (const juce::File& baseFolder, const juce::String& path);
