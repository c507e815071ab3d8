/*
 * Builds the condition trees and clauses that describe a statement, and binds their values once
 * the statement is prepared. The builder functions only wrap their arguments into nodes; no SQL
 * text is made here. The binding functions walk the same tree the renderer turns into text, and
 * both must visit the values in the same order, or a value would land in another placeholder.
 */
#include "database/statements/VLSqlConditions.h"

namespace VLSql
{
VLCondition equal (VLColumnRef column, VLSqlValue value)
{
    return { VLComparison { column, "=", std::move (value) } };
}

VLCondition lessThan (VLColumnRef column, VLSqlValue value)
{
    return { VLComparison { column, "<", std::move (value) } };
}

VLCondition greaterThan (VLColumnRef column, VLSqlValue value)
{
    return { VLComparison { column, ">", std::move (value) } };
}

VLCondition like (VLColumnRef column, std::string pattern)
{
    return { VLLikeCondition { column, std::move (pattern), false } };
}

VLCondition likeEscaped (VLColumnRef column, std::string pattern)
{
    return { VLLikeCondition { column, std::move (pattern), true } };
}

// The children are held by pointer because a condition cannot contain itself by value. They are
// const, so copies of a condition can share them.
VLCondition both (VLCondition left, VLCondition right)
{
    return { VLAndCondition { std::make_shared<const VLCondition> (std::move (left)),
                              std::make_shared<const VLCondition> (std::move (right)) } };
}

VLWhereClause where (VLCondition condition)
{
    return { std::make_shared<const VLCondition> (std::move (condition)) };
}

VLCondition asCondition (VLWhereClause whereClause)
{
    return { std::move (whereClause) };
}

VLOrderByClause orderBy (VLColumnRef column, int direction, std::string collation)
{
    return { column, std::move (collation), direction };
}

std::string escapeLikeText (const std::string& text)
{
    std::string escaped;
    escaped.reserve (text.size());

    for (const auto c : text)
    {
        // The escape character is escaped as well, or a backslash in the text would act on the
        // character after it. "50%_a" becomes "50\%\_a".
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';

        escaped += c;
    }

    return escaped;
}

void bindConditionValues (const VLCondition& condition, VLBindCursor& cursor)
{
    std::visit ([&cursor] (const auto& node)
    {
        using T = std::decay_t<decltype (node)>;

        if constexpr (std::is_same_v<T, VLComparison>)
            cursor.bind (node.value);
        else if constexpr (std::is_same_v<T, VLLikeCondition>)
            cursor.bind (node.pattern);
        else if constexpr (std::is_same_v<T, VLAndCondition>)
        {
            // Left before right, as renderCondition writes them. For a = 1 AND b = 2 the first
            // placeholder gets 1 and the second gets 2.
            bindConditionValues (*node.left, cursor);
            bindConditionValues (*node.right, cursor);
        }
        else
            bindConditionValues (*node.condition, cursor);
    }, condition.node);
}

// ORDER BY is skipped because it carries no value; the limit comes last, as LIMIT ends the text.
void bindClauseValues (const VLSelectClauses& clauses, VLBindCursor& cursor)
{
    if (clauses.where)
        bindConditionValues (*clauses.where->condition, cursor);

    if (clauses.limit)
        cursor.bindInt (clauses.limit->count);
}
} // namespace VLSql
