#include "database/storage/VLLibraryStorage.h"

#include <sqlite3.h>

/*  Look-ups of library and preset rows by file URL. The column has no index (the file's
    schema is fixed), so a look-up scans the table: for a batch that registers thousands
    of presets one by one that is a scan per row. The maps answer them from memory. */

namespace
{
template <typename Record>
std::optional<Record> firstRow (std::vector<Record> rows)
{
    if (rows.empty())
        return std::nullopt;

    return std::move (rows.front());
}
} // namespace

std::optional<VLSampleLibraryRecord> VLLibraryStorage::findSampleLibraryByFileUrl (const std::string& fileUrl)
{
    if (! mappingConnection.has_value())
        return firstRow (selectSampleLibrariesWhere (VLColumnRef::to<&VLSampleLibraryRecord::fileUrl>(), fileUrl));

    checkMappedRowsAreCurrent();
    return mappedLibraries.find (fileUrl, [this] { return getAll<VLSampleLibraryRecord>(); });
}

std::optional<VLPresetRecord> VLLibraryStorage::findPresetByFileUrl (const std::string& fileUrl)
{
    if (! mappingConnection.has_value())
        return firstRow (selectPresetsWithFileUrl (fileUrl));

    checkMappedRowsAreCurrent();
    return mappedPresets.find (fileUrl, [this] { return getAll<VLPresetRecord>(); });
}

void VLLibraryStorage::setFileUrlLookupsMapped (bool shouldMap)
{
    forgetMappedRows();

    // The data version only compares within one connection: the maps keep theirs open.
    if (shouldMap && ! mappingConnection.has_value())
        mappingConnection.emplace (*connection);
    else if (! shouldMap)
        mappingConnection.reset();
}

void VLLibraryStorage::forgetMappedRows()
{
    mappedLibraries.forget();
    mappedPresets.forget();
    mappedDataVersion = -1;
}

void VLLibraryStorage::checkMappedRowsAreCurrent()
{
    // PRAGMA data_version is a read of this connection's state; nothing is stored in the file.
    int version = -1;
    execute (mappingConnection->get(), "PRAGMA data_version",
             [&version] (int columnCount, char** texts)
             {
                 if (columnCount > 0 && texts[0] != nullptr)
                     version = std::atoi (texts[0]);
             });

    if (version != mappedDataVersion)
    {
        forgetMappedRows();
        mappedDataVersion = version;
    }
}
