#pragma once

#include <atomic>
#include <string>

struct sqlite3;

/** The database file and its one SQLite handle, open exactly while someone holds a
    reference: the first retain opens the file, the last release closes it, so between
    operations the file is closed and other programs may move or replace it.

    Not guarded against two threads: the database object uses its storage from one
    thread at a time. */
class VLStorageConnection
{
public:
    /** @param busyTimeoutMs how long a statement waits for another connection's lock
                             (the standalone program and plug-in instances share the file). */
    VLStorageConnection (std::string fileName, int busyTimeoutMs);
    ~VLStorageConnection();

    VLStorageConnection (const VLStorageConnection&) = delete;
    VLStorageConnection& operator= (const VLStorageConnection&) = delete;

    /** Opens the file when the count was 0; throws the SQLite error with the count back at 0 when that fails. */
    void retain();
    void release() noexcept;

    /** How long statements wait for another connection's lock from now on, the open
        handle's included. */
    void setBusyTimeoutMs (int newTimeoutMs) noexcept;

    sqlite3* getHandle() const noexcept { return db; }
    int getRetainCount() const noexcept { return retainCount.load(); }
    const std::string& getFileName() const noexcept { return fileName; }

private:
    const std::string fileName;
    int busyTimeoutMs;
    sqlite3* db = nullptr;
    std::atomic<int> retainCount { 0 };
};

/** Holds one retain of a connection for its lifetime; a copy holds one of its own. */
class VLStorageConnectionRef
{
public:
    explicit VLStorageConnectionRef (VLStorageConnection& connectionToRetain);
    VLStorageConnectionRef (const VLStorageConnectionRef& other);
    VLStorageConnectionRef& operator= (const VLStorageConnectionRef&) = delete;
    ~VLStorageConnectionRef();

    sqlite3* get() const noexcept { return connection.getHandle(); }

private:
    VLStorageConnection& connection;
};
