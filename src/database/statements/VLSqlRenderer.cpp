/*
 * Turns table descriptions, conditions and clauses into pieces of SQL text. The render context
 * decides whether a value becomes "?" or is written inline, and whether columns carry their
 * table's name. Column references are resolved against the renderer's tables, and one that matches
 * none of them throws an ORM error. Conditions are rendered recursively, left to right, which is
 * the order bindConditionValues relies on. Column definitions are built from the same descriptions
 * as expectedColumns, so a change to one usually concerns the other.
 */
#include "database/statements/VLSqlRenderer.h"

#include "database/sql/VLSqlQuoting.h"
#include "database/sql/VLStorageErrors.h"

#include <sstream>

namespace
{
// Indexed by the constraint's conflict action, so the order counts; the range check in
// renderConstraint must match the number of entries.
const char* const conflictActions[] = { "ROLLBACK", "ABORT", "FAIL", "IGNORE", "REPLACE" };

std::string renderConstraint (const VLColumnConstraint& constraint, const VLSqlRenderer& renderer)
{
    switch (constraint.kind)
    {
        case VLColumnConstraint::Kind::primaryKey:
        {
            std::string text = "PRIMARY KEY";

            // Here 1 is ascending and 2 descending, unlike VLOrderByClause, where descending is
            // -1. Other values write no direction.
            if (constraint.primaryKeyDirection == 1)
                text += " ASC";
            else if (constraint.primaryKeyDirection == 2)
                text += " DESC";

            // An unset action or one outside 0 to 4 adds nothing. Action 4 on an ascending key
            // gives "PRIMARY KEY ASC ON CONFLICT REPLACE AUTOINCREMENT", the order SQLite's
            // grammar asks for.
            if (const auto action = constraint.primaryKeyConflictAction; action && *action >= 0 && *action <= 4)
                text += std::string (" ON CONFLICT ") + conflictActions[*action];

            return text + " AUTOINCREMENT";
        }

        case VLColumnConstraint::Kind::defaultValue:
            // Always written inline, whatever context the caller uses, because SQLite accepts no
            // bound parameters in a default.
            return "DEFAULT (" + renderer.renderValue (constraint.defaultValue, VLSqlRenderContext::definition()) + ")";

        case VLColumnConstraint::Kind::unique:
            break;
    }

    return "UNIQUE";
}

// LIKE conditions are left bare, and a where clause already brings its own parentheses.
bool needsParentheses (const VLCondition& operand)
{
    return std::holds_alternative<VLComparison> (operand.node) || std::holds_alternative<VLAndCondition> (operand.node);
}
} // namespace

std::string VLSqlRenderer::renderValue (const VLSqlValue& value, VLSqlRenderContext context) const
{
    // The value itself is not looked at here; it must be bound later, in the order of the
    // placeholders.
    if (context.usePlaceholders)
        return "?";

    return std::visit ([] (const auto& v) -> std::string
    {
        using T = std::decay_t<decltype (v)>;

        // Booleans are written as the same 1 and 0 that VLBindCursor binds, so inline and bound
        // values agree.
        if constexpr (std::is_same_v<T, bool>)
            return v ? "1" : "0";
        else if constexpr (std::is_same_v<T, std::string>)
            return quoteTextLiteral (v);
        else if constexpr (std::is_same_v<T, double>)
        {
            std::ostringstream stream;
            stream << v;
            return stream.str();
        }
        else
            return std::to_string (v);
    }, value);
}

// Gives the first table whose record type matches, or null when the renderer does not know the
// type.
const VLTableDescription* VLSqlRenderer::findTable (const VLColumnRef& column) const noexcept
{
    for (const auto& table : tables)
        if (table.recordType == column.recordType)
            return &table;

    return nullptr;
}

std::string VLSqlRenderer::renderColumnRef (const VLColumnRef& column, VLSqlRenderContext context) const
{
    const auto* table = findTable (column);
    const auto* bound = table != nullptr ? table->findColumn (column.fieldId) : nullptr;

    // A missing table and a missing field end in the same error. Since bound is null whenever
    // table is, both pointers can be used below.
    if (bound == nullptr)
        throwOrmError (VLOrmError::columnNotFound);

    return context.qualifyColumns ? quoteQualifiedIdentifier (table->name, bound->name)
                                  : quoteIdentifier (bound->name);
}

