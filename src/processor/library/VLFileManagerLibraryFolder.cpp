// The file manager's sample-library folder and its temporary unpack folders.

#include "processor/loading/VLFileManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFileBrowser.h"
#include "foundation/settings/VLSettings.h"
#include "processor/library/VLSampleLibraryFolder.h"
#include "processor/library/VLTempFolderCleanup.h"

namespace
{
const char* const libraryFolderKey = "sampleLibraryDirectory";
const char* const libraryUrlKey = "sampleLibraryUrl";
const char* const defaultLibraryBundleName = "Quillmere.vlbundle";
} // namespace

void VLFileManager::initialiseSampleLibraryDirectory()
{
    sampleLibraryFolder = defaultSampleLibraryFolder;

    const auto stored = settings != nullptr ? settings->getUserSettings()->getValue (libraryFolderKey) : juce::String();
    const auto chosen = resolveSampleLibraryPath (stored);

    if (chosen != juce::File())
        sampleLibraryFolder = chosen;
    else
        progress.sampleLibraryFolderStatus = sampleLibraryFolderNotChosen;

    if (sampleLibraryFolder == juce::File() || ! sampleLibraryFolder.isDirectory())
    {
        // A chosen folder that went away stays chosen: the user is asked, nothing is made in its place.
        if (! sampleLibraryFolder.getFullPathName().equalsIgnoreCase (defaultSampleLibraryFolder.getFullPathName()))
            progress.sampleLibraryFolderStatus = sampleLibraryFolderMissing;
        else
            sampleLibraryFolder.createDirectory();
    }

    defaultLibraryBundle = sampleLibraryFolder.getChildFile (defaultLibraryBundleName);
}

void VLFileManager::setSampleLibraryDirectory (const juce::String& path, const juce::String& urlText)
{
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto url = urlText.isNotEmpty() ? juce::URL (urlText) : juce::URL (target);

    sampleLibraryFolder = juce::File::getCurrentWorkingDirectory().getChildFile (expandUserProfilePlaceholder (path));

    if (settings != nullptr)
    {
        auto* userSettings = settings->getUserSettings();

        // Stored as given, placeholder and all, so the setting follows the user's home folder.
        userSettings->setValue (libraryFolderKey, path);
        userSettings->setValue (libraryUrlKey, url.toString (false));
        userSettings->saveChanges();
    }

    listeners.call ([this] (Listener& l) { l.sampleLibraryDirectoryChanged (sampleLibraryFolder); });
    progress.sampleLibraryFolderStatus = sampleLibraryFolderUsable;
}

void VLFileManager::showSampleLibraryFolder() const
{
    if (sampleLibraryFolder.isDirectory())
        showFolderInFileBrowser (sampleLibraryFolder);
    else
        revealInFileBrowser (sampleLibraryFolder);
}

void VLFileManager::openCurrentPresetFolder() const
{
    // Until the first load the preset folder is only the working folder, no preset's.
    if (getCurrentPresetUrl().isEmpty())
        return;

    showFolderInFileBrowser (getPresetFolder());
}

void VLFileManager::cleanUpTempFolders()
{
    if (database != nullptr)
        ::cleanUpTempFolders (*database, juce::Time::currentTimeMillis());
}
