/*
 * Maps a value kind to its SQL column type; the whole-number kinds and booleans share the INTEGER
 * return at the end.
 */
#include "database/sql/VLSqlValue.h"

const char* getSqlTypeName (VLSqlValueKind kind) noexcept
{
    switch (kind)
    {
        case VLSqlValueKind::real: return "REAL";
        case VLSqlValueKind::text: return "TEXT";
        case VLSqlValueKind::integer32:
        case VLSqlValueKind::boolean:
        case VLSqlValueKind::integer64: break;
    }

    return "INTEGER";
}
