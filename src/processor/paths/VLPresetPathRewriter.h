#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The paths of a preset written into another folder (a preset saved elsewhere, an SFZ
    export, an imported instrument written out), so that each still names the file it
    named where it was read.

    A path that finds its file from the new folder as it stands is kept as written (a
    preset saved over itself or beside itself comes out as before), as is an absolute
    one, a path with the library-root placeholder and one whose file cannot be found.
    Any other is written relative to the new folder when its file lies below that folder,
    or below the library folder the new folder lies in; else by its full path. */
namespace VLPresetPathRewriter
{
/** Finds the file a path written in the preset named where it was read, or an empty File. */
using Resolver = std::function<juce::File (const juce::String& path)>;

/** The value the written path takes in a file in newFolder, given the file it names. */
juce::String pathFor (const juce::String& written, const juce::File& resolved, const juce::File& newFolder);

/** Rewrites every file attribute of the element and its descendants: "path" (whatever
    the element), "irFile", "wavetableFile", "snapshotFile", the image attributes and a
    "translationValue" that names a picture. */
void rewrite (juce::XmlElement& element, const Resolver& resolve, const juce::File& newFolder);

/** Only "wavetableFile" and "snapshotFile", of the element and, when asked, its descendants:
    the files a bundle names where they are rather than copying them. */
void rewriteOscillatorFiles (juce::XmlElement& element, const Resolver& resolve, const juce::File& newFolder, bool withChildren = true);
} // namespace VLPresetPathRewriter
