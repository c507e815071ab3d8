/*
 * Checks where the contents of a downloaded archive end up on disk and which library rows the
 * product gets for them. Each row of a table describes an archive, the product's settings and the
 * expected result; one test serves these archives in turn, after emptying the library folder and
 * the product's rows. Two separate tests cover a kept folder hierarchy with a library below it,
 * and a product that disappears from the list while its archive is being sent.
 */
#include "VLDownloadTest.h"

using namespace vltest;

namespace
{
// Filled in by position, so the order of the members matters to the table below. The defaults let
// a row stop early: only the failing case has to spell out `succeeds`.
struct InstallCase
{
    const char* name;
    std::vector<ArchiveEntry> entries;
    const char* installationDirectory = "";
    bool keepHierarchy = false;
    std::vector<const char*> existingFolders;           // in the library folder beforehand
    std::vector<const char*> expectedFiles;             // relative to the library folder
    // May be empty although the install succeeds, as in the kept hierarchy cases.
    std::vector<const char*> expectedRows;              // the product's library rows
    bool succeeds = true;
};

const char* const info = "<VLLibraryInfo/>";

std::vector<InstallCase> installCases()
{
    // Without a kept hierarchy, each folder holding a library becomes a .vlbundle of its own and
    // folders around it are dropped, so Pack.vlbundle/Sub ends up as Sub.vlbundle. With one, the
    // contents go into the installation directory as they are, minus a wrapper above it:
    // Wrapper/Strings/p.vlpreset becomes Strings/p.vlpreset. An empty archive then still succeeds
    // and leaves the folder, whereas a lone text file without a kept hierarchy fails.
    return {
        { "library folder",
          { { "Strings/VLLibraryInfo.xml", info }, { "Strings/Samples/a.wav", "RIFF" } },
          "", false, {},
          { "Strings.vlbundle/VLLibraryInfo.xml", "Strings.vlbundle/Samples/a.wav" },
          { "Strings.vlbundle" } },
        { "name taken",
          { { "Strings/VLLibraryInfo.xml", info }, { "Strings/Samples/a.wav", "RIFF" } },
          "", false, { "Strings.vlbundle" },
          { "Strings(2).vlbundle/Samples/a.wav" },
          { "Strings(2).vlbundle" } },
        { "two libraries",
          { { "A/a.vlpreset", minimalPreset }, { "B/b.vlpreset", minimalPreset } },
          "", false, {},
          { "A.vlbundle/a.vlpreset", "B_3.vlbundle/b.vlpreset" },
          { "A.vlbundle", "B_3.vlbundle" } },
        { "nested archive", {}, "", false, {},
          { "Keys.vlbundle/k.vlpreset" },
          { "Keys.vlbundle" } },
        { "bundle-named folder without a library",
          { { "Pack.vlbundle/Sub/s.vlpreset", minimalPreset }, { "Pack.vlbundle/readme.txt", "hello" } },
          "", false, {},
          { "Sub.vlbundle/s.vlpreset" },
          { "Sub.vlbundle" } },
        { "installation directory",
          { { "Pads/p.vlpreset", minimalPreset } },
          "Vendor/Synths", false, {},
          { "Vendor/Synths/Pads.vlbundle/p.vlpreset" },
          { "Vendor/Synths/Pads.vlbundle" } },
        { "text file only",
          { { "readme.txt", "hello" } },
          "", false, {}, {}, {}, false },
        { "kept hierarchy, wrapper around the installation directory",
          { { "Wrapper/Strings/p.vlpreset", minimalPreset } },
          "Strings", true, {},
          { "Strings/p.vlpreset" },
          {} },
        { "kept hierarchy, empty archive", {}, "Strings", true, {}, { "Strings" }, {} },
    };
}
} // namespace

class LibraryInstall : public DownloadTest
{
};

