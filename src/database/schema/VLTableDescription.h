#pragma once

#include "database/schema/VLColumnDescription.h"

#include <string>
#include <typeindex>
#include <vector>

/** One table: its name, the record type its rows are read into, and its columns in
    schema order (every column list rendered, bound or read follows that order). */
struct VLTableDescription
{
    std::string name;
    std::type_index recordType = typeid (void);
    std::vector<VLColumnDescription> columns;

    /** The key column, or nullptr for a table without one. */
    const VLColumnDescription* findPrimaryKey() const noexcept;

    /** The column bound to the field, or nullptr. */
    const VLColumnDescription* findColumn (const void* fieldId) const noexcept;

    template <typename Record>
    static VLTableDescription of (std::string tableName, std::vector<VLColumnDescription> tableColumns)
    {
        return { std::move (tableName), typeid (Record), std::move (tableColumns) };
    }
};
