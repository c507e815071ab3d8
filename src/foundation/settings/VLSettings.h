#pragma once

#include "foundation/settings/VLSettingsFile.h"

#include <memory>

/** One settings file of the program ("Vellichordium.xml", "VellichordiumStandalone.xml")
    in the user-data folder: string values under case-insensitive keys, stored as XML
    and saved a few seconds after a change and when the holder is destroyed.

    The keys and their defaults belong to the code that reads them; read with a default
    and write with setValue through getUserSettings(). */
class VLSettings : public juce::ApplicationProperties
{
public:
    /** Resolves (and creates if need be) the user-data folder now; reads nothing yet.
        The save delay may be shortened by tests. */
    explicit VLSettings (const juce::String& fileName, int millisecondsBeforeSaving = 3000);
    ~VLSettings();

    /** The settings, opened on first use. */
    VLSettingsFile* getUserSettings();

    /** Reads the settings file; a file that cannot be read gives empty settings
        (every read returns its default) and one logged error. */
    void openFiles();

    const juce::File& getSettingsFile() const noexcept { return settingsFile; }

    static juce::PropertiesFile::Options makeDefaultOptions();

private:
    juce::File settingsFile;
    juce::PropertiesFile::Options options;

    // One reading of the file only: a second reading as fallback would answer for keys
    // removed at run time with their stale values.
    std::unique_ptr<VLSettingsFile> userSettings;

    JUCE_DECLARE_NON_COPYABLE (VLSettings)
};
