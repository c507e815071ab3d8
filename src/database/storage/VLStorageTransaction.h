#pragma once

struct sqlite3;

/** One write transaction on a connection its owner keeps open. It begins IMMEDIATE: the
    file's write lock is taken at the start, waiting for another program's transaction
    through the busy timeout, instead of failing with "database is locked" half way
    through when a read turns into a write. Destroying it before commit() rolls it back. */
class VLStorageTransaction
{
public:
    /** Throws SQLite's error when the transaction cannot begin. */
    explicit VLStorageTransaction (sqlite3* connection);
    ~VLStorageTransaction();

    VLStorageTransaction (const VLStorageTransaction&) = delete;
    VLStorageTransaction& operator= (const VLStorageTransaction&) = delete;

    /** Throws SQLite's error when the commit fails; the transaction is then rolled back. */
    void commit();

private:
    sqlite3* const db;
    bool open = true;
};
