/*
 * Checks the exact SQL text that VLSqlRenderer produces from the library's table descriptions. The
 * tests go from single values and conditions up through ordering and column definitions to whole
 * statements. The render context decides whether a value becomes a placeholder or a literal, and
 * whether a column carries its table's name. Fields are given as member pointers and are looked up
 * in the tables the renderer was built with, so a field no table binds ends in an error.
 */
#include <database/rows/VLLibraryRecords.h>
#include <database/schema/VLLibrarySchema.h>
#include <database/statements/VLSqlRenderer.h>

#include <gtest/gtest.h>

namespace
{
class VLSqlRendererTest : public ::testing::Test
{
protected:
    const std::vector<VLTableDescription> tables = makeLibraryTables();
    // Built from the tables above, which must therefore stay declared before it.
    const VLSqlRenderer renderer { tables };
    const VLSqlRenderContext statement = VLSqlRenderContext::statement();

    // The reference points into the fixture's own list and is valid as long as the fixture. An
    // unknown name throws a std::runtime_error that errorOf does not catch, so a misspelt table
    // cannot pass for a renderer error.
    const VLTableDescription& table (const std::string& name) const
    {
        for (const auto& t : tables)
            if (t.name == name)
                return t;

        throw std::runtime_error ("no table " + name);
    }

    // Gives the text of a std::system_error, or a fixed phrase when nothing is thrown, so that
    // both outcomes can be compared as strings.
    std::string errorOf (const std::function<void()>& f) const
    {
        try
        {
            f();
        }
        catch (const std::system_error& e)
        {
            return e.what();
        }

        return "nothing thrown";
    }
};

using Entry = VLSearchIndexRecord;
const auto generationColumn = VLColumnRef::to<&Entry::searchIndex>();
const auto kindColumn = VLColumnRef::to<&Entry::isPreset>();
const auto pathColumn = VLColumnRef::to<&Entry::path>();
const auto nameColumn = VLColumnRef::to<&Entry::name>();
} // namespace

TEST_F (VLSqlRendererTest, ValuesArePlaceholdersInStatementsAndLiteralsInDefinitions)
{
    const auto inline_ = VLSqlRenderContext::definition();

    // Booleans become 1 and 0. Floating-point values keep six significant digits, so 3.14159265 is
    // cut to 3.14159. In text only the quote is doubled; the backslash stays single.
    const std::pair<VLSqlValue, std::string> cases[] = {
        { 0, "0" },
        { -1, "-1" },
        { true, "1" },
        { false, "0" },
        { std::int64_t { -9000000000 }, "-9000000000" },
        { 1.5, "1.5" },
        { 3.14159265, "3.14159" },
        { std::string ("it's"), "'it''s'" },
        { std::string ("back\\slash"), "'back\\slash'" },
    };

    for (const auto& [value, literal] : cases)
    {
        EXPECT_EQ (renderer.renderValue (value, statement), "?");
        EXPECT_EQ (renderer.renderValue (value, inline_), literal);
    }
}

TEST_F (VLSqlRendererTest, ConditionsAreParenthesisedAsOperandsNeed)
{
    using namespace VLSql;

    // As operands of AND, equalities and nested ANDs get parentheses, while LIKE does not. A where
    // clause turned into a condition brings its own WHERE and parentheses, so AND can be added
    // behind it without wrapping it again.
    const std::pair<VLCondition, std::string> cases[] = {
        { equal (VLColumnRef::to<&VLPresetRecord::fileUrl>(), std::string ("x")), "\"presets\".\"file_url\" = ?" },
        { like (VLColumnRef::to<&VLSampleLibraryRecord::fileUrl>(), "p"), "\"sample_libraries\".\"file_url\" LIKE ?" },
        { likeEscaped (pathColumn, "p"), "\"search_index\".\"path\" LIKE ? ESCAPE '\\'" },
        { both (both (equal (generationColumn, 1), equal (kindColumn, 2)), like (pathColumn, "p")),
          "((\"search_index\".\"search_index\" = ?) AND (\"search_index\".\"is_preset\" = ?)) AND \"search_index\".\"path\" LIKE ?" },
        { both (asCondition (where (equal (generationColumn, 1))), equal (pathColumn, std::string ("p"))),
          "WHERE (\"search_index\".\"search_index\" = ?) AND (\"search_index\".\"path\" = ?)" },
    };

    for (const auto& [condition, text] : cases)
        EXPECT_EQ (renderer.renderCondition (condition, statement), text);

    EXPECT_EQ (renderer.renderWhere (where (equal (VLColumnRef::to<&VLPresetRecord::presetId>(), 3)), statement),
               "WHERE (\"presets\".\"preset_id\" = ?)");
    // This context drops the table name from the column but still writes the value as a
    // placeholder.
    EXPECT_EQ (renderer.renderCondition (equal (pathColumn, std::string ("it's")), VLSqlRenderContext { true, false }),
               "\"path\" = ?");
}

