// The current preset written as an SFZ instrument, which then stands as its file.

#include "processor/loading/VLFileManager.h"

#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/import/VLSfzWriter.h"
#include "processor/paths/VLPresetPathRewriter.h"

bool VLFileManager::exportAsSfz (const juce::File& file)
{
    // Taken under the state's lock, with the parameters' values written into it.
    const auto tree = processor.parameterTree.copyState();
    const auto folder = file.getParentDirectory();

    // Sample paths are written as a preset saved beside the new file would hold them.
    const auto pathFor = [this, &folder] (const juce::String& path)
    {
        return VLPresetPathRewriter::pathFor (path, resolvePresetFile (path), folder);
    };

    const auto text = VLSfzWriter::write (tree, pathFor);

    // The target is replaced only by a complete file.
    const auto written = writeSavedFile (file, [&text] (juce::OutputStream& stream)
    {
        return stream.writeText (text, false, false, "\n");
    });

    if (! written)
    {
        VLLogger::getInstance()->logError ("exportAsSfz(): Unable to write " + file.getFullPathName());
        delegate->showMessage ("Unable to save the SFZ file to " + file.getFullPathName() + ".");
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
