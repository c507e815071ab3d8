/*
 * Builds the text of whole SQL statements from a table description, and reads or writes no data
 * itself. Column lists come from one helper that walks the description in its declared order, so
 * the placeholders in a statement follow that order too. The storage binds and reads by position,
 * so a change of order here must be matched in its binding and row reading. Statements that
 * address a single row look up the key first and throw before any text is returned if there is
 * none.
 */
#include "database/statements/VLSqlRenderer.h"

#include "database/sql/VLSqlQuoting.h"
#include "database/sql/VLStorageErrors.h"

namespace
{
// Returns an empty string when no column is left, as for a table with only a key and withKey
// false. The suffix follows each name, so " = ?" turns columns a and b into "a" = ?, "b" = ?.
std::string joinColumns (const VLTableDescription& table, bool qualified, bool withKey, const char* suffix = "")
{
    std::string text;

    for (const auto& column : table.columns)
    {
        if (! withKey && column.isPrimaryKey())
            continue;

        // Tests the text rather than an index, because a skipped key may be the first column and
        // must not leave a leading comma.
        if (! text.empty())
            text += ", ";

        text += (qualified ? quoteQualifiedIdentifier (table.name, column.name) : quoteIdentifier (column.name)) + suffix;
    }

    return text;
}
} // namespace

std::string VLSqlRenderer::renderCreateTable (const std::string& tableName, const VLTableDescription& table) const
{
    return "CREATE TABLE " + quoteIdentifier (tableName) + " ("
           + renderColumnDefinitionList (table, VLSqlRenderContext::definition()) + ")";
}

std::string VLSqlRenderer::renderSelectAll (const VLTableDescription& table, const VLSelectClauses& clauses) const
{
    const auto context = VLSqlRenderContext::statement();
    auto text = "SELECT " + joinColumns (table, true, true) + " FROM " + quoteIdentifier (table.name);

    // SQL fixes the order WHERE, ORDER BY, LIMIT, and the clause values have to be bound in the
    // same order.
    if (clauses.where)
        text += " " + renderWhere (*clauses.where, context);

    if (clauses.orderBy)
        text += " " + renderOrderBy (*clauses.orderBy, context);

    if (clauses.limit)
        text += " " + renderLimit (*clauses.limit, context);

    return text;
}

std::string VLSqlRenderer::renderSelectById (const VLTableDescription& table) const
{
    const auto* key = table.findPrimaryKey();

    if (key == nullptr)
        throwOrmError (VLOrmError::tableHasNoPrimaryKey);

    return "SELECT " + joinColumns (table, false, true) + " FROM " + quoteIdentifier (table.name)
           + " WHERE " + quoteIdentifier (key->name) + " = ?";
}

std::string VLSqlRenderer::renderInsert (const VLTableDescription& table) const
{
    // The key is never named: SQLite gives every new row a key of its own.
    const auto names = joinColumns (table, false, false);
    const auto head = "INSERT INTO " + quoteIdentifier (table.name) + " ";

    // SQLite rejects an empty column list, so a table with nothing but a key needs this form.
    if (names.empty())
        return head + "DEFAULT VALUES";

    return head + "(" + names + ") VALUES (" + renderValueList (table) + ")";
}

std::string VLSqlRenderer::renderInsertWithKey (const VLTableDescription& table) const
{
    std::string placeholders;

    // Counts the key as well: three columns give "?, ?, ?".
    for (size_t i = 0; i < table.columns.size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";

    return "INSERT INTO " + quoteIdentifier (table.name) + " (" + joinColumns (table, false, true) + ") VALUES ("
           + placeholders + ")";
}

std::string VLSqlRenderer::renderUpdate (const VLTableDescription& table) const
{
    const auto* key = table.findPrimaryKey();

    if (key == nullptr)
        throwOrmError (VLOrmError::tableHasNoPrimaryKey);

    // The key's placeholder comes last, after those of the SET list, so the key must be bound
    // last.
    return "UPDATE " + quoteIdentifier (table.name) + " SET " + joinColumns (table, false, false, " = ?")
           + " WHERE " + quoteIdentifier (key->name) + " = ?";
}

std::string VLSqlRenderer::renderRemove (const VLTableDescription& table) const
{
    const auto* key = table.findPrimaryKey();

    if (key == nullptr)
        throwOrmError (VLOrmError::columnNotFound);

    return "DELETE FROM " + quoteIdentifier (table.name) + " WHERE " + quoteIdentifier (key->name) + " = ?";
}

std::string VLSqlRenderer::renderRemoveAll (const VLTableDescription& table, const VLCondition& condition) const
{
    // Only a space is added here, since the condition brings its own WHERE keyword.
    return "DELETE FROM " + quoteIdentifier (table.name) + " "
           + renderCondition (condition, VLSqlRenderContext::statement());
}
