#pragma once

#include "foundation/library/VLVersionNumber.h"

#include <juce_core/juce_core.h>

#include <string>

/*  The rows of the library database, one plain value type per table. A key of -1
    means "no such row"; a default-constructed record is also what a lookup returns
    when it finds nothing. */

/** One sample library known to the program (table "sample_libraries"). */
struct VLSampleLibraryRecord
{
    int sampleLibraryId = -1;
    juce::String name;
    juce::URL fileUrl;
    juce::URL coverArtUrl;
    VLVersionNumber version;
    juce::String productId; ///< the store's product id as decimal text; empty or not positive for none
    juce::MemoryBlock appleBookmark;
    bool isFavorite = false;
};

/** One preset file known to the program (table "presets"). */
struct VLPresetRecord
{
    int presetId = -1;
    int sampleLibraryId = -1; ///< key of the owning library row, -1 for none
    juce::String name;
    juce::URL fileUrl;
    juce::URL coverArtUrl;
    juce::String productId;
    juce::MemoryBlock appleBookmark;
    bool isFavorite = false;
};

/** One store product this machine has seen (table "products"). */
struct VLProductRecord
{
    int id = -1;
    int productId = -1; ///< the store's identifier, unique in the table
    juce::String name;
    VLVersionNumber latestVersion;
    VLVersionNumber downloadedVersion;
    juce::URL coverArtUrl;
    juce::String shortDescription;
    juce::String longDescription;
    float price = 0.0f;
    juce::String publisherName;
    int publisherId = -1;
    juce::int64 releaseDate = 0;
    juce::URL onlineUrl;
    juce::String installationDirectory;
    bool preserveArchiveHierarchy = false;
    int sortOrder = 0;
};

/** A temporary folder an archive was unpacked into (table "temp_directories"). */
struct VLTempDirectoryRecord
{
    int tempDirectoryId = -1;
    juce::String path;
    juce::int64 createdAt = 0; ///< milliseconds since 1970-01-01 00:00 UTC
};

/** One entry of the search index (table "search_index"). */
struct VLSearchIndexRecord
{
    int id = 0;
    int searchIndex = 0; ///< generation, 1 or 2
    std::string path;    ///< UTF-8 full path
    std::string name;    ///< UTF-8 display name
    int isPreset = 0;    ///< 0 plain folder, 1 sample library, 2 preset file
};

/** A named value of the database itself (table "settings"). */
struct VLSettingRecord
{
    int id = -1;
    std::string name;
    std::string value;
};

/** Table "schema_version": declared, never read or written. */
struct VLSchemaVersionRecord
{
    int id = 0;
    int version = 0;
};
