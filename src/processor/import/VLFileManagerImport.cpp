// Imported instruments enter the loading road here: read, converted into a preset tree,
// then applied like any preset, with the imported file standing as the preset's file.

#include "processor/loading/VLFileManager.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "processor/import/VLSfzExsConverter.h"
#include "processor/import/VLSfzParser.h"

#include <iostream>

namespace
{
bool holdsSampleZone (const juce::XmlElement& preset)
{
    if (const auto* groups = preset.getChildByName (VLIds::groups))
        for (const auto* group : groups->getChildWithTagNameIterator (VLIds::group))
            if (group->getChildByName (VLIds::sample) != nullptr)
                return true;

    return false;
}
} // namespace

VLFileOpenResult VLFileManager::importSfz (const juce::URL& url)
{
    const auto file = url.getLocalFile();
    VLSfzParser parser;
    juce::String readError;

    if (! url.isLocalFile() || ! parser.parse (file, readError))
    {
        const auto message = "Unable to import the SFZ file: "
                           + (readError.isNotEmpty() ? readError : url.toString (false));
        VLLogger::getInstance()->logError ("importSfz(): " + message);
        delegate->showMessage (message);

        VLFileOpenResult result;
        result.sourceUrl = url;
        return result;
    }

    // Sample paths stay as written: SFZ writes them relative to its own folder, which
    // becomes the sample folder.
    VLSfzExsConverter converter;
    auto& report = parser.report;
    converter.convertSfz (parser.root, &report);
    converter.reportMissingSamples (file.getParentDirectory(), report);

    // What the import left out, on the importers' stream and, once the preset loads,
    // in the loading dialog; a refused import says it with its refusal.
    const auto lines = report.getLines();

    for (const auto& line : lines)
        std::cerr << line << std::endl;

    auto xml = converter.preset.createXml();

    if (lines.size() > 0 && (xml == nullptr || ! holdsSampleZone (*xml)))
    {
        const auto message = "Unable to import " + file.getFullPathName() + ": no sample zones were found in it.\n"
                           + lines.joinIntoString ("\n");
        VLLogger::getInstance()->logError ("importSfz(): " + message);
        delegate->showMessage (message);

        VLFileOpenResult result;
        result.sourceUrl = url;
        return result;
    }

    auto result = loadImportedPreset (std::move (xml), file.getFileName(), url,
                                      file.getParentDirectory().getFullPathName());

    if (result.succeeded)
        for (const auto& line : lines)
            addLoadingMessage (line);

    return result;
}

VLFileOpenResult VLFileManager::loadImportedPreset (std::unique_ptr<juce::XmlElement> xml, const juce::String& fileName,
                                                    const juce::URL& url, const juce::String& sampleFolder)
{
    VLFileOpenResult result;
    result.sourceUrl = url;

    // Checked before anything is unloaded: an import that would load nothing keeps the preset that plays.
    if (xml == nullptr || ! holdsSampleZone (*xml))
    {
        const auto message = "Unable to import " + (url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false))
                           + ": no sample zones were found in it.";
        VLLogger::getInstance()->logError ("loadImportedPreset(): " + message);
        delegate->showMessage (message);
        return result;
    }

    const auto name = fileName.upToFirstOccurrenceOf (".", false, false);

    unloadPreset (true, true);

    // The name of the preset that is going: the loader sets the new one.
    const auto previousName = libraryUrl.getFileName();
    delegate->loadingStarted (previousName);
    listeners.call ([&] (Listener& l) { l.sampleLibraryLoadingBegins (previousName); });

    // The URL's extension marks the load as an import for the loading dialog.
    result.succeeded = loadStateFromXML (std::move (xml), url, url, {}, name, juce::File (sampleFolder),
                                         VLLoadingProgress::originUser);

    if (! result.succeeded)
    {
        progress.status = VLLoadingProgress::statusFailed;
        listeners.call ([] (Listener& l) { l.sampleLibraryLoadingEnds(); });
    }

    return result;
}
