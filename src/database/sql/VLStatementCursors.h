#pragma once

#include "database/sql/VLSqlValue.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

/** Binds values to a statement's "?" placeholders in order, from 1. A failing bind
    throws the statement's SQLite error. */
class VLBindCursor
{
public:
    explicit VLBindCursor (sqlite3_stmt* statementToBind) noexcept : statement (statementToBind) {}

    void bindInt (int value);
    void bindInt64 (std::int64_t value);
    void bindDouble (double value);
    void bindText (const std::string& utf8);
    void bind (const VLSqlValue& value);

    int getNextIndex() const noexcept { return nextIndex; }

private:
    void check (int result) const;

    sqlite3_stmt* statement;
    int nextIndex = 1;
};

/** Reads one result row column by column, in order, from 0. */
class VLRowCursor
{
public:
    explicit VLRowCursor (sqlite3_stmt* statementToRead) noexcept : statement (statementToRead) {}

    int readInt();
    std::int64_t readInt64();
    double readDouble();
    /** The column's bytes; SQL NULL reads as an empty text. */
    std::string readText();

private:
    sqlite3_stmt* statement;
    int lastIndex = -1;
};
