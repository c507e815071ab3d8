// Installed libraries of store products: in use, deleted, moved to the trash.

#include "database/access/VLDatabase.h"
#include "foundation/files/VLTrash.h"
#include "processor/core/VLAudioProcessor.h"
#include "store/client/VLStoreProduct.h"
#include "support/VLLogCapture.h"
#include "support/VLScopedEnvironmentVariable.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class InstalledLibraries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.createDirectory();
        // Points the file manager at this fixture's own database and folder, so the tests work on
        // temporary files only.
        fileManager.database = &database;
        fileManager.sampleLibraryFolder = library;
    }

    void addProduct (int productId, const juce::String& installationDirectory)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test would go
        // on without the product row.
        ASSERT_EQ (database.addOrUpdateProduct (productId, "Product " + juce::String (productId), {}, {}, {}, {}, {}, -1.0f, {}, -1, 0,
                                                {}, installationDirectory, false, 0),
                   productId);
    }

    /** A library folder on disk with one preset, and its rows; returns the library row's id. */
    int addLibrary (const juce::File& folder, int productId)
    {
        const auto preset = folder.getChildFile ("Main.vlpreset");
        preset.getParentDirectory().createDirectory();
        preset.replaceWithText ("<Vellichordium/>");

        const auto id = database.insertOrUpdateSampleLibraryRow (folder.getFileName(), juce::URL (folder), juce::String (productId), {}, {}, {});
        database.addOrUpdatePreset ("Main", juce::URL (preset), id, juce::String (productId), {});
        return id;
    }

    // The reference stays valid while the vector grows, because the vector holds pointers and the
    // products themselves don't move.
    static const VLStoreProduct& product (const juce::String& id)
    {
        // Products are shared, never copied; each asked for is kept until the process ends.
        static std::vector<std::shared_ptr<VLStoreProduct>> made;
        made.push_back (std::make_shared<VLStoreProduct>());
        made.back()->id = id;
        return *made.back();
    }

    // On Linux the trash lies in Trash/files under XDG_DATA_HOME, which the fixture redirects into
    // its temporary folder.
    juce::File trashed (const juce::String& name) const { return temp.getChildFile ("data/Trash/files").getChildFile (name); }

    // The order of these members matters. The folder comes first because the others lie in it, and
    // the environment variable is set before the processor exists. Members are destroyed in
    // reverse, so the processor goes before the database that its file manager points to.
    vltest::ScopedTempFolder temp;
    vltest::ScopedEnvironmentVariable dataHome { "XDG_DATA_HOME", temp.getChildFile ("data").getFullPathName().toRawUTF8() };
    juce::File library { temp.getChildFile ("Library") };
    VLDatabase database { [this] { return library; }, temp.getChildFile ("SampleLibrary.db") };
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
};

TEST_F (InstalledLibraries, TheProductsLibraryIsLoadedWhenTheCurrentLibraryIsItOrLiesInside)
{
    addProduct (7, "Seven");
    addLibrary (library.getChildFile ("Seven/Keys"), 7);

    struct Case
    {
        juce::File current;
        bool expected;
    };

    // "Keys Two" begins with the same letters as "Keys" but is another folder, so comparing paths
    // as plain text would wrongly match it. The parent folder "Seven" doesn't count either, as the
    // current library has to be the product's library or lie inside it.
    const Case cases[] = {
        { {}, false },
        { library.getChildFile ("Seven/Keys"), true },
        { library.getChildFile ("Seven/Keys/Sub/Soft.vlpreset"), true },
        { library.getChildFile ("Seven/Keys Two/Main.vlpreset"), false },
        { library.getChildFile ("Seven"), false },
    };

    for (const auto& c : cases)
    {
        fileManager.libraryUrl = c.current == juce::File() ? juce::URL() : juce::URL (c.current);
        // Emptied in each round so that libraryUrl alone decides the result.
        fileManager.libraryCanonicalUrl = {};
        EXPECT_EQ (fileManager.isLibraryOfProductLoaded (product ("7")), c.expected) << c.current.getFullPathName();
    }

    // The canonical URL counts too, once something is loaded.
    fileManager.libraryUrl = juce::URL ("file:///elsewhere/x.vlpreset");
    fileManager.libraryCanonicalUrl = juce::URL (library.getChildFile ("Seven/Keys/Main.vlpreset"));
    EXPECT_TRUE (fileManager.isLibraryOfProductLoaded (product ("7")));
    EXPECT_FALSE (fileManager.isLibraryOfProductLoaded (product ("8")));
}

