/*
 * Checks what an update does to the library it replaces. The first test installs version 1 and
 * then version 2 of the same product and expects one folder and one row, both under the old name,
 * with a similarly named folder left alone. The second registers an outdated library outside the
 * library folder and expects both its files and its row to survive the update. An update is asked
 * for by passing true to download().
 */
#include "VLDownloadTest.h"

using namespace vltest;

class LibraryUpdate : public DownloadTest
{
};

TEST_F (LibraryUpdate, TheNewVersionTakesTheOldOnesNameOnDiskAndInTheDatabase)
{
    // "Piano (2019)" taken gives "Piano (2020)" in JUCE, not a "(2)" after the name.
    const char* const names[] = { "Strings", "Piano (2019)" };

    for (const juce::String name : names)
    {
        SCOPED_TRACE (name);
        libraryFolder().deleteRecursively();
        libraryFolder().createDirectory();
        userFile().replaceWithText ("the user's own notes");

        // The rows outlive the deleted folder, so they are removed by hand; the later check for
        // exactly one row depends on it.
        for (const auto& library : database().getSampleLibrariesForProduct (productId))
            database().removeSampleLibrary (library.sampleLibraryId);

        // A library of the user's whose name merely resembles the installed one stays.
        const auto lookalike = libraryFolder().getChildFile (name + " Edition.vlbundle");
        lookalike.createDirectory();
        lookalike.getChildFile ("mine.vlpreset").replaceWithText (minimalPreset);

        addProduct (productId, name, "", false, { 1, 0, 0 });
        // The two versions differ in one preset, old.vlpreset against new.vlpreset, which later
        // shows that the folder was replaced and not merged.
        serveArchive (zipOf ({ { name + "/VLLibraryInfo.xml", "<VLLibraryInfo/>" }, { name + "/old.vlpreset", minimalPreset } }));
        ASSERT_TRUE (download().success);
        // Confirms the starting point: version 1 has the plain name, so version 2 finds it taken.
        ASSERT_EQ (libraryRows().joinIntoString (" | "), name + ".vlbundle");

        addProduct (productId, name, "", false, { 2, 0, 0 });
        serveArchive (zipOf ({ { name + "/VLLibraryInfo.xml", "<VLLibraryInfo/>" }, { name + "/new.vlpreset", minimalPreset } }));
        const auto outcome = download (productId, true);
        ASSERT_TRUE (outcome.success) << outcome.message;

        juce::StringArray expected;
        expected.add (name + " Edition.vlbundle");
        expected.add (name + ".vlbundle");
        expected.add ("Strings Library.zip");
        // Sorted because the order depends on the name: "Strings Library.zip" comes after both
        // Piano folders but between the two Strings ones.
        expected.sort (false);
        EXPECT_EQ (libraryFolderNames().joinIntoString (" | "), expected.joinIntoString (" | "));
        EXPECT_TRUE (libraryFolder().getChildFile (name + ".vlbundle/new.vlpreset").existsAsFile());
        EXPECT_FALSE (libraryFolder().getChildFile (name + ".vlbundle/old.vlpreset").exists());
        EXPECT_TRUE (lookalike.getChildFile ("mine.vlpreset").existsAsFile());

        const auto rows = database().getSampleLibrariesForProduct (productId);
        // One row means the old version's entry is gone; the checks below show that the remaining
        // one has the new version and the old path.
        ASSERT_EQ (rows.size(), 1);
        EXPECT_EQ (rows[0].fileUrl.getLocalFile(), libraryFolder().getChildFile (name + ".vlbundle"));
        EXPECT_EQ (rows[0].version, (VLVersionNumber { 2, 0, 0 }));

        // The product's list entry was read again from the database.
        const auto product = client().getProductById (productId);
        ASSERT_NE (product, nullptr);
        ASSERT_EQ (product->sampleLibraries.size(), 1);
        EXPECT_EQ (product->sampleLibraries[0].fileUrl.getLocalFile(), libraryFolder().getChildFile (name + ".vlbundle"));
        expectNoTemporaryLeftovers();
    }
}

TEST_F (LibraryUpdate, AnOutdatedLibraryOutsideTheLibraryFolderIsNeitherDeletedNorForgotten)
{
    // Lies under the test root but not in the library folder, like a library the user keeps
    // elsewhere.
    const auto outside = juce::File (juce::SystemStats::getEnvironmentVariable ("VL_TEST_ROOT", {})).getChildFile ("Elsewhere/Old.vlbundle");
    outside.createDirectory();
    outside.getChildFile ("o.vlpreset").replaceWithText (minimalPreset);
    juce::String name ("Old"), id (productId);
    // Registered for the same product with version 1.0.0 against the product's 2.0.0, so it does
    // count as outdated and only its place protects it.
    database().addOrUpdateSampleLibrary (outside, name, id, { 1, 0, 0 });

    addProduct (productId, "Strings", "", false, { 2, 0, 0 });
    serveArchive (zipOf ({ { "Strings/VLLibraryInfo.xml", "<VLLibraryInfo/>" } }));
    ASSERT_TRUE (download (productId, true).success);

    EXPECT_TRUE (outside.getChildFile ("o.vlpreset").existsAsFile());
    // The row registered above and the one for the newly installed library.
    EXPECT_EQ (libraryRows().size(), 2);
}
