#pragma once

#include "foundation/library/VLVersionNumber.h"

#include <juce_core/juce_core.h>

/*  A sample library is a folder (or archive) of presets and their samples. Its optional
    "VLLibraryInfo.xml" (root element VellichordiumLibraryInfo) names the library, its store
    product, its cover image and its version. */

/** An existing folder holding a file "VLLibraryInfo.xml", or any path whose extension is
    ".vllibrary" or ".vlbundle" (letter case ignored), whether or not it exists. */
bool isSampleLibraryFolder (const juce::File& file);

/** The extension is ".vlpreset" (letter case ignored). */
bool isPresetFile (const juce::File& file);

/** Each attribute the folder's info file has replaces its argument: "name", "productId",
    "version" (when not empty) and "coverArt" (made into the file URL of that path inside
    the folder). A missing, unreadable or malformed file, a foreign root element, or an
    absent attribute leaves the argument as it is. */
void readLibraryInfoFile (const juce::File& folder, juce::String& name, juce::String& productId, juce::URL& coverArt,
                          VLVersionNumber& version);

/** Writes the values into the folder's info file, keeping every other attribute and child
    of an existing one: "name" always, "productId" when not empty, "coverArt" as the path
    relative to the folder of a local cover image, "version" when not 0.0.0. Returns false
    (writing nothing) unless the folder exists or its name ends in ".vlbundle", and false
    after logging "Unable to write a VLLibraryInfo.xml file to ..." when writing fails. */
bool writeLibraryInfoFile (const juce::File& folder, const juce::String& name, const juce::String& productId,
                           const juce::URL& coverArt, VLVersionNumber version);