TEST_F (VLSqlRendererTest, OrderingIsAlwaysQualifiedAndLimitIsAPlaceholder)
{
    const auto unqualified = VLSqlRenderContext { true, false };

    // The context asks for bare column names, as in the condition test above, yet the table name
    // stays.
    EXPECT_EQ (renderer.renderOrderBy (VLSql::orderBy (VLColumnRef::to<&VLProductRecord::name>(), 1, "NOCASE"), unqualified),
               "ORDER BY \"products\".\"name\" COLLATE NOCASE ASC");
    // The number gives the direction: 1 writes ASC, -1 writes DESC, and 0 leaves the word out.
    EXPECT_EQ (renderer.renderOrderBy (VLSql::orderBy (pathColumn, -1), statement), "ORDER BY \"search_index\".\"path\" DESC");
    EXPECT_EQ (renderer.renderOrderBy (VLSql::orderBy (pathColumn, 0), statement), "ORDER BY \"search_index\".\"path\"");
    EXPECT_EQ (renderer.renderLimit ({ 1 }, statement), "LIMIT ?");
}

TEST_F (VLSqlRendererTest, AFieldNoTableBindsIsColumnNotFound)
{
    // Local to this test, so no table description can refer to it.
    struct Unmapped
    {
        int field = 0;
    };

    EXPECT_EQ (errorOf ([this] { renderer.renderColumnRef (VLColumnRef::to<&Unmapped::field>(), statement); }),
               "Column not found");

    // A schema whose presets table lacks "name": ordering presets by name cannot be written.
    auto partial = makeLibraryTables();
    // Works on a fresh copy, so the fixture's tables keep their column.
    for (auto& t : partial)
        if (t.name == "presets")
            std::erase_if (t.columns, [] (const VLColumnDescription& c) { return c.name == "name"; });

    const VLSqlRenderer partialRenderer { partial };
    // Other tables still have a column called "name", but the field belongs to VLPresetRecord and
    // must not be matched to theirs.
    EXPECT_EQ (errorOf ([&] { partialRenderer.renderOrderBy (VLSql::orderBy (VLColumnRef::to<&VLPresetRecord::name>(), 1), statement); }),
               "Column not found");
}

TEST_F (VLSqlRendererTest, ColumnDefinitionsAndTheColumnsSqliteShouldList)
{
    const auto definition = VLSqlRenderContext::definition();
    const auto& presets = table ("presets");

    EXPECT_EQ (renderer.renderColumnDefinition (presets.columns[0], definition),
               "\"preset_id\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL");
    // The default value is written as a literal in parentheses, because a definition cannot hold
    // placeholders.
    EXPECT_EQ (renderer.renderColumnDefinition (presets.columns[1], definition),
               "\"sample_library_id\" INTEGER DEFAULT (-1) NOT NULL");
    EXPECT_EQ (renderer.renderColumnDefinition (table ("products").columns[1], definition),
               "\"product_id\" INTEGER UNIQUE NOT NULL");
    EXPECT_EQ (renderer.renderColumnDefinition (table ("products").columns[6], definition), "\"price\" REAL NOT NULL");
    EXPECT_EQ (renderer.renderColumnDefinition (table ("temp_directories").columns[2], definition),
               "\"created_at\" INTEGER NOT NULL");

    // Constraint options the schema leaves unset, should a table ever set them.
    auto keyed = presets.columns[0];
    // Here 2 comes out as DESC and 4 as REPLACE. SQLite's grammar wants both before AUTOINCREMENT,
    // so their place in the text matters as much as the words.
    keyed.constraints[0].primaryKeyDirection = 2;
    keyed.constraints[0].primaryKeyConflictAction = 4;
    EXPECT_EQ (renderer.renderColumnDefinition (keyed, definition),
               "\"preset_id\" INTEGER PRIMARY KEY DESC ON CONFLICT REPLACE AUTOINCREMENT NOT NULL");

    // What SQLite should report for the table: name, type, whether NOT NULL, and default value as
    // text. A column without a default has empty text there, unlike the "0" of search_index and
    // is_preset.
    const std::vector<VLTableColumnInfo> expected {
        { -1, "id", "INTEGER", true, "", 1, 0 },
        { -1, "search_index", "INTEGER", true, "0", 0, 0 },
        { -1, "path", "TEXT", true, "", 0, 0 },
        { -1, "name", "TEXT", true, "", 0, 0 },
        { -1, "is_preset", "INTEGER", true, "0", 0, 0 },
    };
    EXPECT_EQ (renderer.expectedColumns (table ("search_index")), expected);
    // The reported default has no parentheses, although the column definition writes (-1).
    EXPECT_EQ (renderer.expectedColumns (presets)[1].defaultValue, "-1");
}