std::string VLSqlRenderer::renderCondition (const VLCondition& condition, VLSqlRenderContext context) const
{
    return std::visit ([this, context] (const auto& node) -> std::string
    {
        using T = std::decay_t<decltype (node)>;

        if constexpr (std::is_same_v<T, VLComparison>)
            return renderColumnRef (node.column, context) + " " + node.op + " " + renderValue (node.value, context);
        else if constexpr (std::is_same_v<T, VLLikeCondition>)
            return renderColumnRef (node.column, context) + " LIKE " + renderValue (node.pattern, context)
                   + (node.escaped ? " ESCAPE '\\'" : "");
        else if constexpr (std::is_same_v<T, VLAndCondition>)
        {
            // Parenthesizes each side on its own. A comparison joined with a LIKE gives ("t"."a" =
            // ?) AND "t"."b" LIKE ?, and a nested AND is wrapped as a whole.
            const auto operand = [this, context] (const VLCondition& c)
            {
                const auto text = renderCondition (c, context);
                return needsParentheses (c) ? "(" + text + ")" : text;
            };

            return operand (*node.left) + " AND " + operand (*node.right);
        }
        else
            return renderWhere (node, context);
    }, condition.node);
}

std::string VLSqlRenderer::renderWhere (const VLWhereClause& where, VLSqlRenderContext context) const
{
    // The outer parentheses are always written, so a single comparison becomes WHERE ("t"."a" =
    // ?).
    return "WHERE (" + renderCondition (*where.condition, context) + ")";
}

std::string VLSqlRenderer::renderOrderBy (const VLOrderByClause& orderBy, VLSqlRenderContext context) const
{
    // Works on a copy of the context so that the sort column is written with its table name even
    // where the caller asked for bare names.
    auto qualified = context;
    qualified.qualifyColumns = true;

    auto text = "ORDER BY " + renderColumnRef (orderBy.column, qualified);

    if (! orderBy.collation.empty())
        text += " COLLATE " + orderBy.collation;

    // Any direction other than 1 and -1 is left out, and SQLite then sorts ascending.
    if (orderBy.direction == 1)
        text += " ASC";
    else if (orderBy.direction == -1)
        text += " DESC";

    return text;
}

std::string VLSqlRenderer::renderLimit (const VLLimitClause& limit, VLSqlRenderContext context) const
{
    // With placeholders this gives "LIMIT ?", whose count bindClauseValues binds after the values
    // of the condition.
    return "LIMIT " + renderValue (limit.count, context);
}

std::string VLSqlRenderer::renderValueList (const VLTableDescription& table) const
{
    std::string text;

    for (const auto& column : table.columns)
    {
        // Primary key columns get no placeholder, so whoever binds the row must skip them too. A
        // key and two other columns give "?, ?"; a table with only a key gives an empty text.
        if (column.isPrimaryKey())
            continue;

        text += text.empty() ? "?" : ", ?";
    }

    return text;
}

// Writes name, type, constraints in their listed order, then NOT NULL. An integer key named id
// gives "id" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL.
std::string VLSqlRenderer::renderColumnDefinition (const VLColumnDescription& column, VLSqlRenderContext) const
{
    auto text = quoteIdentifier (column.name) + " " + getSqlTypeName (column.kind);

    for (const auto& constraint : column.constraints)
        text += " " + renderConstraint (constraint, *this);

    // Every field type of the schema is a plain value; an optional one would end in " NULL".
    return text + " NOT NULL";
}

std::string VLSqlRenderer::renderColumnDefinitionList (const VLTableDescription& table, VLSqlRenderContext context) const
{
    std::string text;

    for (const auto& column : table.columns)
        text += (text.empty() ? "" : ", ") + renderColumnDefinition (column, context);

    return text;
}

// Describes the columns in the table's own order, with the type names renderColumnDefinition
// writes. A default appears as its bare number, so 5 is "5" here but "DEFAULT (5)" in the
// definition; a column without a default gets an empty text.
std::vector<VLTableColumnInfo> VLSqlRenderer::expectedColumns (const VLTableDescription& table) const
{
    std::vector<VLTableColumnInfo> columns;

    for (const auto& column : table.columns)
    {
        const auto defaultValue = column.getDefaultValue();
        columns.push_back ({ -1, column.name, getSqlTypeName (column.kind), true,
                             defaultValue ? std::to_string (*defaultValue) : std::string(),
                             column.isPrimaryKey() ? 1 : 0, 0 });
    }

    return columns;
}
