/*
 * Uses the process's current working directory as the preset folder and as the only candidate,
 * whatever owner is passed.
 */
#include "engine/VLSampleFolders.h"

namespace VLSampleFolders
{
juce::File getPresetFolder (VLAudioProcessor* owner)
{
    juce::ignoreUnused (owner);
    return juce::File::getCurrentWorkingDirectory();
}

juce::Array<juce::File> getCandidateFolders (VLAudioProcessor* owner)
{
    return { getPresetFolder (owner) };
}

juce::File resolve (const juce::File& folder, const juce::String& relativePath)
{
    // An absolute path is returned as it is, without the folder.
    return folder.getChildFile (relativePath);
}

void rememberWorkingFolder (VLAudioProcessor* owner, const juce::File& folder)
{
    juce::ignoreUnused (owner, folder);
}
} // namespace VLSampleFolders
