#pragma once

#include <juce_core/juce_core.h>

/** The bookkeeping attributes host state carries on the preset root, whose names begin
    with "_": where the preset came from, its tuning files and the instance's curves. */
namespace VLStateAttributes
{
/** How deep below the root a preset written to disk loses its bookkeeping attributes. */
constexpr int stripDepth = 10;

/** Removes every attribute whose name begins with "_" from the element and, while depth
    is at least 1, from its children with depth one less. */
void strip (juce::XmlElement& element, int depth);

/** Moves the states of earlier versions, which named the location attributes without the
    underscore, onto the current names; a current name already present wins. */
void migrateLegacyNames (juce::XmlElement& state);

/** Puts this machine's sample-library folder where the state names a library folder: the
    placeholder "{instrumentLibraryRoot}" in "_samplePath", "_libraryUrl" and
    "_libraryCanonicalUrl" (backslashes below it count as separators, as a state saved on
    Windows writes them), and the default library folder of another system or user. The
    three attributes are always set afterwards, empty when they were missing. */
void bringLibraryPathsHere (juce::XmlElement& state, const juce::File& libraryFolder);

/** The library file a state names: the local file of "_libraryCanonicalUrl", or of
    "_libraryUrl" when the canonical URL is empty. */
juce::File libraryFileOf (const juce::XmlElement& state);

/** Points the state at a library found in another folder: "_samplePath" becomes the new
    folder, and "_libraryUrl" follows when the file it names, taken relative to the old
    sample folder, exists below the new one. sampleFolder becomes the new folder. */
void relocateToFolder (juce::XmlElement& state, const juce::File& newFolder, juce::File& sampleFolder);
} // namespace VLStateAttributes
