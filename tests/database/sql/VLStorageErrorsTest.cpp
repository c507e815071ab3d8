/*
 * Pins the texts of the SQLite and ORM error categories, the wording of the exceptions built from
 * them, and the quoting of names and text put into SQL. Callers see these strings through what(),
 * so a changed word or separator fails here.
 */
#include <database/sql/VLStorageErrors.h>
#include <database/sql/VLSqlQuoting.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

TEST (VLStorageErrors, CategoriesHaveTheirNamesAndMessages)
{
    EXPECT_STREQ (sqlite_error_category().name(), "SQLite error");
    EXPECT_STREQ (orm_error_category().name(), "ORM error");

    // Extended codes carry the basic code in their low byte. 516 is 2 * 256 + 4 and has its own
    // text; 0x100 | SQLITE_BUSY is 261, has none, and falls back to that of its low byte, 5.
    const std::pair<int, const char*> sqliteCases[] = {
        { 100, "another row available" },
        { 101, "no more rows available" },
        { 516, "abort due to ROLLBACK" },
        { SQLITE_CONSTRAINT, "constraint failed" },
        { SQLITE_BUSY, "database is locked" },
        { 0x100 | SQLITE_BUSY, "database is locked" }, // an extended code without a text of its own
        { 255, "unknown error" },
    };

    for (const auto& [code, message] : sqliteCases)
        EXPECT_EQ (makeSqliteErrorCode (code).message(), message) << code;

    // The numbers 10 and 11 lie inside the range but have no text, so they read like those outside
    // it: -1, 0 and 22.
    const std::pair<int, const char*> ormCases[] = {
        { 1, "Not found" },
        { 2, "Type is not mapped to storage" },
        { 3, "Trying to dereference null iterator" },
        { 4, "Too many tables specified" },
        { 5, "Incorrect set fields specified" },
        { 6, "Column not found" },
        { 7, "Table has no primary key column" },
        { 8, "Cannot start a transaction within a transaction" },
        { 9, "No active transaction" },
        { 10, "unknown error" },
        { 11, "unknown error" },
        { 12, "Invalid collate_argument enum" },
        { 13, "Failed to init a backup" },
        { 14, "Unknown member value" },
        { 15, "Incorrect order" },
        { 16, "The statement 'INSERT INTO * DEFAULT VALUES' can be used with only one row" },
        { 17, "Arguments count does not match" },
        { 18, "Function not found" },
        { 19, "Index is out of bounds" },
        { 20, "Value is null" },
        { 21, "No tables specified" },
        { 0, "unknown error" },
        { -1, "unknown error" },
        { 22, "unknown error" },
    };

    for (const auto& [code, message] : ormCases)
        EXPECT_EQ (makeOrmErrorCode (code).message(), message) << code;
}

TEST (VLStorageErrors, WhatTextIsTheMessageThenTheCategoryText)
{
    // Returns the text of the exception, or a fixed phrase when none came, so a missing throw
    // shows up as a plain text mismatch.
    const auto whatOf = [] (auto&& thrower) -> std::string
    {
        try
        {
            thrower();
        }
        catch (const std::system_error& e)
        {
            return e.what();
        }

        return "nothing thrown";
    };

    EXPECT_EQ (whatOf ([] { throwOrmError (VLOrmError::notFound); }), "Not found");
    EXPECT_EQ (whatOf ([] { throwSqliteError (SQLITE_ERROR, "no such table: x"); }), "no such table: x: SQL logic error");
    // With an empty message the category text stands alone, without a leading ": ".
    EXPECT_EQ (whatOf ([] { throwSqliteError (SQLITE_BUSY, ""); }), "database is locked");

    sqlite3* db = nullptr;
    ASSERT_EQ (sqlite3_open (":memory:", &db), SQLITE_OK);
    // Meant to fail: SQLite keeps the error on the connection, where the next line picks it up.
    // Another call on the connection in between could replace it.
    sqlite3_exec (db, "SELECT * FROM missing", nullptr, nullptr, nullptr);
    EXPECT_EQ (whatOf ([db] { throwSqliteError (db); }), "no such table: missing: SQL logic error");
    sqlite3_close (db);
}

TEST (VLSqlQuoting, QuotesAreDoubledAndNothingElseChanges)
{
    EXPECT_EQ (quoteIdentifier ("presets"), "\"presets\"");
    EXPECT_EQ (quoteIdentifier ("odd\"name"), "\"odd\"\"name\"");
    EXPECT_EQ (quoteTextLiteral ("it's"), "'it''s'");
    // Backslashes have no special meaning in an SQL literal, and "%" and "_" matter only to LIKE,
    // so all of them pass through.
    EXPECT_EQ (quoteTextLiteral ("C:\\a\\b \"x\" %_"), "'C:\\a\\b \"x\" %_'");
    EXPECT_EQ (quoteQualifiedIdentifier ("presets", "name"), "\"presets\".\"name\"");
    // An empty table name leaves out the point as well.
    EXPECT_EQ (quoteQualifiedIdentifier ("", "name"), "\"name\"");
}
