/*
 * Builds the table list of the library database by tying each column name to a record field.
 * Column::of takes the value kind and the bind and read functions from the field's type, so
 * changing that type in a record also changes how the column is stored. Columns follow the order
 * written here, not the order of the record's fields: version comes last in sample_libraries but
 * sits mid-record. Each call builds a new list that the caller owns.
 */
#include "database/schema/VLLibrarySchema.h"

#include "database/rows/VLLibraryRecords.h"

namespace
{
using Column = VLColumnDescription;
using Constraint = VLColumnConstraint;

// Shared by the id column of every table. It is constructed during static initialisation, so
// makeLibraryTables must not be called from another file's static initialiser, where this list may
// not exist yet.
const std::vector<Constraint> key { Constraint::primaryKeyAutoincrement() };

// A one-entry constraint list: defaultOf (-1) stands for "DEFAULT (-1)". Bool columns use it as
// well, with 0 for false, because a bool is bound as 0 or 1.
std::vector<Constraint> defaultOf (int value)
{
    return { Constraint::withDefault (value) };
}
} // namespace

std::vector<VLTableDescription> makeLibraryTables()
{
    using Library = VLSampleLibraryRecord;
    using Preset = VLPresetRecord;
    using Product = VLProductRecord;
    using TempDirectory = VLTempDirectoryRecord;
    using SearchEntry = VLSearchIndexRecord;
    using Setting = VLSettingRecord;
    using SchemaVersion = VLSchemaVersionRecord;

    // The compiler checks that a field exists, not that it suits the column name: swapping the
    // name and value fields of settings would still compile and store each under the other's
    // column. The same column name can differ in kind between tables: product_id is text in
    // sample_libraries and presets, but a unique integer in products.
    return {
        VLTableDescription::of<SchemaVersion> ("schema_version", {
            Column::of<&SchemaVersion::id> ("id", key),
            Column::of<&SchemaVersion::version> ("version"),
        }),
        VLTableDescription::of<Library> ("sample_libraries", {
            Column::of<&Library::sampleLibraryId> ("sample_library_id", key),
            Column::of<&Library::name> ("name"),
            Column::of<&Library::fileUrl> ("file_url"),
            Column::of<&Library::productId> ("product_id"),
            Column::of<&Library::coverArtUrl> ("cover_art_url"),
            Column::of<&Library::appleBookmark> ("apple_bookmark"),
            Column::of<&Library::isFavorite> ("is_favorite", defaultOf (0)),
            Column::of<&Library::version> ("version"),
        }),
        VLTableDescription::of<Preset> ("presets", {
            Column::of<&Preset::presetId> ("preset_id", key),
            Column::of<&Preset::sampleLibraryId> ("sample_library_id", defaultOf (-1)),
            Column::of<&Preset::name> ("name"),
            Column::of<&Preset::fileUrl> ("file_url"),
            Column::of<&Preset::productId> ("product_id"),
            Column::of<&Preset::coverArtUrl> ("cover_art_url"),
            Column::of<&Preset::appleBookmark> ("apple_bookmark"),
            Column::of<&Preset::isFavorite> ("is_favorite", defaultOf (0)),
        }),
        VLTableDescription::of<Product> ("products", {
            Column::of<&Product::id> ("id", key),
            Column::of<&Product::productId> ("product_id", { Constraint::isUnique() }),
            Column::of<&Product::name> ("name"),
            Column::of<&Product::shortDescription> ("short_description"),
            Column::of<&Product::longDescription> ("long_description"),
            Column::of<&Product::coverArtUrl> ("cover_art_url"),
            Column::of<&Product::price> ("price"),
            Column::of<&Product::publisherName> ("publisher_name"),
            Column::of<&Product::publisherId> ("publisher_id"),
            Column::of<&Product::releaseDate> ("release_date"),
            Column::of<&Product::onlineUrl> ("online_url"),
            Column::of<&Product::latestVersion> ("latest_version"),
            Column::of<&Product::downloadedVersion> ("downloaded_version"),
            Column::of<&Product::installationDirectory> ("installation_directory"),
            Column::of<&Product::preserveArchiveHierarchy> ("preserve_archive_hierarchy", defaultOf (0)),
            Column::of<&Product::sortOrder> ("sort_order", defaultOf (0)),
        }),
        VLTableDescription::of<TempDirectory> ("temp_directories", {
            Column::of<&TempDirectory::tempDirectoryId> ("temp_directory_id", key),
            Column::of<&TempDirectory::path> ("path"),
            Column::of<&TempDirectory::createdAt> ("created_at"),
        }),
        VLTableDescription::of<SearchEntry> ("search_index", {
            Column::of<&SearchEntry::id> ("id", key),
            Column::of<&SearchEntry::searchIndex> ("search_index", defaultOf (0)),
            Column::of<&SearchEntry::path> ("path"),
            Column::of<&SearchEntry::name> ("name"),
            Column::of<&SearchEntry::isPreset> ("is_preset", defaultOf (0)),
        }),
        VLTableDescription::of<Setting> ("settings", {
            Column::of<&Setting::id> ("id", key),
            Column::of<&Setting::name> ("name"),
            Column::of<&Setting::value> ("value"),
        }),
    };
}
