/*
 * Checks how records travel between C++ fields and table columns. roundTrip takes one record type
 * through insert, read, update and removal, comparing text descriptions of the records. Other
 * tests look at single columns with raw SQL, to see the stored text and how values are read that
 * the storage would not write itself. The storages are in memory, and where a test uses the raw
 * handle, it holds a connection reference for as long as it does so.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/schema/VLLibrarySchema.h>

#include <gtest/gtest.h>

namespace
{
// Returns a reference, so that roundTrip can write the key as well as read it. Record types
// without a branch use id; for a product that is the row key, not productId.
template <typename Record>
int& keyOf (Record& r)
{
    if constexpr (std::is_same_v<Record, VLSampleLibraryRecord>) return r.sampleLibraryId;
    else if constexpr (std::is_same_v<Record, VLPresetRecord>) return r.presetId;
    else if constexpr (std::is_same_v<Record, VLTempDirectoryRecord>) return r.tempDirectoryId;
    else return r.id;
}

/** insert -> get and getAll -> update -> get -> remove -> "Not found", for one record type. */
template <typename Record>
void roundTrip (VLLibraryStorage& storage, Record record, const std::function<void (Record&)>& change)
{
    SCOPED_TRACE (typeid (Record).name());

    keyOf (record) = 77; // an insert never writes the key
    const auto id = storage.insert (record);
    ASSERT_GT (id, 0);
    EXPECT_NE (id, 77);
    keyOf (record) = id;

    EXPECT_EQ (vltest::describe (storage.get<Record> (id)), vltest::describe (record));
    // Needs an empty table at the start: the list must hold this one record and nothing else.
    EXPECT_EQ (vltest::describeAll (storage.getAll<Record>()), std::vector { vltest::describe (record) });

    change (record);
    storage.update (record);
    EXPECT_EQ (vltest::describe (storage.get<Record> (id)), vltest::describe (record));

    storage.template remove<Record> (id);
    EXPECT_TRUE (storage.getAll<Record>().empty());

    try
    {
        // Reading by key throws for a missing row, while getAll above returns an empty list.
        storage.get<Record> (id);
        ADD_FAILURE() << "a removed row was found";
    }
    catch (const std::system_error& e)
    {
        EXPECT_STREQ (e.what(), "Not found");
        EXPECT_EQ (e.code(), makeOrmErrorCode (1));
    }
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    // Appends the first byte of the int, its low byte on a little-endian machine, so 254 is stored
    // as 0xfe.
    for (auto v : values)
        block.append (&v, 1);

    return block;
}
} // namespace

TEST (VLLibraryStorageRows, EveryRecordRoundTrips)
{
    auto storage = vltest::makeMemoryStorage();

    VLSampleLibraryRecord library;
    library.name = juce::String::fromUTF8 ("Cordes d\xc3\xa9licates 'live'");
    library.fileUrl = juce::URL (juce::File ("/libs/My Strings_1%.vlbundle"));
    library.coverArtUrl = juce::URL ("file:///libs/cover.png");
    library.version = { 2, 10, 3 };
    library.productId = "1042";
    library.appleBookmark = bytes ({ 0, 1, 254, 255, 65 });
    roundTrip<VLSampleLibraryRecord> (*storage, library, [] (auto& r) { r.isFavorite = true; r.appleBookmark.reset(); });

    VLPresetRecord preset;
    preset.sampleLibraryId = 3;
    preset.name = "Pad 2";
    preset.fileUrl = juce::URL (juce::File ("/libs/a b/Pad 2.vlpreset"));
    preset.productId = "9";
    roundTrip<VLPresetRecord> (*storage, preset, [] (auto& r) { r.sampleLibraryId = -1; r.name = "Renamed"; });

    VLProductRecord product;
    product.productId = 1042;
    product.name = "Strings";
    product.latestVersion = { 1, 4, 0 };
    product.downloadedVersion = { 1, 2, 0 };
    product.coverArtUrl = juce::URL ("https://example.invalid/cover.png");
    product.shortDescription = "Short";
    product.longDescription = "Long\nlines";
    // Neither 19.99 nor the later 0.1 is exact in binary, but a float widened to SQLite's 8-byte
    // REAL and narrowed again is the same float.
    product.price = 19.99f;
    product.publisherName = "Someone";
    product.publisherId = 12;
    // Larger than 4294967295, so a 32-bit bind or read would not bring it back.
    product.releaseDate = 1700000000123;
    product.onlineUrl = juce::URL ("https://example.invalid/p/1042");
    product.installationDirectory = "Strings";
    product.preserveArchiveHierarchy = true;
    product.sortOrder = -4;
    roundTrip<VLProductRecord> (*storage, product, [] (auto& r) { r.price = 0.1f; r.releaseDate = -1; r.sortOrder = 9; });

    roundTrip<VLTempDirectoryRecord> (*storage, { -1, "/tmp/Vellichordium/temp_ab", 1700000000000 },
                                      [] (auto& r) { r.createdAt += 5; });
    roundTrip<VLSearchIndexRecord> (*storage, { 0, 2, "/libs/x.vlpreset", "x", 2 }, [] (auto& r) { r.searchIndex = 1; });
    roundTrip<VLSettingRecord> (*storage, { -1, "current_index", "1" }, [] (auto& r) { r.value = "2"; });
    roundTrip<VLSchemaVersionRecord> (*storage, { 0, 3 }, [] (auto& r) { r.version = 4; });
}

