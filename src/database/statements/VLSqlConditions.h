#pragma once

#include "database/schema/VLColumnDescription.h"
#include "database/sql/VLSqlValue.h"

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>

/*  Typed descriptions of the clauses a statement may carry. Callers never write SQL:
    they name columns by record field and give values, which are always bound to "?"
    placeholders in the order they appear in the text. */

/** One column of one table, named by the record field bound to it. */
struct VLColumnRef
{
    std::type_index recordType = typeid (void);
    const void* fieldId = nullptr;

    template <auto Member>
    static VLColumnRef to()
    {
        return { typeid (typename VLMemberTraits<decltype (Member)>::RecordType), &vlFieldTag<Member> };
    }
};

/** column op value, op one of "=", "<", ">". */
struct VLComparison
{
    VLColumnRef column;
    std::string op;
    VLSqlValue value;
};

/** column LIKE pattern, optionally with ESCAPE '\' so that "\%", "\_" and "\\" in the
    pattern match those characters literally. */
struct VLLikeCondition
{
    VLColumnRef column;
    VLSqlValue pattern;
    bool escaped = false;
};

struct VLCondition;

struct VLAndCondition
{
    std::shared_ptr<const VLCondition> left;
    std::shared_ptr<const VLCondition> right;
};

struct VLWhereClause
{
    std::shared_ptr<const VLCondition> condition;
};

struct VLCondition
{
    std::variant<VLComparison, VLLikeCondition, VLAndCondition, VLWhereClause> node;
};

/** ORDER BY column [COLLATE name] [ASC|DESC]. */
struct VLOrderByClause
{
    VLColumnRef column;
    std::string collation;
    int direction = 0; ///< 0 unspecified, 1 ascending, -1 descending
};

struct VLLimitClause
{
    int count = 0;
};

/** The clauses of a read, rendered in the order WHERE, ORDER BY, LIMIT. */
struct VLSelectClauses
{
    std::optional<VLWhereClause> where;
    std::optional<VLOrderByClause> orderBy;
    std::optional<VLLimitClause> limit;
};

namespace VLSql
{
VLCondition equal (VLColumnRef column, VLSqlValue value);
VLCondition lessThan (VLColumnRef column, VLSqlValue value);
VLCondition greaterThan (VLColumnRef column, VLSqlValue value);
VLCondition like (VLColumnRef column, std::string pattern);
VLCondition likeEscaped (VLColumnRef column, std::string pattern);
VLCondition both (VLCondition left, VLCondition right);
VLWhereClause where (VLCondition condition);
VLCondition asCondition (VLWhereClause where);
VLOrderByClause orderBy (VLColumnRef column, int direction, std::string collation = {});

/** The text with "\", "%" and "_" preceded by "\", for a LIKE pattern with ESCAPE '\'. */
std::string escapeLikeText (const std::string& text);

/** Binds every value of the condition, left to right as they appear in its text. */
void bindConditionValues (const VLCondition& condition, VLBindCursor& cursor);
void bindClauseValues (const VLSelectClauses& clauses, VLBindCursor& cursor);
} // namespace VLSql
