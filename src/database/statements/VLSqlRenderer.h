#pragma once

#include "database/schema/VLTableColumnInfo.h"
#include "database/schema/VLTableDescription.h"
#include "database/statements/VLSqlConditions.h"
#include "database/statements/VLSqlRenderContext.h"

#include <string>
#include <vector>

/** Writes SQL text from typed descriptions and the schema. Names are always quoted,
    values are "?" in statements; it reads only its arguments and the schema, which
    does not change, so it keeps no state and needs no lock. */
class VLSqlRenderer
{
public:
    explicit VLSqlRenderer (const std::vector<VLTableDescription>& schemaTables) : tables (schemaTables) {}

    // Pieces -----------------------------------------------------------------------
    std::string renderValue (const VLSqlValue& value, VLSqlRenderContext context) const;
    /** Throws the ORM error "Column not found" when no table of the schema binds the field. */
    std::string renderColumnRef (const VLColumnRef& column, VLSqlRenderContext context) const;
    std::string renderCondition (const VLCondition& condition, VLSqlRenderContext context) const;
    std::string renderWhere (const VLWhereClause& where, VLSqlRenderContext context) const;
    std::string renderOrderBy (const VLOrderByClause& orderBy, VLSqlRenderContext context) const;
    std::string renderLimit (const VLLimitClause& limit, VLSqlRenderContext context) const;
    /** The values of an INSERT: one "?" per column but the key, joined by ", ". */
    std::string renderValueList (const VLTableDescription& table) const;
    std::string renderColumnDefinition (const VLColumnDescription& column, VLSqlRenderContext context) const;
    std::string renderColumnDefinitionList (const VLTableDescription& table, VLSqlRenderContext context) const;
    /** The columns as the schema declares them, in the form "PRAGMA table_xinfo" lists them. */
    std::vector<VLTableColumnInfo> expectedColumns (const VLTableDescription& table) const;

    // Whole statements -----------------------------------------------------------------
    std::string renderCreateTable (const std::string& tableName, const VLTableDescription& table) const;
    std::string renderSelectAll (const VLTableDescription& table, const VLSelectClauses& clauses) const;
    /** Throws the ORM error "Table has no primary key column" for a table without a key. */
    std::string renderSelectById (const VLTableDescription& table) const;
    std::string renderInsert (const VLTableDescription& table) const;
    /** An INSERT that writes the key too, for rows that must keep the key they had. */
    std::string renderInsertWithKey (const VLTableDescription& table) const;
    std::string renderUpdate (const VLTableDescription& table) const;
    /** Throws the ORM error "Column not found" for a table without a key. */
    std::string renderRemove (const VLTableDescription& table) const;
    /** The condition must start with a WHERE clause. */
    std::string renderRemoveAll (const VLTableDescription& table, const VLCondition& condition) const;

private:
    const VLTableDescription* findTable (const VLColumnRef& column) const noexcept;

    const std::vector<VLTableDescription>& tables;
};