TEST_F (LibraryInstall, InstallsTheArchivesLibrariesAndRegistersThem)
{
    for (const auto& testCase : installCases())
    {
        SCOPED_TRACE (testCase.name);

        // Each case on a library folder of its own.
        libraryFolder().deleteRecursively();
        libraryFolder().createDirectory();
        // Written anew because emptying the folder removed it too; later listings and the failure
        // message refer to its path.
        userFile().replaceWithText ("the user's own notes");

        // Deleting the folder does not touch the database, so rows of the case before would
        // otherwise be counted in this one.
        for (const auto& library : database().getSampleLibrariesForProduct (productId))
            database().removeSampleLibrary (library.sampleLibraryId);

        for (const auto* folder : testCase.existingFolders)
            libraryFolder().getChildFile (folder).createDirectory();

        addProduct (productId, "Strings", testCase.installationDirectory, testCase.keepHierarchy);

        auto entries = testCase.entries;
        auto bytes = zipOf (entries);

        // The table has no entries for this case, because an archive inside an archive needs its
        // inner zip built first. The bytes made above are replaced.
        if (juce::String (testCase.name) == "nested archive")
        {
            // A scratch folder of its own keeps the files of the inner archive apart from those of
            // the outer one.
            const auto inner = zipOf ({ { "Keys/k.vlpreset", minimalPreset } }, scratch.getChildFile ("inner"));
            const auto innerFile = scratch.getChildFile ("inner.zip");
            innerFile.replaceWithData (inner.data(), inner.size());
            juce::ZipFile::Builder builder;
            // Level 0 stores the inner zip uncompressed, and the folder "Outer" puts it one level
            // down, so it has to be searched for and not just found at the top.
            builder.addFile (innerFile, 0, "Outer/inner.zip");
            juce::MemoryOutputStream out;
            builder.writeToStream (out, nullptr);
            // Built with an explicit length, since zip data contains zero bytes that would end a
            // plain C string.
            bytes = std::string ((const char*) out.getData(), out.getDataSize());
        }

        serveArchive (bytes);
        record.events.clear();

        const auto outcome = download();

        if (testCase.succeeds)
        {
            EXPECT_TRUE (outcome.success) << outcome.message;
            EXPECT_EQ (outcome.message, "");
        }
        else
        {
            EXPECT_FALSE (outcome.success);
            EXPECT_EQ (outcome.message, "Zip file was empty: " + userFile().getFullPathName());
        }

        // Asks for exists() and not existsAsFile() because the empty archive case expects a
        // folder.
        for (const auto* file : testCase.expectedFiles)
            EXPECT_TRUE (libraryFolder().getChildFile (file).exists()) << file;

        juce::StringArray rows;

        for (const auto* row : testCase.expectedRows)
            rows.add (row);

        // Rows are compared as one joined text, so the expected ones need a fixed order as well;
        // the table may then list them in any order.
        rows.sort (false);
        EXPECT_EQ (libraryRows().joinIntoString (" | "), rows.joinIntoString (" | "));

        for (const auto& library : database().getSampleLibrariesForProduct (productId))
            EXPECT_EQ (library.productId, juce::String (productId));

        expectOneOutcomeLast();
        expectNoTemporaryLeftovers();
    }
}

TEST_F (LibraryInstall, KeptHierarchyIndexesThePresetsForTheProduct)
{
    addProduct (productId, "Strings", "Strings", true);
    // The preset lies in a folder below the installation directory, and that folder, Strings/Lib,
    // is what gets the row. The table's preset directly inside Strings gets none.
    serveArchive (zipOf ({ { "Wrapper/Strings/Lib/VLLibraryInfo.xml", info }, { "Wrapper/Strings/Lib/p.vlpreset", minimalPreset } }));

    ASSERT_TRUE (download().success);

    EXPECT_TRUE (libraryFolder().getChildFile ("Strings/Lib/p.vlpreset").existsAsFile());
    EXPECT_EQ (libraryRows().joinIntoString (" | "), "Strings/Lib");
    // Would exist if the archive's own Strings folder had been placed inside the installation
    // directory instead of being matched with it.
    EXPECT_FALSE (libraryFolder().getChildFile ("Strings/Strings").exists());

    // Nothing of the staging copy stays beside it.
    EXPECT_EQ (libraryFolderNames().joinIntoString (" | "), "Strings | Strings Library.zip");
}

TEST_F (LibraryInstall, AProductThatLeftTheListStillInstallsAndRegisters)
{
    addProduct (productId, "Strings", "", false);
    Reply slow;
    slow.body = zipOf ({ { "Strings/VLLibraryInfo.xml", info } });
    // Holds the archive back long enough for the product to be removed between its request and its
    // arrival.
    slow.delayMs = 300;
    serveDownload (slow);

    const auto before = record.countFinished (productId);
    client().requestDownloadUrl (productId, false);
    // The hit proves that the address step is over and the archive has been asked for, so the
    // product is removed during the transfer itself.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getHits (downloadPath) > 0; }));

    // The catalog dropped it while the archive was on its way.
    client().removeProductsMissingFromCatalog ({});
    // Makes sure the product is really gone; otherwise the install below would prove nothing.
    ASSERT_EQ (client().getProductById (productId), nullptr);

    // Counts from the number of outcomes seen before the request, so an older one cannot be taken
    // for this download's.
    const auto outcome = waitForOutcome (productId, before + 1);
    EXPECT_TRUE (outcome.success) << outcome.message;
    EXPECT_EQ (libraryRows().joinIntoString (" | "), "Strings.vlbundle");
    expectNoTemporaryLeftovers();
}
