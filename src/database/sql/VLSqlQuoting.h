#pragma once

#include <string>

/** The name between double quotes, each double quote inside it doubled. Every table
    and column name in every statement goes through this. */
std::string quoteIdentifier (const std::string& name);

/** The text between single quotes, each single quote inside it doubled; nothing else is escaped. */
std::string quoteTextLiteral (const std::string& text);

/** "table"."column", or the quoted column alone when the table is empty. */
std::string quoteQualifiedIdentifier (const std::string& table, const std::string& column);
