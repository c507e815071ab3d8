#pragma once

/** How values and column names are written. */
struct VLSqlRenderContext
{
    bool usePlaceholders = true; ///< every value as "?", bound afterwards; else written inline
    bool qualifyColumns = true;  ///< "table"."column" rather than "column"

    /** Every SELECT, INSERT, UPDATE and DELETE the storage prepares. */
    static constexpr VLSqlRenderContext statement() noexcept { return { true, true }; }

    /** CREATE TABLE and ALTER TABLE ADD COLUMN. */
    static constexpr VLSqlRenderContext definition() noexcept { return { false, false }; }
};
