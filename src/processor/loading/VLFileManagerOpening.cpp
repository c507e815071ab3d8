// Opening a file the user chose: the install question, the dispatch by extension and
// the bookkeeping after a successful open (database rows, recent files).

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFileSearch.h"
#include "foundation/library/VLLibraryInfoFile.h"
#include "foundation/logging/VLLogger.h"
#include "processor/loading/VLUrlFileName.h"

#include <optional>

namespace
{
VLLogger& log()
{
    return *VLLogger::getInstance();
}
} // namespace

// A result with succeeded set means either that the file was opened or that the install question
// is still waiting for its answer. Callers that pass askToInstall as false, such as the preset
// navigation, never get the second meaning.
VLFileOpenResult VLFileManager::openFile (const juce::URL& url, bool askToInstall, bool reloadFromState, int loadOrigin)
{
    const auto extension = getFileExtension (url.toString (false));

    // Archives are passed on with install set whatever askToInstall says, so they never raise the
    // question.
    if (extension == ".vllibrary" || extension == ".zip")
        return loadFileByType (url, true, reloadFromState, loadOrigin);

    // isAChildOf holds at any depth, so a bundle in a subfolder of the library folder counts as
    // already installed and is opened where it lies.
    const auto insideLibraryFolder = url.isLocalFile() && url.getLocalFile().isAChildOf (sampleLibraryFolder);

    if (! askToInstall || extension != ".vlbundle" || insideLibraryFolder)
        return loadFileByType (url, false, reloadFromState, loadOrigin);

    // The answer may come much later, from a dialog that outlives this file manager.
    auto answered = std::make_shared<std::optional<VLFileOpenResult>>();

    // Answering "No" still opens the bundle, only with install false. The lambda holds copies
    // because this call's locals may be gone when it runs, and the weak reference turns null once
    // the file manager is deleted, so a late answer then does nothing.
    delegate->askYesNoQuestion ("Would you like to install this preset\ninto your instrument library?", "Yes", "No",
                                [self = juce::WeakReference<VLFileManager> (this), url, reloadFromState, loadOrigin, answered] (bool install)
                                {
                                    if (auto* fileManager = self.get())
                                        answered->emplace (fileManager->loadFileByType (url, install, reloadFromState, loadOrigin));
                                },
                                300, 110, true);

    // Answered before the question returned (no editor): that open's own result, not "accepted".
    if (answered->has_value())
        return std::move (**answered);

    // Only succeeded is filled in: the result of the later open stays in the lambda's shared
    // holder and does not reach this caller.
    VLFileOpenResult accepted;
    accepted.succeeded = true;
    return accepted;
}

VLFileOpenResult VLFileManager::loadFileByType (const juce::URL& url, bool install, bool reloadFromState, int loadOrigin)
{
    const auto extension = getFileExtension (url.toString (false));
    const auto isFolder = url.isLocalFile() && url.getLocalFile().isDirectory();

    // Nothing is unloaded here: each loader replaces the playing preset only once the new
    // one has been read and checked, so a file that fails to open leaves it playing.
    const auto dispatch = [&]() -> std::optional<VLFileOpenResult>
    {
        // Folders are tested before the other extensions, so a local directory named "Piano.sfz"
        // opens as a sample library and not through importSfz.
        if (isFolder || extension == ".vlbundle")
            return openSampleLibrary (url, url, install, reloadFromState, loadOrigin);

        if (extension == ".vllibrary" || extension == ".zip")
            return installLibraryArchive (url, install, reloadFromState, loadOrigin);

        if (extension == ".vlpreset")
            return loadPresetFromUrl (url, url, {}, reloadFromState, loadOrigin);

        if (extension == ".sfz")
            return importSfz (url);

        if (extension == ".exs")
            return importExs (url);

        // An empty optional means that no loader takes this type, which differs from a loader that
        // ran and failed: the first is logged below, the second hands back the loader's own
        // result.
        return std::nullopt;
    };

    auto result = dispatch();

    if (! result.has_value())
    {
        log().logInfo ("Unable to determine file type for file: " + getUrlFileName (url));
        return {};
    }

    // A failed open leaves before the bookkeeping, so it adds no recent file or database row
    // there.
    if (! result->succeeded)
        return std::move (*result);

    // A lasting library is recorded under its own URL; a temporary one is recorded under the URL
    // that was opened, because its unpack folder is deleted later. This has to come before the
    // move, which empties the result it reads.
    recordOpenedFile (! result->libraryUrl.isEmpty() && ! result->isTemporary ? result->libraryUrl : url);
    return std::move (*result);
}

// A remote target becomes an empty File, which fails both tests below and goes straight to the
// last call.
void VLFileManager::recordOpenedFile (const juce::URL& target)
{
    const auto targetFile = target.isLocalFile() ? target.getLocalFile() : juce::File();

    if (targetFile.hasFileExtension (".vlpreset"))
    {
        auto name = targetFile.getFileNameWithoutExtension();
        const auto folder = targetFile.getParentDirectory();
        const auto inLibrary = isSampleLibraryFolder (folder);

        // The id is -1 when loading found no library for the preset. It is settled before
        // addPresetFile, which stores the preset under it.
        if (database != nullptr && sampleLibraryId == -1 && inLibrary)
        {
            juce::String libraryName, productId;
            sampleLibraryId = database->addOrUpdateSampleLibrary (folder, libraryName, productId, {});
        }

        // Loading normally fills this list already, so the folder is scanned only when the list is
        // empty.
        if (libraryPresetUrls.isEmpty() && inLibrary)
        {
            collectLibraryPresets (folder);
            hasLibraryPresets = ! libraryPresetUrls.isEmpty();
        }

        if (database != nullptr)
        {
            juce::String libraryName, productId;
            database->addPresetFile (targetFile, name, libraryName, sampleLibraryId, productId);
        }

        recentFiles.addFile (std::move (name), target, libraryBookmark);
    }

    if (targetFile != juce::File() && isSampleLibraryFolder (targetFile) && targetFile.isDirectory())
    {
        auto name = targetFile.getFileNameWithoutExtension();

        if (database != nullptr)
        {
            // The database call gets a copy, so the recent-files entry keeps the folder's name
            // whatever that call does with its argument.
            auto libraryName = name;
            juce::String productId;
            sampleLibraryId = database->addOrUpdateSampleLibrary (targetFile, libraryName, productId, {});
        }

        recentFiles.addFile (std::move (name), target, libraryBookmark);
    }

    // Comes last so that it sees the library id and preset list as the branches above left them.
    recordLibraryPresetRows();
}
