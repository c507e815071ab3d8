#pragma once

#include <system_error>

struct sqlite3;
struct sqlite3_stmt;

/*  Every storage failure is a std::system_error in one of two categories: SQLite's own
    result codes ("SQLite error") and the storage's mapping errors ("ORM error"). */

/** The storage's own failure codes. */
enum class VLOrmError
{
    notFound = 1,
    typeNotMapped = 2,
    columnNotFound = 6,
    tableHasNoPrimaryKey = 7
};

const std::error_category& sqlite_error_category() noexcept;
const std::error_category& orm_error_category() noexcept;

std::error_code makeSqliteErrorCode (int code) noexcept;
std::error_code makeOrmErrorCode (int code) noexcept;

/** Throws the connection's current error code with SQLite's message for it. */
[[noreturn]] void throwSqliteError (sqlite3* db);

/** Throws the error of the statement's connection. */
[[noreturn]] void throwSqliteStatementError (sqlite3_stmt* statement);

/** Throws a SQLite error code with the given message; only the category's text when the message is empty. */
[[noreturn]] void throwSqliteError (int code, const char* message);

/** Throws an ORM error with no text beyond the category's message. */
[[noreturn]] void throwOrmError (VLOrmError error);
