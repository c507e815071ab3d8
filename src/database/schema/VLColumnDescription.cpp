/*
 * Answers questions about a column by scanning its constraints in order; the first match decides,
 * and no match gives false or nullopt.
 */
#include "database/schema/VLColumnDescription.h"

bool VLColumnDescription::isPrimaryKey() const noexcept
{
    for (const auto& c : constraints)
        if (c.kind == VLColumnConstraint::Kind::primaryKey)
            return true;

    return false;
}

std::optional<int> VLColumnDescription::getDefaultValue() const noexcept
{
    for (const auto& c : constraints)
        if (c.kind == VLColumnConstraint::Kind::defaultValue)
            return c.defaultValue;

    return std::nullopt;
}
