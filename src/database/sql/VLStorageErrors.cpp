/*
 * Reports storage failures as std::system_error, with one error category for SQLite's result codes
 * and one for the storage's own. The make functions pair a number with its category, and the throw
 * functions build on them. A failed statement leads to its connection, the connection gives code
 * and message, and the overload taking both throws. The category matters as much as the number: 1
 * is a general error in SQLite's category but "Not found" in the ORM one.
 */
#include "database/sql/VLStorageErrors.h"

#include <sqlite3.h>

#include <string>

namespace
{
class SqliteErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "SQLite error"; }

    std::string message (int code) const override
    {
        // sqlite3_errstr knows the extended codes it gives a text of their own
        // ("abort due to ROLLBACK") and says "unknown error" for the rest.
        return sqlite3_errstr (code);
    }
};

class OrmErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "ORM error"; }

    std::string message (int code) const override
    {
        // Numbers without a case, such as 10 and 11, get the default text. The values of
        // VLOrmError must stay in step with these cases, because throwOrmError casts them
        // directly.
        switch (code)
        {
            case 1:  return "Not found";
            case 2:  return "Type is not mapped to storage";
            case 3:  return "Trying to dereference null iterator";
            case 4:  return "Too many tables specified";
            case 5:  return "Incorrect set fields specified";
            case 6:  return "Column not found";
            case 7:  return "Table has no primary key column";
            case 8:  return "Cannot start a transaction within a transaction";
            case 9:  return "No active transaction";
            case 12: return "Invalid collate_argument enum";
            case 13: return "Failed to init a backup";
            case 14: return "Unknown member value";
            case 15: return "Incorrect order";
            case 16: return "The statement 'INSERT INTO * DEFAULT VALUES' can be used with only one row";
            case 17: return "Arguments count does not match";
            case 18: return "Function not found";
            case 19: return "Index is out of bounds";
            case 20: return "Value is null";
            case 21: return "No tables specified";
            default: return "unknown error";
        }
    }
};
} // namespace

const std::error_category& sqlite_error_category() noexcept
{
    // One instance for the whole program: error categories compare by address, so a second object
    // would make equal codes differ. The local static is also built on first use, whichever source
    // file asks first.
    static const SqliteErrorCategory category;
    return category;
}

const std::error_category& orm_error_category() noexcept
{
    static const OrmErrorCategory category;
    return category;
}

std::error_code makeSqliteErrorCode (int code) noexcept
{
    return { code, sqlite_error_category() };
}

std::error_code makeOrmErrorCode (int code) noexcept
{
    return { code, orm_error_category() };
}

void throwSqliteError (int code, const char* message)
{
    // A null message must not reach the constructor below, which would build a string from it.
    if (message == nullptr || *message == 0)
        throw std::system_error (makeSqliteErrorCode (code));

    // The exception's what() holds both this message and the category's text for the code.
    throw std::system_error (makeSqliteErrorCode (code), message);
}

// SQLite owns the message text and may overwrite it on the next call on the connection; the
// exception takes its own copy.
void throwSqliteError (sqlite3* db)
{
    // A null handle (out of memory while opening) still has an error code and message.
    throwSqliteError (sqlite3_errcode (db), sqlite3_errmsg (db));
}

void throwSqliteStatementError (sqlite3_stmt* statement)
{
    throwSqliteError (sqlite3_db_handle (statement));
}

void throwOrmError (VLOrmError error)
{
    throw std::system_error (makeOrmErrorCode ((int) error));
}