TEST_F (VLSqlRendererTest, StatementFramesOfEachKind)
{
    const auto& settings = table ("settings");

    // Reading many rows qualifies the columns with their table; reading one by id, below, uses
    // bare names.
    EXPECT_EQ (renderer.renderSelectAll (settings, { VLSql::where (VLSql::equal (VLColumnRef::to<&VLSettingRecord::name>(),
                                                                                 std::string ("current_index"))),
                                                     std::nullopt, std::nullopt }),
               "SELECT \"settings\".\"id\", \"settings\".\"name\", \"settings\".\"value\" FROM \"settings\" "
               "WHERE (\"settings\".\"name\" = ?)");
    EXPECT_EQ (renderer.renderSelectById (table ("presets")),
               "SELECT \"preset_id\", \"sample_library_id\", \"name\", \"file_url\", \"product_id\", \"cover_art_url\", "
               "\"apple_bookmark\", \"is_favorite\" FROM \"presets\" WHERE \"preset_id\" = ?");
    // The key is left out because SQLite assigns it, so two placeholders serve a table of three
    // columns.
    EXPECT_EQ (renderer.renderInsert (table ("temp_directories")),
               "INSERT INTO \"temp_directories\" (\"path\", \"created_at\") VALUES (?, ?)");
    // The key's placeholder comes last, so values must be bound in the order name, value, id.
    EXPECT_EQ (renderer.renderUpdate (settings), "UPDATE \"settings\" SET \"name\" = ?, \"value\" = ? WHERE \"id\" = ?");
    EXPECT_EQ (renderer.renderRemove (table ("products")), "DELETE FROM \"products\" WHERE \"id\" = ?");
    // The condition is built from a where clause and already contains the word WHERE.
    EXPECT_EQ (renderer.renderRemoveAll (table ("search_index"),
                                         VLSql::asCondition (VLSql::where (VLSql::equal (generationColumn, 1)))),
               "DELETE FROM \"search_index\" WHERE (\"search_index\".\"search_index\" = ?)");

    // A table of nothing but its key inserts default values; one without a key cannot be read by id.
    VLTableDescription keyOnly { "k", typeid (VLSchemaVersionRecord), { table ("schema_version").columns[0] } };
    EXPECT_EQ (renderer.renderInsert (keyOnly), "INSERT INTO \"k\" DEFAULT VALUES");

    VLTableDescription keyless { "q\"uoted", typeid (VLSchemaVersionRecord), { table ("schema_version").columns[1] } };
    // Selecting and removing report a missing key with different texts, and both are pinned here.
    EXPECT_EQ (errorOf ([&] { renderer.renderSelectById (keyless); }), "Table has no primary key column");
    EXPECT_EQ (errorOf ([&] { renderer.renderRemove (keyless); }), "Column not found");
    // The quote inside the table name is doubled here too, so names never go into the statement
    // raw.
    EXPECT_EQ (renderer.renderCreateTable (keyless.name, keyless), "CREATE TABLE \"q\"\"uoted\" (\"version\" INTEGER NOT NULL)");
}
