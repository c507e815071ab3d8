// The current preset written as an SFZ instrument, which then stands as its file.

#include "processor/loading/VLFileManager.h"

#include "foundation/files/VLAtomicFileWrite.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/import/VLSfzWriter.h"

bool VLFileManager::exportAsSfz (const juce::File& file)
{
    // Taken under the state's lock, with the parameters' values written into it.
    const auto tree = processor.parameterTree.copyState();
    const auto folder = file.getParentDirectory();

    // Samples found are named relative to the new file when they lie below its folder,
    // else by their full path; a sample that cannot be found keeps the path it has.
    const auto pathFor = [this, &folder] (const juce::String& path)
    {
        const auto sampleFile = resolvePresetFile (path);

        if (sampleFile == juce::File() || ! sampleFile.existsAsFile())
            return path;

        return sampleFile.isAChildOf (folder) ? sampleFile.getRelativePathFrom (folder) : sampleFile.getFullPathName();
    };

    const auto text = VLSfzWriter::write (tree, pathFor);

    // The target is replaced only by a complete file.
    const auto written = writeFileAtomically (file, [&text] (juce::OutputStream& stream)
    {
        return stream.writeText (text, false, false, "\n");
    });

    if (! written)
    {
        VLLogger::getInstance()->logError ("exportAsSfz(): Unable to write " + file.getFullPathName());
        return false;
    }

    {
        const juce::ScopedLock sl (folderLock);
        presetFolder = folder;
    }

    presetName = file.getFileNameWithoutExtension();
    libraryUrl = juce::URL (file);
    libraryCanonicalUrl = juce::URL (file);
    importedFromExs = false;
    importedFromSfz = false;
    return true;
}
