#include "engine/samples/VLSampleFolders.h"

#include "foundation/files/VLPresetPaths.h"
#include "processor/core/VLAudioProcessor.h"

namespace VLSampleFolders
{
juce::File getPresetFolder (VLAudioProcessor* owner)
{
    if (owner == nullptr)
        return juce::File::getCurrentWorkingDirectory();

    return owner->fileManager.getPresetFolder();
}

juce::Array<juce::File> getCandidateFolders (VLAudioProcessor* owner)
{
    if (owner == nullptr)
        return { getPresetFolder (owner) };

    auto& fileManager = owner->fileManager;
    return { fileManager.getPresetFolder(),
             juce::File (fileManager.getSamplePath()),
             fileManager.getCurrentPresetUrl().getLocalFile().getParentDirectory() };
}

juce::File resolve (const juce::File& folder, const juce::String& relativePath)
{
    return resolvePresetRelativePath (folder, relativePath);
}

void rememberWorkingFolder (VLAudioProcessor* owner, const juce::File& folder)
{
    if (owner != nullptr)
        owner->fileManager.sampleFolderFound (folder);
}
} // namespace VLSampleFolders
