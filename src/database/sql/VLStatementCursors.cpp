/*
 * Moves values between C++ and a prepared SQLite statement, one position at a time. The bind
 * cursor counts placeholders from 1 and the row cursor counts columns from 0, so callers must bind
 * and read in exactly the order the SQL text lists them. Both keep only a position and the
 * statement pointer; neither steps, resets or finalizes the statement.
 */
#include "database/sql/VLStatementCursors.h"

#include "database/sql/VLStorageErrors.h"

#include <sqlite3.h>

// Throws at once, because the error is read from the connection and a later call on it could
// replace that error.
void VLBindCursor::check (int result) const
{
    if (result != SQLITE_OK)
        throwSqliteStatementError (statement);
}

void VLBindCursor::bindInt (int value)
{
    check (sqlite3_bind_int (statement, nextIndex++, value));
}

void VLBindCursor::bindInt64 (std::int64_t value)
{
    check (sqlite3_bind_int64 (statement, nextIndex++, (sqlite3_int64) value));
}

void VLBindCursor::bindDouble (double value)
{
    check (sqlite3_bind_double (statement, nextIndex++, value));
}

void VLBindCursor::bindText (const std::string& utf8)
{
    // SQLITE_TRANSIENT: SQLite copies the bytes, so temporaries may go at once.
    // A text too long for an int length is refused by SQLite itself (too big).
    const auto length = utf8.size() > (size_t) 0x7fffffff ? -1 : (int) utf8.size();
    // Only one branch runs, so nextIndex advances once whichever call is chosen.
    check (length < 0 ? sqlite3_bind_text64 (statement, nextIndex++, utf8.data(), (sqlite3_uint64) utf8.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8)
                      : sqlite3_bind_text (statement, nextIndex++, utf8.data(), length, SQLITE_TRANSIENT));
}

void VLBindCursor::bind (const VLSqlValue& value)
{
    std::visit ([this] (const auto& v)
    {
        using T = std::decay_t<decltype (v)>;

        // Integers and booleans share bindInt; true is stored as 1 and false as 0.
        if constexpr (std::is_same_v<T, int>)
            bindInt (v);
        else if constexpr (std::is_same_v<T, bool>)
            bindInt (v ? 1 : 0);
        else if constexpr (std::is_same_v<T, std::int64_t>)
            bindInt64 (v);
        else if constexpr (std::is_same_v<T, double>)
            bindDouble (v);
        else
            bindText (v);
    }, value);
}

int VLRowCursor::readInt()
{
    // Incremented before use: lastIndex starts at -1, so the first read takes column 0.
    return sqlite3_column_int (statement, ++lastIndex);
}

std::int64_t VLRowCursor::readInt64()
{
    return (std::int64_t) sqlite3_column_int64 (statement, ++lastIndex);
}

double VLRowCursor::readDouble()
{
    return sqlite3_column_double (statement, ++lastIndex);
}

std::string VLRowCursor::readText()
{
    // Kept in a local so that the text and its byte count come from the same column. The text is
    // fetched first, since that call may convert the value to UTF-8 and so change the count.
    const auto index = ++lastIndex;
    const auto* text = sqlite3_column_text (statement, index);

    if (text == nullptr)
        return {};

    // The byte count, not strlen: a text may hold zero bytes.
    return { reinterpret_cast<const char*> (text), (size_t) sqlite3_column_bytes (statement, index) };
}