TEST_F (InstalledLibraries, ASharedInstallationFolderStaysUntilItsLastProductIsDeleted)
{
    // Both products name the same installation folder, so deleting the first may take its library
    // "Piano" but not the folder or the shared readme. The folder goes with the second product,
    // when no other row names it.
    addProduct (1, "Vendor");
    addProduct (2, "Vendor");
    const auto first = addLibrary (library.getChildFile ("Vendor/Piano"), 1);
    addLibrary (library.getChildFile ("Vendor/Organ"), 2);
    library.getChildFile ("Vendor/readme.txt").replaceWithText ("shared");

    ASSERT_TRUE (fileManager.deleteProductLibraries (product ("1")));

    EXPECT_FALSE (library.getChildFile ("Vendor/Piano").exists());
    EXPECT_TRUE (trashed ("Piano").getChildFile ("Main.vlpreset").existsAsFile());
    EXPECT_TRUE (library.getChildFile ("Vendor/readme.txt").existsAsFile());
    // An id of -1 is how the database reports that no such row exists.
    EXPECT_EQ (database.getSampleLibrary (first).sampleLibraryId, -1);
    EXPECT_TRUE (database.getPresetsOfSampleLibrary (first).isEmpty());
    EXPECT_EQ (database.getProductByProductId (1).id, -1);

    ASSERT_TRUE (fileManager.deleteProductLibraries (product ("2")));

    EXPECT_FALSE (library.getChildFile ("Vendor").exists());
    EXPECT_TRUE (database.getAllProducts().isEmpty());
    EXPECT_TRUE (database.getAllSampleLibraries().isEmpty());
}

TEST_F (InstalledLibraries, InstallationFoldersOutsideTheLibraryFolderAreNeverDeleted)
{
    const auto outside = temp.getChildFile ("Outside");
    outside.createDirectory();
    outside.getChildFile ("keep.txt").replaceWithText ("keep");
    ASSERT_TRUE (outside.createSymbolicLink (library.getChildFile ("Linked"), true));

    // Each entry leads out of the library folder or to the library folder itself: ".." climbs
    // above it, "." is the folder itself, and "Linked" lies inside by name but is a link to the
    // outside. "Vendor/../.." starts inside and ends one level up.
    const juce::String refused[] = { "..", ".", "../Outside", outside.getFullPathName(), "Linked", "Linked/..", "Vendor/../.." };
    int productId = 10;

    for (const auto& directory : refused)
    {
        addProduct (++productId, directory);

        // Refusing the folder is not a failure: the call still reports success, and the folder,
        // its content and the link are left as they were.
        EXPECT_TRUE (fileManager.deleteProductLibraries (product (juce::String (productId)))) << directory;
        EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile()) << directory;
        EXPECT_TRUE (library.isDirectory()) << directory;
        EXPECT_TRUE (library.getChildFile ("Linked").isSymbolicLink()) << directory;
    }
}

TEST_F (InstalledLibraries, AProductIdThatIsNoPositiveNumberRemovesItsLibrariesButNotItsRow)
{
    const auto id = addLibrary (library.getChildFile ("Odd"), 0);
    // The helper takes whole numbers only, so the text id is written to the row afterwards.
    database.setSampleLibraryProductId (id, "abc");

    // Libraries are matched by the id as text, so the folder and its row do go. The result is
    // false all the same, because "abc" can't name a product row.
    EXPECT_FALSE (fileManager.deleteProductLibraries (product ("abc")));

    EXPECT_EQ (database.getSampleLibrary (id).sampleLibraryId, -1);
    EXPECT_TRUE (trashed ("Odd").isDirectory());
}

