/*
 * Checks how VLDatabase keeps its sample-library rows, on a real SQLite file in a temporary
 * folder. The tests make public calls and then look at the record the database returns, the texts
 * EventLog collected from the listener calls, or the columns as a separate SQLite connection reads
 * them. Events build up in one list for the length of a test, so a test clears it before a step
 * whose notifications it wants to see alone. A library is recognised by its file URL, so
 * registering the same URL again leads to the same row.
 */
#include "database/VLDatabaseTestSupport.h"

#include <database/access/VLDatabase.h>
#include <foundation/library/VLLibraryInfoFile.h>
#include <support/VLLogCapture.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

namespace
{
// Turns notifications into texts, so that one comparison covers their kind, id and order. The
// tests run on the message thread, where listeners are called at once, so the texts are there as
// soon as the database call returns.
struct EventLog : VLDatabase::Listener
{
    void entryAdded (int id) override           { events.push_back ("added " + std::to_string (id)); }
    void sampleLibraryRemoved (int id) override { events.push_back ("library removed " + std::to_string (id)); }
    void presetRemoved (int id) override        { events.push_back ("preset removed " + std::to_string (id)); }
    void favoritesChanged() override            { events.push_back ("favourites"); }

    std::vector<std::string> events;
};

// Gives each test a database file of its own. The members depend on each other in the order
// declared: the database's file lies in temp, and destruction runs backwards, so the database goes
// before its folder. events goes before the database, hence the removal in TearDown.
class VLDatabaseLibraries : public ::testing::Test
{
protected:
    void SetUp() override { database.addListener (&events); }
    void TearDown() override { database.removeListener (&events); }

    juce::File folder (const juce::String& relative) const
    {
        const auto f = temp.getChildFile (relative);
        f.createDirectory();
        return f;
    }

    std::string file() const { return database.getDatabaseFile().getFullPathName().toStdString(); }

    // Reads through a second connection, so a result shows what has been committed to the file,
    // not what the database object may hold in memory.
    std::vector<std::string> query (const std::string& sql) const { return vltest::querySqlite (file(), sql); }

    vltest::ScopedTempFolder temp;
    VLDatabase database { {}, temp.getChildFile ("SampleLibrary.db") };
    EventLog events;
};

juce::MemoryBlock bookmarkOf (const char* text)
{
    return { text, strlen (text) };
}
} // namespace

// Makes three calls with one URL. The first inserts; the second brings another name, cover and
// version with an empty product id and bookmark, and changes nothing; the third brings a new
// product id and bookmark, and both are stored. All return the id of the first call.
TEST_F (VLDatabaseLibraries, ARowIsInsertedOnceAndRefreshedOnlyWithNewFacts)
{
    const juce::URL url ("file:///libs/Strings.vlbundle");
    const auto id = database.insertOrUpdateSampleLibraryRow ("Strings", url, "12", bookmarkOf ("b1"),
                                                             juce::URL ("file:///libs/c.png"), { 1, 0, 0 });
    ASSERT_GT (id, 0);
    EXPECT_EQ (events.events, std::vector<std::string> { "added " + std::to_string (id) });

    // Known URL: the stored name, cover and version stay; empty values change nothing.
    EXPECT_EQ (database.insertOrUpdateSampleLibraryRow ("Other", url, {}, {}, juce::URL ("file:///x.png"), { 2, 0, 0 }), id);
    // The bookmark column holds JUCE's own Base64 text, which starts with the byte count and a
    // dot, so the expected value is built with the same function.
    EXPECT_EQ (query ("SELECT name, product_id, cover_art_url, apple_bookmark, version FROM sample_libraries"),
               std::vector<std::string> { "Strings|12|file:///libs/c.png|" + bookmarkOf ("b1").toBase64Encoding().toStdString() + "|1.0.0" });

    EXPECT_EQ (database.insertOrUpdateSampleLibraryRow ("Other", url, "13", bookmarkOf ("b2"), {}, {}), id);
    const auto row = database.getSampleLibrary (id);
    EXPECT_EQ (row.productId, "13");
    EXPECT_EQ (row.appleBookmark, bookmarkOf ("b2"));
    EXPECT_EQ (row.name, "Strings");
    EXPECT_EQ (events.events.size(), 1u);
}

