/*
 * Turns names and texts into quoted SQL tokens through one shared routine, which the callers steer
 * only by the quote character.
 */
#include "database/sql/VLSqlQuoting.h"

namespace
{
std::string quoteDoubling (const std::string& text, char quote)
{
    std::string quoted;
    quoted.reserve (text.size() + 2);
    quoted += quote;

    for (const auto c : text)
    {
        // A doubled quote reads as one character and does not end the token: it's becomes 'it''s'
        // as a text literal.
        if (c == quote)
            quoted += quote;

        quoted += c;
    }

    quoted += quote;
    return quoted;
}
} // namespace

std::string quoteIdentifier (const std::string& name)
{
    return quoteDoubling (name, '"');
}

std::string quoteTextLiteral (const std::string& text)
{
    return quoteDoubling (text, '\'');
}

std::string quoteQualifiedIdentifier (const std::string& table, const std::string& column)
{
    if (table.empty())
        return quoteIdentifier (column);

    return quoteIdentifier (table) + "." + quoteIdentifier (column);
}
