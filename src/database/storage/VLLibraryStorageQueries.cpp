/*
 * Each method builds one statement from typed column references and passes it to the storage's
 * getAll, get, insert, update, remove or removeAll templates. Most selects return a vector, so
 * finding nothing is an empty result and duplicates all come back. Library and preset writes go to
 * the database first and then to the in-memory file URL maps, so a statement that throws leaves
 * the maps as they were. Search entries carry a generation number in searchIndex, and the selects
 * and bulk deletes on them stay within one generation.
 */
#include "database/storage/VLLibraryStorage.h"

/*  The statements the library database issues, each one statement kind with its fixed
    clauses. Names are ordered with NOCASE (ASCII letters only); every LIKE carries
    ESCAPE '\' so that callers can make "%" and "_" of paths and search texts literal. */

namespace
{
using Library = VLSampleLibraryRecord;
using Preset = VLPresetRecord;
using Product = VLProductRecord;
using TempDirectory = VLTempDirectoryRecord;
using SearchEntry = VLSearchIndexRecord;
using Setting = VLSettingRecord;

constexpr int ascending = 1;
constexpr int descending = -1;

// The column is named by a pointer to the record's member, so a misspelt or removed member stops
// the build instead of failing inside SQLite at run time.
template <auto Member>
VLColumnRef column()
{
    return VLColumnRef::to<Member>();
}

template <auto Member>
VLOrderByClause byName()
{
    // With NOCASE "apple", "Bass", "cello" come out in that order; SQLite's binary comparison
    // would put "Bass" first because capitals have lower codes.
    return VLSql::orderBy (column<Member>(), ascending, "NOCASE");
}

// Fills the first of the three clause slots (where, order, limit). Without an order SQLite may
// return the rows in any sequence, so a caller must not rely on which of several matches comes
// first.
VLSelectClauses whereOnly (VLCondition condition)
{
    return { VLSql::where (std::move (condition)), std::nullopt, std::nullopt };
}

// Finds the one entry nearest to a path on one side. The direction has to agree with the
// condition: for paths a, b, c, d and "greater than a", ascending order puts b first, while
// descending order would return d.
VLSelectClauses neighbourPreset (int generation, VLCondition pathCondition, int direction)
{
    // The isPreset column is compared with the number 2, not used as a yes/no flag;
    // selectSearchEntries passes its kind to the same column.
    auto condition = VLSql::both (VLSql::both (VLSql::equal (column<&SearchEntry::searchIndex>(), generation),
                                               VLSql::equal (column<&SearchEntry::isPreset>(), 2)),
                                  std::move (pathCondition));
    // No collation is named here, unlike in byName: an order that treated letter case differently
    // from the path comparison could put a path other than the nearest one first.
    return { VLSql::where (std::move (condition)), VLSql::orderBy (column<&SearchEntry::path>(), direction),
             VLLimitClause { 1 } };
}
} // namespace

// Sample libraries ---------------------------------------------------------------------
std::vector<VLSampleLibraryRecord> VLLibraryStorage::selectAllSampleLibraries()
{
    return getAll<Library> ({ std::nullopt, byName<&Library::name>(), std::nullopt });
}

std::vector<VLSampleLibraryRecord> VLLibraryStorage::selectFavoriteSampleLibraries()
{
    return getAll<Library> ({ VLSql::where (VLSql::equal (column<&Library::isFavorite>(), 1)),
                              byName<&Library::name>(), std::nullopt });
}

// While the URL maps are off, findSampleLibraryByFileUrl passes the fileUrl column here and takes
// the front row.
std::vector<VLSampleLibraryRecord> VLLibraryStorage::selectSampleLibrariesWhere (const VLColumnRef& libraryColumn,
                                                                                 const std::string& value)
{
    return getAll<Library> (whereOnly (VLSql::equal (libraryColumn, value)));
}

// The caller supplies the wildcards and the escapes. In "my_lib/%" the unescaped underscore stands
// for any one character, so "myXlib/a" matches as well; "my\_lib/%" matches the underscore only.
std::vector<VLSampleLibraryRecord> VLLibraryStorage::selectSampleLibrariesLike (const std::string& pattern)
{
    return getAll<Library> (whereOnly (VLSql::likeEscaped (column<&Library::fileUrl>(), pattern)));
}

// An id without a row gives an empty vector, so this form also serves to ask whether the library
// exists.
std::vector<VLSampleLibraryRecord> VLLibraryStorage::selectSampleLibrariesWithId (int sampleLibraryId)
{
    return getAll<Library> (whereOnly (VLSql::equal (column<&Library::sampleLibraryId>(), sampleLibraryId)));
}

