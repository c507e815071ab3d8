#pragma once

#include <string>

/** One column as SQLite lists it ("PRAGMA table_xinfo"), or as the schema expects it. */
struct VLTableColumnInfo
{
    int cid = -1;
    std::string name;
    std::string type;
    bool notNull = false;
    std::string defaultValue; ///< empty when the column has no default
    int primaryKey = 0;       ///< position in the primary key, 0 when not part of it
    int hidden = 0;

    friend bool operator== (const VLTableColumnInfo&, const VLTableColumnInfo&) = default;
};
