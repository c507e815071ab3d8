/*
 * Answers folder questions from the owner's preset files object and keeps no state of its own. A
 * null owner is accepted throughout: lookups fall back to one folder and remembering does nothing.
 */
#include "engine/samples/VLSampleFolders.h"

#include "foundation/files/VLPresetPaths.h"
#include "engine/host/VLEngineHost.h"
#include "engine/host/VLPresetFiles.h"

namespace VLSampleFolders
{
juce::File getPresetFolder (VLEngineHost* owner)
{
    if (owner == nullptr)
        return juce::File::getCurrentWorkingDirectory();

    return owner->getPresetFiles().getPresetFolder();
}

juce::Array<juce::File> getCandidateFolders (VLEngineHost* owner)
{
    if (owner == nullptr)
        return { getPresetFolder (owner) };

    auto& fileManager = owner->getPresetFiles();
    // The three entries are neither compared nor checked for existence here, so the same folder
    // can appear twice.
    return { fileManager.getPresetFolder(),
             juce::File (fileManager.getSamplePath()),
             fileManager.getCurrentPresetUrl().getLocalFile().getParentDirectory() };
}

juce::File resolve (const juce::File& folder, const juce::String& relativePath)
{
    return resolvePresetRelativePath (folder, relativePath);
}

void rememberWorkingFolder (VLEngineHost* owner, const juce::File& folder)
{
    if (owner != nullptr)
        owner->getPresetFiles().sampleFolderFound (folder);
}
} // namespace VLSampleFolders