// Runs one registration per table entry, each in a folder of its own so that it meets a new URL
// and inserts a row. The result is checked in four places: the arguments passed by reference, the
// library row, the product row and the info file written back.
TEST_F (VLDatabaseLibraries, RegisteringALibraryMergesProductInfoFileAndArguments)
{
    struct Case
    {
        const char* what;
        juce::String infoFile;        ///< empty: none
        int productId;                ///< a product row to make first, or 0
        VLVersionNumber productDownloadedVersion;
        juce::String productCover;
        juce::String name, argumentProductId;
        VLVersionNumber version;
        // Expected:
        juce::String name_, productId_;
        std::string row;              ///< name|version|cover art (cover with the folder as "F/")
        std::string product;          ///< downloaded_version|cover_art_url of the product row, empty for none
        std::string info;             ///< the info file's attributes written
    };

    // In the third case the info file's name beats the argument "Lib", its version "2.0" becomes
    // 2.0.0 and beats the product's 1.2.0, and c.png is resolved against the library folder; the
    // product row then takes the same version and cover. In the fourth the product id is known
    // only from the info file, too late for the product's 3.0.0 to fill the library's version,
    // which stays 0.0.0. That id keeps its trailing space in the row and in the rewritten file.
    const Case cases[] = {
        { "nothing but the arguments", {}, 0, {}, {}, "Lib", "", { 1, 1, 0 },
          "Lib", "", "Lib|1.1.0|", "", "name=Lib version=1.1.0" },
        { "the product's version and cover complete a library without them", {}, 42, { 1, 2, 0 }, "https://example.invalid/42.png",
          "Lib", "42", {},
          "Lib", "42", "Lib|1.2.0|https://example.invalid/42.png", "1.2.0|https://example.invalid/42.png", "name=Lib productId=42 version=1.2.0" },
        { "the info file wins and updates the product", "<VellichordiumLibraryInfo name=\"Info Name\" version=\"2.0\" coverArt=\"c.png\"/>",
          42, { 1, 2, 0 }, "https://example.invalid/42.png", "Lib", "42", {},
          "Info Name", "42", "Info Name|2.0.0|F/c.png", "2.0.0|F/c.png", "coverArt=c.png name=Info Name productId=42 version=2.0.0" },
        { "the info file names the product, read only after the merge", "<VellichordiumLibraryInfo productId=\"77 \" extra=\"kept\"/>",
          77, { 3, 0, 0 }, {}, "Lib", "", {},
          "Lib", "77 ", "Lib|0.0.0|", "3.0.0|", "extra=kept name=Lib productId=77 " },
        { "a product id that is not a number reads no product", {}, 0, {}, {}, "Lib", "beta", { 1, 0, 0 },
          "Lib", "beta", "Lib|1.0.0|", "", "name=Lib productId=beta version=1.0.0" },
        { "a malformed info file changes nothing", "<VellichordiumLibraryInfo name=\"x\"", 0, {}, {}, "Lib", "", {},
          "Lib", "", "Lib|0.0.0|", "", "name=Lib" },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        const auto library = folder ("case" + juce::String (++n) + "/My Lib.vlbundle");
        // The slash is part of what is replaced later: a cover at the folder's URL plus /c.png
        // shortens to F/c.png, while a cover on the web stays as it is.
        const auto folderUrl = juce::URL (library).toString (false) + "/";

        if (c.infoFile.isNotEmpty())
            library.getChildFile ("VLLibraryInfo.xml").replaceWithText (c.infoFile);

        // The product has to be stored before the library is registered, because the merge looks
        // it up during that call.
        if (c.productId > 0)
            database.addOrUpdateProduct (c.productId, "Product", juce::URL (c.productCover), {}, c.productDownloadedVersion,
                                         {}, {}, -1.0f, {}, -1, 0, {}, {}, false, 0);

        auto name = c.name;
        auto productId = c.argumentProductId;
        const auto id = database.addOrUpdateSampleLibrary (library, name, productId, c.version);
        ASSERT_GT (id, 0) << c.what;

        EXPECT_EQ (name, c.name_) << c.what;
        EXPECT_EQ (productId, c.productId_) << c.what;

        const auto row = database.getSampleLibrary (id);
        EXPECT_EQ (row.fileUrl, juce::URL (library)) << c.what;
        EXPECT_EQ (row.productId, c.productId_) << c.what;
        EXPECT_EQ ((row.name + "|" + row.version.toString() + "|" + row.coverArtUrl.toString (false).replace (folderUrl, "F/")).toStdString(),
                   c.row) << c.what;

        if (! c.product.empty())
        {
            const auto product = database.getProductByProductId (c.productId);
            EXPECT_EQ ((product.downloadedVersion.toString() + "|" + product.coverArtUrl.toString (false).replace (folderUrl, "F/")).toStdString(),
                       c.product) << c.what;
        }

        // The file must exist and parse after each case, including those that began without one or
        // with broken XML.
        const auto info = juce::parseXML (library.getChildFile ("VLLibraryInfo.xml"));
        ASSERT_NE (info, nullptr) << c.what;
        juce::StringArray attributes;
        for (int i = 0; i < info->getNumAttributes(); ++i)
            attributes.add (info->getAttributeName (i) + "=" + info->getAttributeValue (i));
        attributes.sort (false);
        EXPECT_EQ (attributes.joinIntoString (" ").toStdString(), c.info) << c.what;
    }
}