VLSampleLibraryRecord VLLibraryStorage::selectSampleLibraryById (int sampleLibraryId)
{
    return get<Library> (sampleLibraryId);
}

int VLLibraryStorage::insertSampleLibrary (const VLSampleLibraryRecord& record)
{
    auto inserted = record;
    // The key is known only once the row is stored. The copy takes it before going to the map, so
    // later updates and removals by id find the same row there.
    inserted.sampleLibraryId = insert (record);
    mappedLibraries.inserted (inserted);
    return inserted.sampleLibraryId;
}

void VLLibraryStorage::updateSampleLibrary (const VLSampleLibraryRecord& record)
{
    update (record);
    mappedLibraries.updated (record);
}

void VLLibraryStorage::removeSampleLibraryRow (int sampleLibraryId)
{
    remove<Library> (sampleLibraryId);
    // Only the id is at hand here, so the map is told by key and not by file URL.
    mappedLibraries.removed (sampleLibraryId);
}

// Presets ------------------------------------------------------------------------------------
std::vector<VLPresetRecord> VLLibraryStorage::selectFavoritePresets()
{
    return getAll<Preset> ({ VLSql::where (VLSql::equal (column<&Preset::isFavorite>(), 1)),
                             byName<&Preset::name>(), std::nullopt });
}

// Sets no limit: if several presets share the URL, all of them are returned. findPresetByFileUrl
// uses it while the maps are off and keeps the front row.
std::vector<VLPresetRecord> VLLibraryStorage::selectPresetsWithFileUrl (const std::string& fileUrl)
{
    return getAll<Preset> (whereOnly (VLSql::equal (column<&Preset::fileUrl>(), fileUrl)));
}

// The column is the caller's choice, so one method serves each integer column of the preset table.
std::vector<VLPresetRecord> VLLibraryStorage::selectPresetsWhere (const VLColumnRef& presetColumn, int id)
{
    return getAll<Preset> (whereOnly (VLSql::equal (presetColumn, id)));
}

std::vector<VLPresetRecord> VLLibraryStorage::selectPresetsLike (const std::string& pattern)
{
    return getAll<Preset> (whereOnly (VLSql::likeEscaped (column<&Preset::fileUrl>(), pattern)));
}

VLPresetRecord VLLibraryStorage::selectPresetById (int presetId)
{
    return get<Preset> (presetId);
}

int VLLibraryStorage::insertPreset (const VLPresetRecord& record)
{
    auto inserted = record;
    inserted.presetId = insert (record);
    // As with libraries, the map must hear of the storage's own writes, and it needs the record
    // with its new key, not the one passed in.
    mappedPresets.inserted (inserted);
    return inserted.presetId;
}

void VLLibraryStorage::updatePreset (const VLPresetRecord& record)
{
    update (record);
    mappedPresets.updated (record);
}

void VLLibraryStorage::removePresetRow (int presetId)
{
    remove<Preset> (presetId);
    mappedPresets.removed (presetId);
}

// Products -----------------------------------------------------------------------------------
std::vector<VLProductRecord> VLLibraryStorage::selectAllProducts()
{
    return getAll<Product> ({ std::nullopt, byName<&Product::name>(), std::nullopt });
}

// Matches the productId column and may return several rows; the caller decides what more than one
// means.
std::vector<VLProductRecord> VLLibraryStorage::selectProductsWithProductId (int productId)
{
    return getAll<Product> (whereOnly (VLSql::equal (column<&Product::productId>(), productId)));
}

// Products have no URL map, so their writes end with the statement. The result is the new row's
// key.
int VLLibraryStorage::insertProduct (const VLProductRecord& record)
{
    return insert (record);
}

void VLLibraryStorage::updateProduct (const VLProductRecord& record)
{
    update (record);
}

void VLLibraryStorage::removeProductRow (int id)
{
    remove<Product> (id);
}

// Temporary folders -------------------------------------------------------------------------
std::vector<VLTempDirectoryRecord> VLLibraryStorage::selectAllTempDirectories()
{
    // Ascending createdAt puts the oldest folder first.
    return getAll<TempDirectory> ({ std::nullopt, VLSql::orderBy (column<&TempDirectory::createdAt>(), ascending),
                                    std::nullopt });
}

