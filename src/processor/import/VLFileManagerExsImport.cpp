// An EXS24 instrument enters the loading road here: its records are read and converted,
// its samples found on disk, then it loads like any imported preset.

#include "processor/loading/VLFileManager.h"

#include "foundation/logging/VLLogger.h"
#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSampleRelinker.h"
#include "processor/import/VLSfzExsConverter.h"

VLFileOpenResult VLFileManager::importExs (const juce::URL& url)
{
    const auto file = url.getLocalFile();
    VLExsImporter reader;
    // A URL that is not a local file is never read; the reader stays empty and the import is
    // refused below as holding no zones.
    const bool readWhole = url.isLocalFile() && reader.read (file);

    // Nothing to play: the preset that plays stays.
    if (reader.zones.isEmpty())
    {
        const auto reason = reader.getError().isNotEmpty() ? reader.getError() : juce::String ("It holds no zones.");
        const auto message = "Unable to import the EXS file " + file.getFullPathName() + ": " + reason;
        VLLogger::getInstance()->logError ("importExs(): " + message);
        delegate->showMessage (message);

        VLFileOpenResult result;
        result.sourceUrl = url;
        return result;
    }

    VLSfzExsConverter converter;
    // Works on a copy of the reader, so getError() can still be quoted in the warning at the end.
    converter.convertExs (reader);

    const auto folder = file.getParentDirectory();
    VLSampleRelinker relinker (converter.preset, converter.formatManager);
    // Samples are looked up before their paths are made relative to the instrument's folder, the
    // same folder that loadImportedPreset() receives as sample folder.
    relinker.relinkSamples (folder, file.getFileNameWithoutExtension());
    relinker.convertLoopCrossfades();
    relinker.makeSamplePathsRelative (folder);

    auto result = loadImportedPreset (converter.preset.createXml(), file.getFileName(), url, folder.getFullPathName());

    // A damaged file that still gave zones is loaded with what was read. The warning is added only
    // if that load succeeds; a refused load has already shown its own message or failed status.
    if (result.succeeded && ! readWhole)
    {
        const auto warning = "The EXS file " + file.getFullPathName() + " was read only up to a damaged part; "
                             "the zones after it are missing. " + reader.getError();
        VLLogger::getInstance()->logError ("importExs(): " + warning);
        addLoadingMessage (warning);
    }

    return result;
}