TEST_F (InstalledLibraries, TrashingALibraryRemovesItsRowOnceTheFolderIsGoneOrMoved)
{
    // Gone already: counts as done.
    juce::String name ("Gone"), productId;
    const auto gone = database.insertOrUpdateSampleLibraryRow (name, juce::URL (library.getChildFile ("Gone")), productId, {}, {}, {});
    EXPECT_TRUE (fileManager.moveSampleLibraryToTrash ({}, database.getSampleLibrary (gone)));
    EXPECT_EQ (database.getSampleLibrary (gone).sampleLibraryId, -1);

    // A row that points outside the library folder is refused and kept; so is one reached through a link.
    const auto outside = temp.getChildFile ("Elsewhere/Lib");
    const auto outsideId = addLibrary (outside, 0);
    // "Via/Lib" lies in the library folder by its path but leads to Elsewhere/Lib once the link is
    // followed, so checking the path text alone would accept it.
    ASSERT_TRUE (temp.getChildFile ("Elsewhere").createSymbolicLink (library.getChildFile ("Via"), true));
    const auto viaId = database.insertOrUpdateSampleLibraryRow (name, juce::URL (library.getChildFile ("Via/Lib")), productId, {}, {}, {});

    for (const auto id : { outsideId, viaId })
    {
        // The folder passed here lies inside the library folder, yet the call is refused, since
        // the location in the row is the one that counts.
        EXPECT_FALSE (fileManager.moveSampleLibraryToTrash (library.getChildFile ("Unused"), database.getSampleLibrary (id)));
        EXPECT_NE (database.getSampleLibrary (id).sampleLibraryId, -1);
        EXPECT_TRUE (outside.getChildFile ("Main.vlpreset").existsAsFile());
    }

    // Without a row the given folder goes.
    const auto plain = library.getChildFile ("Plain");
    plain.createDirectory();
    EXPECT_TRUE (fileManager.moveSampleLibraryToTrash (plain, {}));
    EXPECT_TRUE (trashed ("Plain").isDirectory());
}

TEST_F (InstalledLibraries, OnlyACoverImageTheProgramKeepsIsDeletedWithItsLibrary)
{
    const auto inside = library.getChildFile ("Art/cover.png");
    const auto outside = temp.getChildFile ("Pictures/cover.png");

    for (const auto& art : { inside, outside })
    {
        art.getParentDirectory().createDirectory();
        art.replaceWithText ("png");
    }

    for (const auto& art : { inside, outside })
    {
        const auto id = addLibrary (library.getChildFile ("Lib" + juce::String (art == inside ? 1 : 2)), 0);
        auto record = database.getSampleLibrary (id);
        // Set on the local copy only and not saved, so the image is taken from the record that is
        // passed in.
        record.coverArtUrl = juce::URL (art);

        EXPECT_TRUE (fileManager.moveSampleLibraryToTrash ({}, record));
    }

    EXPECT_FALSE (inside.exists());
    EXPECT_TRUE (outside.existsAsFile());
}

TEST_F (InstalledLibraries, AFolderMovedToTheTrashTakesTheRowsOfTheLibrariesInsideIt)
{
    const auto inside = addLibrary (library.getChildFile ("Folder/Inner"), 0);
    const auto beside = addLibrary (library.getChildFile ("Beside"), 0);

    EXPECT_TRUE (fileManager.moveFolderToTrash (library.getChildFile ("Folder")));

    // The folder is moved as one piece, so the library ends up at Folder/Inner in the trash and
    // not as an entry of its own.
    EXPECT_TRUE (trashed ("Folder").getChildFile ("Inner/Main.vlpreset").existsAsFile());
    EXPECT_EQ (database.getSampleLibrary (inside).sampleLibraryId, -1);
    EXPECT_NE (database.getSampleLibrary (beside).sampleLibraryId, -1);
}
TEST_F (InstalledLibraries, AProductsOneLibraryOpensSeveralAreOfferedNoneFails)
{
    addProduct (3, "Three");
    vltest::LogCapture log;

    // The product has a row but no library yet, so there is nothing to open.
    EXPECT_FALSE (fileManager.loadProductLibrary (product ("3")).succeeded);

    const auto keys = library.getChildFile ("Three/Keys");
    addLibrary (keys, 3);
    EXPECT_TRUE (fileManager.loadProductLibrary (product ("3")).succeeded);
    EXPECT_EQ (fileManager.libraryUrl, juce::URL (keys.getChildFile ("Main.vlpreset")));
    // Loading goes on after the call has returned and needs the message loop to finish. Waiting
    // here keeps it from running into the next request.
    EXPECT_TRUE (vltest::pumpMessagesUntil ([this] { return fileManager.isLoadSettled(); }));

    addLibrary (library.getChildFile ("Three/Pads"), 3);
    // With two libraries the call succeeds by offering a choice instead of opening one, which the
    // single log entry below confirms.
    EXPECT_TRUE (fileManager.loadProductLibrary (product ("3")).succeeded);

    EXPECT_EQ (log.count ("[Choose Product Library]"), 1);
}
} // namespace
