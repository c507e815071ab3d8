/*
 * Finds a column by scanning in schema order; the pointer returned points into columns, so it
 * lasts only while that vector is unchanged.
 */
#include "database/schema/VLTableDescription.h"

const VLColumnDescription* VLTableDescription::findPrimaryKey() const noexcept
{
    for (const auto& column : columns)
        if (column.isPrimaryKey())
            return &column;

    return nullptr;
}

const VLColumnDescription* VLTableDescription::findColumn (const void* fieldId) const noexcept
{
    for (const auto& column : columns)
        if (column.fieldId == fieldId)
            return &column;

    return nullptr;
}
