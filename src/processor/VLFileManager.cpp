/*
 * Keeps the sample folder in step with the processor's state tree and finds the preset's resource
 * files on disk.
 */
#include "processor/VLFileManager.h"
#include "foundation/VLIds.h"
#include "foundation/VLPresetPaths.h"
#include "processor/VLAudioProcessor.h"

VLFileManager::VLFileManager (VLAudioProcessor& processorToUse, VLSettings* settingsToUse)
    : presetFolder (juce::File::getCurrentWorkingDirectory()),
      processor (processorToUse),
      instrument (processorToUse.instrument),
      settings (settingsToUse)
{
}

juce::String VLFileManager::getSamplePath() const
{
    return samplePath.getFullPathName();
}

void VLFileManager::setSamplePath (const juce::String& folder)
{
    // A relative text would make juce::File guess; resolve it against the working folder.
    samplePath = folder.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    // The tree gets the text as given, not the resolved path: "samples" stays "samples" here while
    // samplePath becomes absolute.
    processor.parameterTree.state.setProperty (VLIds::_samplePath, folder, &processor.undoManager);
}

juce::File VLFileManager::resolveResourcePath (const juce::String& relativePath) const
{
    // The order decides: a file in both folders is taken from the preset folder.
    for (const auto& folder : { presetFolder, samplePath })
    {
        const auto candidate = resolvePresetRelativePath (folder, relativePath);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}
