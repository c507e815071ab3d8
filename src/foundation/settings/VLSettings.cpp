/*
 * Fixes the path and options of a settings file at construction but puts off reading it until
 * getUserSettings() is first called. openFiles() then creates the file object, which lives until
 * the destructor resets it.
 */
#include "foundation/settings/VLSettings.h"
#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"

VLSettings::VLSettings (const juce::String& fileName, int millisecondsBeforeSaving)
    : settingsFile (getUserDataFolder().getChildFile (fileName)),
      options (makeDefaultOptions())
{
    // Must happen before openFiles(), which copies the options; a later change would not reach an
    // open file.
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
}

VLSettings::~VLSettings()
{
    userSettings.reset(); // flushes pending changes
}

juce::PropertiesFile::Options VLSettings::makeDefaultOptions()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Vellichordium";
    o.filenameSuffix = "xml";
    o.folderName = "Hartwynne/Vellichordium";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = true;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr; // the settings file takes its own lock around each save
    return o;
}

VLSettingsFile* VLSettings::getUserSettings()
{
    if (userSettings == nullptr)
        openFiles();

    return userSettings.get();
}

void VLSettings::openFiles()
{
    // A second call keeps the open object, along with its unsaved changes and the pointers already
    // handed out.
    if (options.applicationName.isEmpty() || userSettings != nullptr)
        return;

    auto userOptions = options;
    userOptions.commonToAllUsers = false;

    const auto file = settingsFile != juce::File() ? settingsFile : userOptions.getDefaultFile();
    userSettings = std::make_unique<VLSettingsFile> (file, userOptions);

    // The object is kept even when reading failed, so getUserSettings() still returns a pointer
    // that can be used.
    if (! userSettings->isValidFile())
        VLLogger::getInstance()->logError ("VLSettings::openFiles(): could not read " + file.getFullPathName()
                                           + "; using default settings until a setting changes");
}
