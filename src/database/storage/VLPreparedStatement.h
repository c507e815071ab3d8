#pragma once

#include "database/storage/VLStorageConnection.h"

#include <string>

struct sqlite3_stmt;

/** One prepared statement and the connection reference it keeps: the file stays open
    while it lives. Destroying it finalises the statement, then lets the reference go. */
class VLPreparedStatement
{
public:
    /** Opens the connection if needed and prepares the text; throws SQLite's error
        (the reference already released) when preparation fails. */
    VLPreparedStatement (VLStorageConnection& connection, const std::string& text);
    ~VLPreparedStatement();

    VLPreparedStatement (const VLPreparedStatement&) = delete;
    VLPreparedStatement& operator= (const VLPreparedStatement&) = delete;

    sqlite3_stmt* get() const noexcept { return statement; }
    sqlite3* getConnection() const noexcept { return reference.get(); }

    /** Steps once: true for a row, false when done; any other result throws SQLite's error. */
    bool nextRow();

    /** Steps once; anything but "done" throws SQLite's error. */
    void stepToEnd();

private:
    VLStorageConnectionRef reference;
    sqlite3_stmt* statement = nullptr;
};

/** sqlite3_prepare_v2 over the whole text; throws the connection's error on failure. */
sqlite3_stmt* prepareStatement (sqlite3* db, const std::string& text);
