#pragma once

#include <database/rows/VLLibraryRecords.h>
#include <database/storage/VLLibraryStorage.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace vltest
{
/** Records the text of every statement a connection runs (sqlite3_trace_v2), both as
    written and with its bound values filled in. */
class StatementTrace
{
public:
    explicit StatementTrace (sqlite3* db);
    ~StatementTrace();

    std::vector<std::string> texts;
    std::vector<std::string> expanded;

    void clear() { texts.clear(); expanded.clear(); }

private:
    sqlite3* db;
};

/** A second program's connection holding the file's write lock until release() or destruction. */
class FileLockHolder
{
public:
    explicit FileLockHolder (const std::string& file);
    ~FileLockHolder() { release(); }

    void release();

private:
    sqlite3* db = nullptr;
};

/** A storage over ":memory:" with every table created. */
std::unique_ptr<VLLibraryStorage> makeMemoryStorage();

/** Creates every table of the storage's schema in its file. */
void createAllTables (VLLibraryStorage& storage);

/** Runs SQL on a file through a connection of its own, independent of the storage;
    returns the rows as "a|b|c" texts (NULL as "NULL"). Fails the test on an error. */
std::vector<std::string> querySqlite (const std::string& fileName, const std::string& sql);

/** Runs statements on a file (created when missing) through a connection of its own. */
void execSqlite (const std::string& fileName, const std::string& sql);

/** Every field of a record as text, for comparisons with readable failures. */
std::string describe (const VLSampleLibraryRecord&);
std::string describe (const VLPresetRecord&);
std::string describe (const VLProductRecord&);
std::string describe (const VLTempDirectoryRecord&);
std::string describe (const VLSearchIndexRecord&);
std::string describe (const VLSettingRecord&);
std::string describe (const VLSchemaVersionRecord&);

template <typename Record>
std::vector<std::string> describeAll (const std::vector<Record>& records)
{
    std::vector<std::string> texts;

    for (const auto& r : records)
        texts.push_back (describe (r));

    return texts;
}
} // namespace vltest