// Registers one folder twice with its info file changed in between. The row keeps the name and
// version from the first time, and the unknown attribute and the child element must still be in
// the file after both calls.
TEST_F (VLDatabaseLibraries, ARescanLeavesTheRowAndKeepsForeignAttributes)
{
    const auto library = folder ("Strings.vlbundle");
    library.getChildFile ("VLLibraryInfo.xml").replaceWithText ("<VellichordiumLibraryInfo name=\"Strings\" version=\"1.0.0\" "
                                                                 "custom=\"mine\"><child/></VellichordiumLibraryInfo>");
    juce::String name, productId;
    const auto id = database.addOrUpdateSampleLibrary (library, name, productId, {});

    library.getChildFile ("VLLibraryInfo.xml").replaceWithText ("<VellichordiumLibraryInfo name=\"Renamed\" version=\"2.0.0\" "
                                                                 "productId=\"8\" custom=\"mine\"><child/></VellichordiumLibraryInfo>");
    // The first call filled these in from the info file; left as they are, they would enter the
    // second call as arguments.
    name = {};
    productId = {};
    EXPECT_EQ (database.addOrUpdateSampleLibrary (library, name, productId, {}), id);

    const auto row = database.getSampleLibrary (id);
    EXPECT_EQ (row.name, "Strings");
    EXPECT_EQ (row.version.toString(), "1.0.0");
    EXPECT_EQ (row.productId, "8"); // only a product id is written to a known row

    const auto info = juce::parseXML (library.getChildFile ("VLLibraryInfo.xml"));
    EXPECT_EQ (info->getStringAttribute ("custom"), "mine");
    EXPECT_NE (info->getChildByName ("child"), nullptr);
    EXPECT_EQ (query ("SELECT count(*) FROM sample_libraries"), std::vector<std::string> { "1" });
}

// A failed write of the info file does not fail the registration: the call returns a valid id and
// the failure shows in the log.
TEST_F (VLDatabaseLibraries, ALibraryWhoseInfoFileCannotBeWrittenStillGetsItsRow)
{
    const auto library = folder ("Locked.vlbundle");
    library.getChildFile ("VLLibraryInfo.xml/in the way").create(); // a folder, not empty, where the file would go

    vltest::LogCapture log;
    juce::String name ("Locked"), productId;
    EXPECT_GT (database.addOrUpdateSampleLibrary (library, name, productId, {}), 0);
    EXPECT_EQ (log.count ("Unable to write a VLLibraryInfo.xml file to " + library.getChildFile ("VLLibraryInfo.xml").getFullPathName()), 1);
}

