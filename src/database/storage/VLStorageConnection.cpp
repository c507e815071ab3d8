#include "database/storage/VLStorageConnection.h"

#include "database/sql/VLStorageErrors.h"

#include <juce_core/juce_core.h>

#include <sqlite3.h>

VLStorageConnection::VLStorageConnection (std::string name, int timeoutMs)
    : fileName (std::move (name)), busyTimeoutMs (timeoutMs)
{
}

VLStorageConnection::~VLStorageConnection()
{
    jassert (retainCount.load() == 0);
}

void VLStorageConnection::retain()
{
    if (retainCount.fetch_add (1) != 0)
        return;

    sqlite3* opened = nullptr;
    const auto result = sqlite3_open_v2 (fileName.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);

    if (result != SQLITE_OK)
    {
        const auto code = opened != nullptr ? sqlite3_errcode (opened) : result;
        const std::string message = opened != nullptr ? sqlite3_errmsg (opened) : sqlite3_errstr (result);
        sqlite3_close (opened);
        retainCount.fetch_sub (1);
        throwSqliteError (code, message.c_str());
    }

    // Without a busy timeout a statement that meets another instance's lock fails at once,
    // and the favourite or row it was writing is lost.
    sqlite3_busy_timeout (opened, busyTimeoutMs);
    db = opened;
}

void VLStorageConnection::release() noexcept
{
    if (retainCount.fetch_sub (1) != 1)
        return;

    // Every statement is finalised before its reference goes, so closing cannot fail on
    // an open statement; sqlite3_close_v2 would close later even then.
    sqlite3_close_v2 (db);
    db = nullptr;
}

void VLStorageConnection::setBusyTimeoutMs (int newTimeoutMs) noexcept
{
    busyTimeoutMs = newTimeoutMs;

    if (db != nullptr)
        sqlite3_busy_timeout (db, busyTimeoutMs);
}

VLStorageConnectionRef::VLStorageConnectionRef (VLStorageConnection& connectionToRetain)
    : connection (connectionToRetain)
{
    connection.retain();
}

VLStorageConnectionRef::VLStorageConnectionRef (const VLStorageConnectionRef& other)
    : connection (other.connection)
{
    connection.retain();
}

VLStorageConnectionRef::~VLStorageConnectionRef()
{
    connection.release();
}