TEST (VLLibraryStorageRows, MissingKeysChangeNothing)
{
    auto storage = vltest::makeMemoryStorage();
    const auto id = storage->insertSetting ({ -1, "current_index", "1" });

    // The existing row has the same name, so an update that matched by anything but the key would
    // change its value to 2. None of the three calls may throw for a missing row.
    storage->updateSetting ({ id + 1, "current_index", "2" });
    storage->removeTempDirectoryRow (id + 1);
    storage->removeProductRow (-1);

    EXPECT_EQ (vltest::describeAll (storage->selectSettingsWithName ("current_index")),
               std::vector<std::string> { vltest::describe (VLSettingRecord { id, "current_index", "1" }) });
    EXPECT_TRUE (storage->selectSettingsWithName ("other").empty());
}

TEST (VLLibraryStorageRows, ColumnTextsAsStored)
{
    auto storage = vltest::makeMemoryStorage();
    const auto reference = storage->getConnection();
    auto* db = reference.get();

    VLSampleLibraryRecord library;
    library.fileUrl = juce::URL ("file:///libs/Strings.vlbundle?x=1#top");
    const auto id = storage->insertSampleLibrary (library);

    // Returns the first column of the last row as text, with a NULL shown as the word NULL.
    // Without a row the result stays empty.
    const auto stored = [db] (const std::string& sql)
    {
        std::string text;
        sqlite3_exec (db, sql.c_str(), [] (void* out, int, char** v, char**) -> int
        {
            *static_cast<std::string*> (out) = v[0] != nullptr ? v[0] : "NULL";
            return 0;
        }, &text, nullptr);
        return text;
    };

    // The bookmark text is the byte count, a dot and the encoded bytes, so an empty block leaves
    // just 0 and the dot.
    EXPECT_EQ (stored ("SELECT apple_bookmark FROM sample_libraries"), "0.");
    EXPECT_EQ (stored ("SELECT version FROM sample_libraries"), "0.0.0");
    EXPECT_EQ (stored ("SELECT file_url FROM sample_libraries"), "file:///libs/Strings.vlbundle");
    // toString (true) would include parameters, so their absence shows that they were dropped on
    // the way to the column and not in printing.
    EXPECT_EQ (storage->selectSampleLibraryById (id).fileUrl.toString (true), "file:///libs/Strings.vlbundle");

    // Values other versions or damaged files may hold.
    struct Case
    {
        const char* set;
        std::function<std::string (const VLSampleLibraryRecord&)> field;
        std::string expected;
    };

    const auto version = [] (const VLSampleLibraryRecord& r) { return r.version.toString().toStdString(); };
    const auto bookmarkSize = [] (const VLSampleLibraryRecord& r) { return std::to_string (r.appleBookmark.getSize()); };

    // A version part that is missing or not a number reads as 0, as in x.7.beta giving 0.7.0. A
    // bookmark of 3 bytes takes 24 bits, hence four characters of 6 bits. A missing dot, a
    // negative count or one beyond 32 bits gives an empty block.
    const Case cases[] = {
        { "version = '1.2'", version, "1.2.0" },
        { "version = 'x.7.beta'", version, "0.7.0" },
        { "version = ''", version, "0.0.0" },
        { "apple_bookmark = '3.AAAA'", bookmarkSize, "3" },
        { "apple_bookmark = ''", bookmarkSize, "0" },
        { "apple_bookmark = 'nodot'", bookmarkSize, "0" },
        { "apple_bookmark = '-5.AB'", bookmarkSize, "0" },
        { "apple_bookmark = '99999999999.AB'", bookmarkSize, "0" },
        { "is_favorite = 2", [] (const auto& r) { return std::string (r.isFavorite ? "true" : "false"); }, "true" },
    };

    // The updates have no WHERE and pile up on the single row. The 2 that the last case puts into
    // the flag is still there for the write-back below.
    for (const auto& c : cases)
    {
        ASSERT_EQ (sqlite3_exec (db, ("UPDATE sample_libraries SET " + std::string (c.set)).c_str(), nullptr, nullptr, nullptr),
                   SQLITE_OK) << c.set;
        EXPECT_EQ (c.field (storage->selectSampleLibraryById (id)), c.expected) << c.set;
    }

    // Written back, a flag read from 2 is stored as 1.
    storage->updateSampleLibrary (storage->selectSampleLibraryById (id));
    EXPECT_EQ (stored ("SELECT is_favorite FROM sample_libraries"), "1");
}

TEST (VLLibraryStorageRows, NullTextOfADamagedTableReadsEmpty)
{
    VLLibraryStorage storage (":memory:", makeLibraryTables());
    const auto reference = storage.getConnection();
    // Created by hand without NOT NULL, which the storage's own definition has and which would
    // refuse the NULL name.
    storage.execute (reference.get(), "CREATE TABLE settings (id INTEGER PRIMARY KEY, name TEXT, value TEXT)");
    storage.execute (reference.get(), "INSERT INTO settings VALUES (4, NULL, 'v')");

    EXPECT_EQ (vltest::describeAll (storage.getAll<VLSettingRecord>()),
               std::vector<std::string> { vltest::describe (VLSettingRecord { 4, "", "v" }) });
}