TEST_F (VLDatabaseLibraries, SettersFavouritesAndRemoval)
{
    const auto id = database.insertOrUpdateSampleLibraryRow ("alpha", juce::URL ("file:///l/a"), {}, {}, {}, {});
    database.insertOrUpdateSampleLibraryRow ("Beta", juce::URL ("file:///l/b"), "3", {}, {}, {});
    events.events.clear();

    EXPECT_TRUE (database.renameSampleLibrary (id, "Alpha 2"));
    EXPECT_TRUE (database.setSampleLibraryProductId (id, "9"));
    EXPECT_TRUE (database.setSampleLibraryBookmark (id, bookmarkOf ("bm")));
    EXPECT_TRUE (database.setSampleLibraryFileUrl (id, juce::URL ("file:///l/a2")));
    EXPECT_EQ (database.getSampleLibraryByFileUrl (juce::URL ("file:///l/a2")).name, "Alpha 2");
    EXPECT_EQ (database.getSampleLibraryByFileUrl (juce::URL ("file:///l/a")).sampleLibraryId, -1);
    EXPECT_EQ (database.getSampleLibrariesForProduct ("3").size(), 1);

    {
        vltest::LogCapture log;
        // No row has id 999, and a write that meets no row counts as a failure: false plus one log
        // line.
        EXPECT_FALSE (database.renameSampleLibrary (999, "x"));
        EXPECT_EQ (log.count ("SQLite error: Not found"), 1);
        EXPECT_EQ (database.getSampleLibrary (999).sampleLibraryId, -1);
    }

    EXPECT_EQ (database.toggleSampleLibraryFavorite (999).sampleLibraryId, -1);
    // Covers everything since the list was cleared: the four setters, the failed rename and the
    // toggle of an unknown id all stay silent.
    EXPECT_TRUE (events.events.empty());

    // The toggle returns the record after the change, so isFavorite is the new state: true, then
    // false, with one event each time.
    EXPECT_TRUE (database.toggleSampleLibraryFavorite (id).isFavorite);
    EXPECT_EQ (database.getFavoriteSampleLibraries().size(), 1);
    EXPECT_FALSE (database.toggleSampleLibraryFavorite (id).isFavorite);
    EXPECT_EQ (events.events, (std::vector<std::string> { "favourites", "favourites" }));

    juce::StringArray names;
    for (const auto& library : database.getAllSampleLibraries())
        names.add (library.name);
    EXPECT_EQ (names.joinIntoString (","), "Alpha 2,Beta");

    // A removed library leaves its presets in place.
    const auto presetId = database.addOrUpdatePreset ("P", juce::URL ("file:///l/a2/P.vlpreset"), id, {}, {});
    events.events.clear();
    EXPECT_TRUE (database.removeSampleLibrary (id));
    EXPECT_EQ (events.events, std::vector<std::string> { "library removed " + std::to_string (id) });
    EXPECT_EQ (database.getPreset (presetId).sampleLibraryId, id);
}

