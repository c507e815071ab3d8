#pragma once

#include <cstdint>
#include <string>
#include <variant>

/** The kinds of value a column holds, and so its SQL type. */
enum class VLSqlValueKind
{
    integer32,
    boolean,
    integer64,
    real,
    text
};

/** "INTEGER", "REAL" or "TEXT". */
const char* getSqlTypeName (VLSqlValueKind kind) noexcept;

/** One value of a condition or a column default. */
using VLSqlValue = std::variant<int, bool, std::int64_t, double, std::string>;