// Compares the whole path as text: "/tmp/a" does not find a row stored as "/tmp/a/".
std::vector<VLTempDirectoryRecord> VLLibraryStorage::selectTempDirectoriesWithPath (const std::string& path)
{
    return getAll<TempDirectory> (whereOnly (VLSql::equal (column<&TempDirectory::path>(), path)));
}

int VLLibraryStorage::insertTempDirectory (const VLTempDirectoryRecord& record)
{
    return insert (record);
}

void VLLibraryStorage::updateTempDirectory (const VLTempDirectoryRecord& record)
{
    update (record);
}

void VLLibraryStorage::removeTempDirectoryRow (int tempDirectoryId)
{
    remove<TempDirectory> (tempDirectoryId);
}

// Search index --------------------------------------------------------------------------------
std::vector<VLSearchIndexRecord> VLLibraryStorage::selectSearchEntries (int generation, int kind,
                                                                        const std::string& pathPattern,
                                                                        const std::string& namePattern)
{
    // All four tests must hold; they are nested because VLSql::both joins two at a time. A pattern
    // of "%" leaves its column open: path "%" with name "%bass%" finds "Sub Bass" under every path
    // of that generation and kind.
    auto condition = VLSql::both (VLSql::both (VLSql::both (VLSql::equal (column<&SearchEntry::searchIndex>(), generation),
                                                            VLSql::equal (column<&SearchEntry::isPreset>(), kind)),
                                               VLSql::likeEscaped (column<&SearchEntry::path>(), pathPattern)),
                                  VLSql::likeEscaped (column<&SearchEntry::name>(), namePattern));

    return getAll<SearchEntry> ({ VLSql::where (std::move (condition)), byName<&SearchEntry::name>(), std::nullopt });
}

// The comparison is strict, so the current path itself is never returned, and the result is empty
// after the last preset. The current path need not be in the index.
std::vector<VLSearchIndexRecord> VLLibraryStorage::selectNextPresetPath (int generation, const std::string& currentPath)
{
    return getAll<SearchEntry> (neighbourPreset (generation, VLSql::greaterThan (column<&SearchEntry::path>(), currentPath),
                                                 ascending));
}

// Mirrors selectNextPresetPath: smaller paths in descending order, so the first row is the closest
// one before the current path.
std::vector<VLSearchIndexRecord> VLLibraryStorage::selectPreviousPresetPath (int generation, const std::string& currentPath)
{
    return getAll<SearchEntry> (neighbourPreset (generation, VLSql::lessThan (column<&SearchEntry::path>(), currentPath),
                                                 descending));
}

int VLLibraryStorage::insertSearchIndexEntry (const VLSearchIndexRecord& record)
{
    return insert (record);
}

// Deletes the entries of this generation whatever their kind; those of other generations stay.
void VLLibraryStorage::removeSearchIndexGeneration (int generation)
{
    removeAll<SearchEntry> (VLSql::asCondition (VLSql::where (VLSql::equal (column<&SearchEntry::searchIndex>(), generation))));
}

// Does not test isPreset, so entries of every kind can come back, in no set order.
std::vector<VLSearchIndexRecord> VLLibraryStorage::selectSearchEntriesWithPathLike (int generation, const std::string& pathPattern)
{
    return getAll<SearchEntry> (whereOnly (VLSql::both (VLSql::equal (column<&SearchEntry::searchIndex>(), generation),
                                                        VLSql::likeEscaped (column<&SearchEntry::path>(), pathPattern))));
}

void VLLibraryStorage::removeSearchIndexEntry (int id)
{
    remove<SearchEntry> (id);
}

// Needs an equal path, so entries beneath a folder stay when the folder's own path is given.
// Entries of any kind with that path go together.
void VLLibraryStorage::removeSearchIndexEntries (int generation, const std::string& path)
{
    removeAll<SearchEntry> (VLSql::both (VLSql::asCondition (VLSql::where (VLSql::equal (column<&SearchEntry::searchIndex>(), generation))),
                                         VLSql::equal (column<&SearchEntry::path>(), path)));
}

// Settings -------------------------------------------------------------------------------------
std::vector<VLSettingRecord> VLLibraryStorage::selectSettingsWithName (const std::string& name)
{
    return getAll<Setting> (whereOnly (VLSql::equal (column<&Setting::name>(), name)));
}

// A plain insert that does not look for a row of the same name; selectSettingsWithName lets the
// caller choose between this and updateSetting.
int VLLibraryStorage::insertSetting (const VLSettingRecord& record)
{
    return insert (record);
}

void VLLibraryStorage::updateSetting (const VLSettingRecord& record)
{
    update (record);
}
