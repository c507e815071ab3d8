#pragma once

#include <map>
#include <string>

/** The outcome of bringing one table of the file in line with the schema. */
enum VLSchemaSyncResult
{
    tableCreated = 0,                ///< the file had no such table
    unchanged = 1,
    extraColumnsDropped = 2,         ///< rebuilt without the columns the schema does not declare
    columnsAdded = 3,                ///< missing columns appended with their defaults
    columnsAddedAndExtraDropped = 4, ///< rebuilt: missing columns take their defaults, extra ones are gone
    tableReplaced = 5                ///< a column differs or cannot be appended: rebuilt, keeping its rows and keys
};

/** One outcome per declared table, by table name. */
using VLSchemaSyncResults = std::map<std::string, VLSchemaSyncResult>;
