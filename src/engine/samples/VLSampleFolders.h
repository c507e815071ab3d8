#pragma once

#include <juce_core/juce_core.h>

class VLEngineHost;

/** Where the engine looks for sample files: the folders the processor's file manager
    knows. Without a processor (tools, tests) the working directory stands in for the
    preset folder, as it does in a file manager that has loaded nothing yet. */
namespace VLSampleFolders
{
/** The folder of the preset being loaded. */
juce::File getPresetFolder (VLEngineHost* owner);

/** The folders a relative sample path is tried in, in order: the preset folder,
    the sample folder and the folder of the current preset's file. */
juce::Array<juce::File> getCandidateFolders (VLEngineHost* owner);

/** The file a preset's sample path (already with forward slashes) names inside a folder;
    an absolute path is used unchanged. */
juce::File resolve (const juce::File& folder, const juce::String& relativePath);

/** Tells the file manager the folder in which a sample was found. */
void rememberWorkingFolder (VLEngineHost* owner, const juce::File& folder);
} // namespace VLSampleFolders
