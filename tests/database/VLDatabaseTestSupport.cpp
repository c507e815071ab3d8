/*
 * Helpers for database tests: they hold a file's lock, record the statements a connection runs,
 * build in-memory storage, and read or change a file through plain SQLite, apart from the storage
 * class. The describe functions turn records into one-line texts, so that a test can compare whole
 * records and a failure shows their fields.
 */
#include "VLDatabaseTestSupport.h"

#include <database/schema/VLLibrarySchema.h>

#include <gtest/gtest.h>

namespace vltest
{
// EXCLUSIVE takes the lock at once and not at the first write. No busy timeout is set, so a file
// already locked elsewhere fails the check immediately.
FileLockHolder::FileLockHolder (const std::string& file)
{
    sqlite3_open (file.c_str(), &db);
    EXPECT_EQ (sqlite3_exec (db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
}

void FileLockHolder::release()
{
    // Makes a second release harmless.
    if (db == nullptr)
        return;

    sqlite3_exec (db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close (db);
    db = nullptr;
}

// SQLite keeps the address of this object, so it must stay in place until the destructor
// unregisters it, and the connection must outlive it.
StatementTrace::StatementTrace (sqlite3* handle) : db (handle)
{
    sqlite3_trace_v2 (db, SQLITE_TRACE_STMT, [] (unsigned, void* context, void* statement, void*) -> int
    {
        auto& self = *static_cast<StatementTrace*> (context);
        auto* stmt = static_cast<sqlite3_stmt*> (statement);
        self.texts.emplace_back (sqlite3_sql (stmt));

        // May be null, for instance when memory runs out. An empty text is stored then, so that
        // texts and expanded stay in step by index. For "SELECT ?" bound to 5 they hold "SELECT ?"
        // and "SELECT 5".
        auto* filled = sqlite3_expanded_sql (stmt);
        self.expanded.emplace_back (filled != nullptr ? filled : "");
        sqlite3_free (filled);
        return 0;
    }, this);
}

StatementTrace::~StatementTrace()
{
    sqlite3_trace_v2 (db, 0, nullptr, nullptr);
}

std::unique_ptr<VLLibraryStorage> makeMemoryStorage()
{
    auto storage = std::make_unique<VLLibraryStorage> (":memory:", makeLibraryTables());
    createAllTables (*storage);
    return storage;
}

void createAllTables (VLLibraryStorage& storage)
{
    const auto reference = storage.getConnection();

    for (const auto& table : storage.getTables())
        storage.createTable (reference.get(), table.name, table);
}

// Opens without the create flag, so a missing file is a test failure and not a new empty database.
// An empty result can mean no rows or an error.
std::vector<std::string> querySqlite (const std::string& fileName, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::vector<std::string> rows;

    if (sqlite3_open_v2 (fileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        // A failed open still leaves a handle that carries the message and needs closing, in that
        // order.
        ADD_FAILURE() << "cannot open " << fileName << ": " << sqlite3_errmsg (db);
        sqlite3_close (db);
        return rows;
    }

    sqlite3_busy_timeout (db, 10000); // the database's worker may be writing

    char* error = nullptr;
    // Called once per row: the values 1, NULL and a become "1|NULL|a". Returning anything but 0
    // would stop the query.
    sqlite3_exec (db, sql.c_str(), [] (void* context, int count, char** values, char**) -> int
    {
        std::string row;

        for (int i = 0; i < count; ++i)
            row += (i > 0 ? "|" : "") + std::string (values[i] != nullptr ? values[i] : "NULL");

        static_cast<std::vector<std::string>*> (context)->push_back (row);
        return 0;
    }, &rows, &error);

    if (error != nullptr)
    {
        ADD_FAILURE() << sql << ": " << error;
        sqlite3_free (error);
    }

    sqlite3_close (db);
    return rows;
}

void execSqlite (const std::string& fileName, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open (fileName.c_str(), &db);
    sqlite3_busy_timeout (db, 10000);
    char* error = nullptr;

    if (sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << (error != nullptr ? error : sqlite3_errmsg (db));

    // Does nothing when error is null.
    sqlite3_free (error);
    sqlite3_close (db);
}

namespace
{
// Each kind of value has its own marks, so an empty string still shows as '' and the text '5'
// differs from the number 5. The template takes the remaining number types; a double 9.99 gives
// 9.990000.
std::string text (const juce::String& s)         { return "'" + s.toStdString() + "'"; }
std::string text (const juce::URL& u)            { return "<" + u.toString (true).toStdString() + ">"; }
std::string text (const juce::MemoryBlock& b)    { return "[" + b.toBase64Encoding().toStdString() + "]"; }
std::string text (const VLVersionNumber& v)      { return "v" + v.toString().toStdString(); }
std::string text (const std::string& s)          { return "'" + s + "'"; }
std::string text (bool b)                        { return b ? "true" : "false"; }
template <typename T> std::string text (T n)     { return std::to_string (n); }

// Works from left to right: 7, "A" and true give "7 'A' true".
template <typename... Fields>
std::string join (const Fields&... fields)
{
    std::string out;
    ((out += (out.empty() ? "" : " ") + text (fields)), ...);
    return out;
}
} // namespace

// Only fields listed here are compared, so a field added to a record has to be added to its
// describe function as well.
std::string describe (const VLSampleLibraryRecord& r)
{
    return join (r.sampleLibraryId, r.name, r.fileUrl, r.coverArtUrl, r.version, r.productId, r.appleBookmark, r.isFavorite);
}

std::string describe (const VLPresetRecord& r)
{
    return join (r.presetId, r.sampleLibraryId, r.name, r.fileUrl, r.coverArtUrl, r.productId, r.appleBookmark, r.isFavorite);
}

std::string describe (const VLProductRecord& r)
{
    return join (r.id, r.productId, r.name, r.latestVersion, r.downloadedVersion, r.coverArtUrl, r.shortDescription,
                 r.longDescription, r.price, r.publisherName, r.publisherId, r.releaseDate, r.onlineUrl,
                 r.installationDirectory, r.preserveArchiveHierarchy, r.sortOrder);
}

std::string describe (const VLTempDirectoryRecord& r)
{
    return join (r.tempDirectoryId, r.path, r.createdAt);
}

std::string describe (const VLSearchIndexRecord& r)
{
    return join (r.id, r.searchIndex, r.path, r.name, r.isPreset);
}

std::string describe (const VLSettingRecord& r)
{
    return join (r.id, r.name, r.value);
}

std::string describe (const VLSchemaVersionRecord& r)
{
    return join (r.id, r.version);
}
} // namespace vltest