TEST_F (VLDatabaseLibraries, FolderOperationsTouchExactlyTheFolderAndWhatIsInsideIt)
{
    const auto lib = temp.getChildFile ("Lib");
    // The neighbours of Lib each guard against a loose match: Library shares its first letters,
    // Lib_x and Lib%x hold the wildcards of LIKE, lib differs in case only, and Other/Lib has the
    // name deeper in the path. The blank in "a b" is escaped in a URL, so an inside path with an
    // escape is covered as well.
    const auto names = { "Lib", "Lib/Strings.vlbundle", "Lib/a b/Keys.vlbundle", "Library", "Lib_x", "lib/Upper.vlbundle",
                         "Lib%x/Pct.vlbundle", "Other/Lib/Inner.vlbundle" };
    std::map<std::string, int> ids;

    for (const auto* n : names)
        ids[n] = database.insertOrUpdateSampleLibraryRow (n, juce::URL (temp.getChildFile (n)), {}, {}, {}, {});

    // Creating it also creates its parent, so the rows Lib and Lib/Strings.vlbundle both have a
    // folder on disk.
    temp.getChildFile ("Lib/Strings.vlbundle").createDirectory(); // exists; the others do not
    events.events.clear();

    // An empty File must be refused and not taken as a folder that contains everything; all eight
    // rows stay.
    EXPECT_FALSE (database.removeSampleLibrariesInFolder (juce::File()));
    EXPECT_FALSE (database.updateMovedSampleLibraries (juce::File(), lib));
    EXPECT_EQ (query ("SELECT count(*) FROM sample_libraries"), std::vector<std::string> { "8" });

    // Moving: the URLs of exactly the folder and its contents follow it.
    ASSERT_TRUE (database.updateMovedSampleLibraries (lib, temp.getChildFile ("Moved Lib")));
    const auto movedUrl = [this] (const char* n) { return juce::URL (temp.getChildFile (n)).toString (false).toStdString(); };
    EXPECT_EQ (query ("SELECT file_url FROM sample_libraries ORDER BY sample_library_id"),
               (std::vector<std::string> { movedUrl ("Moved Lib"), movedUrl ("Moved Lib/Strings.vlbundle"), movedUrl ("Moved Lib/a b/Keys.vlbundle"),
                                           movedUrl ("Library"), movedUrl ("Lib_x"), movedUrl ("lib/Upper.vlbundle"),
                                           movedUrl ("Lib%x/Pct.vlbundle"), movedUrl ("Other/Lib/Inner.vlbundle") }));
    // Moved back, so that the rows again point at the folders that exist on disk before missing
    // ones are looked for.
    ASSERT_TRUE (database.updateMovedSampleLibraries (temp.getChildFile ("Moved Lib"), lib));

    // Only the missing ones inside the folder go.
    ASSERT_TRUE (database.removeMissingSampleLibraries (lib));
    EXPECT_EQ (events.events, std::vector<std::string> { "library removed " + std::to_string (ids["Lib/a b/Keys.vlbundle"]) });

    events.events.clear();
    ASSERT_TRUE (database.removeSampleLibrariesInFolder (lib));
    // The folder's own row goes along with its contents, with one event for each row removed.
    EXPECT_EQ (events.events, (std::vector<std::string> { "library removed " + std::to_string (ids["Lib"]),
                                                          "library removed " + std::to_string (ids["Lib/Strings.vlbundle"]) }));

    juce::StringArray left;
    for (const auto& library : database.getAllSampleLibraries())
        left.add (library.name);
    left.sort (false);
    EXPECT_EQ (left.joinIntoString (","), "Lib%x/Pct.vlbundle,Lib_x,Library,Other/Lib/Inner.vlbundle,lib/Upper.vlbundle");
}

// If the search text were used as a LIKE pattern unescaped, a_b would also find axb and a%b, and
// a%b would find all four rows.
TEST_F (VLDatabaseLibraries, UrlSearchTakesPercentAndUnderscoreLiterally)
{
    for (const auto* n : { "a_b", "axb", "a%b", "ayyb" })
        database.insertOrUpdateSampleLibraryRow (n, juce::URL ("file:///l/" + juce::String (n)), {}, {}, {}, {});

    const auto found = [this] (const juce::String& text)
    {
        juce::StringArray names;
        for (const auto& library : database.findSampleLibrariesMatchingUrl (text))
            names.add (library.name);
        names.sort (false);
        return names.joinIntoString (",");
    };

    EXPECT_EQ (found ("a_b"), "a_b");
    EXPECT_EQ (found ("a%b"), "a%b");
    EXPECT_EQ (found ("A_B"), "a_b"); // ASCII case is ignored, as by LIKE
    EXPECT_EQ (found (""), "a%b,a_b,axb,ayyb");
}
