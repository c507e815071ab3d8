// Installing library archives and bundles through the file manager, as the program does.

#include "database/VLDatabaseWorkerWait.h"
#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolders.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"
#include "VLTestArchives.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using vltest::minimalPreset;

// Runs the file manager of a real processor against a database and library folder inside a
// temporary tree. A test writes an archive or bundle into downloads, opens it, then compares the
// returned result with the library folder, the database rows, the log and the unpack folders.
// Those unpack folders lie in the product's own temporary folder, outside this tree, so they are
// found by comparison with a snapshot.
class LibraryInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.createDirectory();
        downloads.createDirectory();
        // The manager gets a plain pointer to the fixture's database, and the library folder is
        // redirected so that installs stay within the temporary tree.
        fileManager.database = &database;
        fileManager.sampleLibraryFolder = library;
        // Folders that were there before the test are remembered, so they are neither counted as
        // its own nor deleted by TearDown.
        tempFoldersBefore = tempFolders();
    }

    // Removes the unpack folders that have appeared since the last snapshot; a library opened
    // without installing leaves one on purpose.
    void TearDown() override
    {
        for (const auto& folder : tempFolders())
            if (! tempFoldersBefore.contains (folder))
                folder.deleteRecursively();
    }

    static juce::Array<juce::File> tempFolders()
    {
        return getProductTempFolder().findChildFiles (juce::File::findDirectories, false, "temp_*");
    }

    /** The unpack folders this test made that are still there. */
    juce::Array<juce::File> newTempFolders() const
    {
        juce::Array<juce::File> found;

        for (const auto& folder : tempFolders())
            if (! tempFoldersBefore.contains (folder))
                found.add (folder);

        return found;
    }

    // Writes into downloads, outside the library folder. An archive lying inside the library is
    // treated differently and has its own test.
    juce::File archive (const juce::String& name, const std::vector<vltest::ArchiveEntry>& entries)
    {
        return vltest::writeArchive (downloads.getChildFile (name), entries, temp.getChildFile ("scratch"));
    }

    // With shouldInstall false the library opens from a temporary folder and nothing is added to
    // the library folder.
    VLFileOpenResult install (const juce::File& file, bool shouldInstall = true)
    {
        return fileManager.installLibraryArchive (juce::URL (file), shouldInstall, false, VLLoadingProgress::originUser);
    }

    // Lists files as well as folders, so a stray file left by a failed install shows up too.
    juce::StringArray libraryNames() const
    {
        juce::StringArray names;

        for (const auto& child : library.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (child.getFileName());

        // The order in which a directory is listed is not fixed, so the names are sorted before
        // they are compared.
        names.sort (false);
        return names;
    }

    // The order of the members matters: the paths are built from temp, and fileManager refers into
    // processor. Destruction runs backwards, so the processor goes before the database its manager
    // points to, and temp goes last.
    vltest::ScopedTempFolder temp;
    juce::File library { temp.getChildFile ("Library") };
    juce::File downloads { temp.getChildFile ("Downloads") };
    VLDatabase database { [this] { return library; }, temp.getChildFile ("SampleLibrary.db") };
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
    juce::Array<juce::File> tempFoldersBefore;
};

TEST_F (LibraryInstall, AnArchiveOfOneFolderOpensFromATemporaryFolderHoldingThatFoldersContent)
{
    // Mac metadata beside the folder, inside or out, does not make it a second folder.
    const std::vector<std::vector<vltest::ArchiveEntry>> layouts = {
        { { "Piano/Piano.vlpreset", minimalPreset }, { "Piano/Samples/C3.wav", "wave" }, { "__MACOSX/Piano/._Piano.vlpreset", "meta" } },
        { { "Piano/Piano.vlpreset", minimalPreset }, { "Piano/Samples/C3.wav", "wave" }, { ".DS_Store", "meta" } },
    };

    for (const auto& entries : layouts)
    {
        // A new snapshot per layout, because the folder kept by the first layout would otherwise
        // be counted with the second.
        tempFoldersBefore = tempFolders();
        const auto result = install (archive ("Piano.zip", entries), false);

        ASSERT_TRUE (result.succeeded);
        EXPECT_TRUE (result.isTemporary);
        EXPECT_TRUE (result.libraryUrl.isEmpty());

        // The first unpack folder is gone; the one left is the library, recorded for the clean-up.
        const auto left = newTempFolders();
        ASSERT_EQ (left.size(), 1);
        // The preset lies directly in the folder: the archive's top level "Piano" has been dropped
        // from the path.
        EXPECT_TRUE (left[0].getChildFile ("Piano.vlpreset").existsAsFile());
        EXPECT_TRUE (left[0].getChildFile ("Samples/C3.wav").existsAsFile());
        // An id of -1 means that no row was found.
        EXPECT_NE (database.findTempDirectory (left[0].getFullPathName()).tempDirectoryId, -1);
        // Exactly one preset is listed, so the ._Piano.vlpreset among the metadata of the first
        // layout is not taken for one.
        EXPECT_EQ (fileManager.libraryPresetUrls, juce::Array<juce::URL> { juce::URL (left[0].getChildFile ("Piano.vlpreset")) });
        // The library is still identified by the archive that was opened, not by the temporary
        // folder it runs from.
        EXPECT_EQ (fileManager.libraryCanonicalUrl.toString (true), juce::URL (downloads.getChildFile ("Piano.zip")).toString (true));
        EXPECT_TRUE (libraryNames().isEmpty());
    }
}

TEST_F (LibraryInstall, AnArchiveOfSeveralTopLevelEntriesIsUsedAsUnpacked)
{
    // Two folders, then a folder with a file beside it: in neither case is there a single folder
    // whose content could stand for the whole.
    const std::vector<std::vector<vltest::ArchiveEntry>> layouts = {
        { { "Piano/Piano.vlpreset", minimalPreset }, { "Strings/Strings.vlpreset", minimalPreset } },
        { { "Piano/Samples/C3.wav", "wave" }, { "Top.vlpreset", minimalPreset } },
    };

    for (const auto& entries : layouts)
    {
        tempFoldersBefore = tempFolders();
        // Made anew for each layout, since each is expected to log the line once.
        vltest::LogCapture log;
        const auto result = install (archive ("Mixed.zip", entries), false);

        EXPECT_TRUE (result.succeeded);
        const auto left = newTempFolders();
        ASSERT_EQ (left.size(), 1);
        EXPECT_EQ (log.count ("Found 2 files within library file."), 1);

        // The full entry paths still exist, so no top level was dropped: Piano/Piano.vlpreset
        // stays in Piano.
        for (const auto& entry : entries)
            EXPECT_TRUE (left[0].getChildFile (entry.path).existsAsFile()) << entry.path;
    }
}

TEST_F (LibraryInstall, InstallingNamesTheFolderAfterTheArchiveUpToItsFirstDotAndNumbersRepeats)
{
    // The name is cut at the first dot and not just at the extension: "My.Piano.Two.vllibrary"
    // becomes "My", although the folder inside is called Piano.
    const auto file = archive ("My.Piano.Two.vllibrary", { { "Piano/Piano.vlpreset", minimalPreset } });

    const auto first = install (file);
    const auto second = install (file);

    ASSERT_TRUE (first.succeeded);
    ASSERT_TRUE (second.succeeded);
    EXPECT_FALSE (first.isTemporary);
    // The first copy has no number and the second gets (2); the existing folder is neither
    // overwritten nor merged.
    EXPECT_EQ (libraryNames(), juce::StringArray ({ "My", "My(2)" }));
    EXPECT_EQ (first.libraryUrl, juce::URL (library.getChildFile ("My")));
    EXPECT_EQ (second.libraryUrl, juce::URL (library.getChildFile ("My(2)")));
    EXPECT_TRUE (library.getChildFile ("My(2)/Piano.vlpreset").existsAsFile());
    // An archive from outside the library folder is left where it was, and the unpack folders are
    // gone once the content is installed.
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (newTempFolders().isEmpty());

    // Installing also records the library under the URL of its new folder and writes an info file
    // into it.
    const auto row = database.getSampleLibraryByFileUrl (juce::URL (library.getChildFile ("My")));
    EXPECT_EQ (row.name, "My");
    EXPECT_TRUE (library.getChildFile ("My/VLLibraryInfo.xml").existsAsFile());

    // The preset opens with the installed folder as its library.
    EXPECT_EQ (fileManager.libraryCanonicalUrl, second.libraryUrl);
}

TEST_F (LibraryInstall, AnArchiveInsideTheLibraryFolderIsReplacedByItsInstalledFolder)
{
    // The archive lies in a subfolder of the library, so the test also shows that the result goes
    // beside it and not to the top level.
    const auto inside = vltest::writeArchive (library.getChildFile ("Vendor/Keys.vllibrary"),
                                              { { "Keys/Keys.vlpreset", minimalPreset } }, temp.getChildFile ("scratch"));
    juce::String name ("Keys"), productId;
    // Registers the archive itself as a library first, to see what becomes of its row.
    const auto oldRow = database.insertOrUpdateSampleLibraryRow (name, juce::URL (inside), productId, {}, {}, {});
    ASSERT_GT (oldRow, 0);

    const auto result = install (inside);

    ASSERT_TRUE (result.succeeded);
    const auto installed = library.getChildFile ("Vendor/Keys");
    EXPECT_EQ (result.libraryUrl, juce::URL (installed));
    // Unlike an archive from downloads, this one is removed after installing, so the library does
    // not hold the same content twice.
    EXPECT_FALSE (inside.exists());
    // The old row keeps its id and now points to the folder. Together with the count of one below,
    // this rules out a second row for the same library.
    EXPECT_EQ (database.getSampleLibrary (oldRow).fileUrl, juce::URL (installed));
    EXPECT_EQ (database.getAllSampleLibraries().size(), 1);
}

TEST_F (LibraryInstall, ABundleIsCopiedUnderAFreeNameAndOpened)
{
    const auto bundle = downloads.getChildFile ("Strings.vlbundle");
    bundle.getChildFile ("Samples").createDirectory();
    bundle.getChildFile ("Strings.vlpreset").replaceWithText (minimalPreset);
    bundle.getChildFile ("Samples/A.wav").replaceWithText ("wave");
    // Takes the bundle's own name, so that the copy has to look for a free one.
    library.getChildFile ("Strings.vlbundle").createDirectory();

    // Bundles are numbered from 0 after a space, unlike archives, whose second copy gets (2)
    // without one. The second round finds (0) taken by the first and moves on to (1).
    for (const auto* expected : { "Strings.vlbundle (0)", "Strings.vlbundle (1)" })
    {
        const auto result = fileManager.openSampleLibrary (juce::URL (bundle), juce::URL (bundle), true, false, VLLoadingProgress::originUser);

        ASSERT_TRUE (result.succeeded) << expected;
        EXPECT_EQ (result.libraryUrl, juce::URL (library.getChildFile (expected)));
        EXPECT_TRUE (library.getChildFile (expected).getChildFile ("Samples/A.wav").existsAsFile());
        // The preset is opened from the copy in the library, not from the bundle in downloads.
        EXPECT_EQ (fileManager.libraryPresetUrls.getFirst(), juce::URL (library.getChildFile (expected).getChildFile ("Strings.vlpreset")));
    }

    // The library URL handed on stays what the user opened.
    EXPECT_EQ (fileManager.libraryCanonicalUrl, juce::URL (bundle));
}

TEST_F (LibraryInstall, OnePresetLoadsSeveralAreOfferedNoneIsAnEmptyLibrary)
{
    vltest::LogCapture log;

    // Of the three presets, A and Sub/B belong to this library; C lies in a bundle nested inside
    // it.
    const auto several = install (archive ("Two.zip", { { "Two/A.vlpreset", minimalPreset }, { "Two/Sub/B.vlpreset", minimalPreset },
                                                       { "Two/Nested.vlbundle/C.vlpreset", minimalPreset } }));
    EXPECT_TRUE (several.succeeded);
    EXPECT_EQ (fileManager.libraryPresetUrls.size(), 2);   // the nested library's preset is its own
    // With several presets someone has to choose; without a user interface no choice is made, and
    // opening still counts as a success.
    EXPECT_EQ (log.count ("  Headless mode: no selection made"), 1);
    // Indexing runs on a background worker, so a search before it has finished could miss presets.
    ASSERT_TRUE (vltest::waitForDatabaseWorker (database)); // the index learns of the presets there
    EXPECT_EQ (database.search ("", 2, library).size(), 2);

    const auto empty = downloads.getChildFile ("Empty.vlbundle");
    // Creates the Samples folder along with the file; the bundle has content but no preset, which
    // is what counts as empty.
    empty.getChildFile ("Samples/A.wav").create();
    const auto emptyUrl = juce::URL (empty);
    EXPECT_FALSE (fileManager.openSampleLibrary (emptyUrl, emptyUrl, false, false, VLLoadingProgress::originUser).succeeded);
    EXPECT_EQ (log.count ("The library " + emptyUrl.toString (true) + " was found to be empty!"), 1);
}

TEST_F (LibraryInstall, BadArchivesAreReportedAndLeaveNoFolderRowOrTemporaryFolderBehind)
{
    struct Case
    {
        const char* what;
        // A function rather than a file, so that each archive is made just before its own case
        // runs.
        std::function<juce::File()> make;
        juce::String message;
    };

    const auto scratch = temp.getChildFile ("scratch");
    // Each case fails at a different stage: finding the file, opening it, reading its entries, or
    // looking for presets in what was unpacked. The FIFO exists but is no regular file, and a
    // plain blocking open for reading would wait for a writer, so it has to be turned away first.
    // mkfifo does not create parent folders, hence the createDirectory before it.
    const Case cases[] = {
        { "missing", [&] { return downloads.getChildFile ("Gone.zip"); }, "Unable to open the library Gone.zip:\nThe file could not be found." },
        { "not a zip", [&] { auto f = downloads.getChildFile ("Text.zip"); f.replaceWithText ("hello"); return f; },
          "Unable to open the library Text.zip:\nThe archive is empty or is no zip archive." },
        { "no presets", [&] { return vltest::writeArchive (downloads.getChildFile ("Bare.zip"), { { "Bare/A.wav", "x" } }, scratch); },
          "The library Bare.zip holds no presets." },
        { "escaping entry", [&] { return vltest::writeArchive (downloads.getChildFile ("Evil.zip"),
                                                               { { "Evil/A.vlpreset", minimalPreset }, { "../../evil.txt", "x" } }, scratch); },
          "Unable to open the library Evil.zip:\nThe archive holds an entry that leads outside its folder: ../../evil.txt" },
        { "a FIFO", [&] { auto f = downloads.getChildFile ("Pipe.zip"); downloads.createDirectory(); ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); return f; },
          "Unable to open the library Pipe.zip:\nThe file could not be opened." },
        { "an entry name that is not UTF-8",
          [&]
          {
              const auto f = vltest::writeArchive (downloads.getChildFile ("Names.zip"), { { "Names/A.vlpreset", minimalPreset }, { "Names/x~", "x" } }, scratch);
              // Turns the tilde of the second name into a lead byte with nothing after it; the
              // message gives the entry's position instead of its name.
              vltest::forgeNameBytes (f, '~', 0xc3);
              return f;
          },
          "Unable to open the library Names.zip:\nThe archive holds an entry whose name is not UTF-8 (entry 2 of 2)" },
    };

    for (const auto& c : cases)
    {
        const auto file = c.make();
        // Starts after the file is made, so the capture covers the install alone.
        vltest::LogCapture log;

        const auto result = install (file);

        EXPECT_FALSE (result.succeeded) << c.what;
        // Counted as exactly one, so the user is neither left without a reason nor told twice.
        EXPECT_EQ (log.count ("[Message] " + c.message), 1) << c.what << "\n" << log.getNewMessages().joinIntoString ("\n");
        EXPECT_TRUE (newTempFolders().isEmpty()) << c.what;
        EXPECT_TRUE (libraryNames().isEmpty()) << c.what;
        EXPECT_TRUE (database.getAllSampleLibraries().isEmpty()) << c.what;
        // A failed install leaves the archive in place; only the missing one does not exist. The
        // juce::String makes this a comparison of text and not of pointers.
        EXPECT_EQ (file.exists(), c.what != juce::String ("missing")) << c.what;
    }

    // From an unpack folder temp_x, "../../evil.txt" climbs past the product's temporary folder
    // into the parent of that folder.
    EXPECT_FALSE (getProductTempFolder().getParentDirectory().getChildFile ("evil.txt").exists());
}

TEST_F (LibraryInstall, AnInstallThatCannotBeWrittenOpensFromTheTemporaryFolderAndSaysSo)
{
    // A library folder that cannot be made: its path runs through a file.
    downloads.createDirectory();
    const auto blocker = temp.getChildFile ("blocker");
    blocker.replaceWithText ("a file");
    // Creating a folder below a regular file fails for every user, whereas removed write
    // permission would not stop an administrator.
    fileManager.sampleLibraryFolder = blocker.getChildFile ("Library");
    const auto file = archive ("Keys.zip", { { "Keys/Keys.vlpreset", minimalPreset } });
    vltest::LogCapture log;

    const auto result = install (file);

    // The content was unpacked before the install failed, so the library still opens, as a
    // temporary one with no library URL.
    EXPECT_TRUE (result.succeeded);
    EXPECT_TRUE (result.isTemporary);
    EXPECT_TRUE (result.libraryUrl.isEmpty());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (database.getAllSampleLibraries().isEmpty());
    // The unpack folder has to stay this time, because the opened library lives in it.
    ASSERT_EQ (newTempFolders().size(), 1);
    EXPECT_TRUE (newTempFolders()[0].getChildFile ("Keys.vlpreset").existsAsFile());

    int told = 0;

    // Compares just the start of the message, up to the folder's path, and leaves open what
    // follows it.
    for (const auto& line : log.getNewMessages())
        if (line.startsWith ("[Message] Unable to install the library Keys.zip into " + fileManager.sampleLibraryFolder.getFullPathName()))
            ++told;

    EXPECT_EQ (told, 1);

    // The same for a bundle: nothing is opened, nothing is left.
    const auto bundle = downloads.getChildFile ("Pads.vlbundle");
    bundle.createDirectory();
    bundle.getChildFile ("Pads.vlpreset").replaceWithText (minimalPreset);
    // A bundle has no unpacked copy to fall back on, so here the failed copy makes the whole call
    // fail.
    EXPECT_FALSE (fileManager.openSampleLibrary (juce::URL (bundle), juce::URL (bundle), true, false, VLLoadingProgress::originUser).succeeded);
    EXPECT_EQ (log.count ("Unable to create directory " + juce::URL (bundle).toString (true) + "."), 1);
}

TEST_F (LibraryInstall, APresetThatCannotBeIndexedIsStillListed)
{
    // A database whose file cannot be opened fails every statement.
    temp.getChildFile ("blocker-file").replaceWithText ("x");
    // The database path runs through a regular file, so the file cannot be created.
    VLDatabase broken ({}, temp.getChildFile ("blocker-file/SampleLibrary.db"));
    fileManager.database = &broken;
    const auto bundle = downloads.getChildFile ("Two.vlbundle");
    bundle.createDirectory();
    bundle.getChildFile ("A.vlpreset").replaceWithText (minimalPreset);
    bundle.getChildFile ("B.vlpreset").replaceWithText (minimalPreset);
    vltest::LogCapture log;

    // Called directly, without opening the library, so that just the collecting and indexing of
    // presets is tested.
    fileManager.collectLibraryPresets (bundle);

    EXPECT_EQ (fileManager.libraryPresetUrls.size(), 2);
    // The failures come from the worker, so the log is complete only once it has finished.
    ASSERT_TRUE (vltest::waitForDatabaseWorker (broken));
    EXPECT_EQ (log.count ("The database class was unable to add preset to the search index."), 2);
    // Puts the fixture's database back before the local one is destroyed, since the manager
    // outlives this function.
    fileManager.database = &database;
}
} // namespace

namespace
{
TEST_F (LibraryInstall, AnArchiveOpenedAsAFileIsInstalledWithoutAQuestionAndRecorded)
{
    const auto file = archive ("Keys.Deluxe.zip", { { "Keys/Keys.vlpreset", minimalPreset } });
    vltest::LogCapture log;

    // Goes through the general way of opening a file, so the type has to be recognised from the
    // extension before the archive is installed.
    const auto result = fileManager.openFile (juce::URL (file), true, false, VLLoadingProgress::originUser);

    ASSERT_TRUE (result.succeeded);
    // "Keys.Deluxe.zip" is cut at its first dot, as in the direct install.
    const auto installed = library.getChildFile ("Keys");
    EXPECT_EQ (result.libraryUrl, juce::URL (installed));

    for (const auto& line : log.getNewMessages())
        EXPECT_FALSE (line.startsWith ("[Yes/No Question]")) << line;

    const auto row = database.getSampleLibraryByFileUrl (juce::URL (installed));
    // Stops here if there is no row, since its id is used for the next query.
    ASSERT_NE (row.sampleLibraryId, -1);
    const auto presets = database.getPresetsOfSampleLibrary (row.sampleLibraryId);
    ASSERT_EQ (presets.size(), 1);
    EXPECT_EQ (presets[0].fileUrl, juce::URL (installed.getChildFile ("Keys.vlpreset")));
    // The loaded preset is the very row recorded for the installed library, not a second entry for
    // the same file.
    EXPECT_EQ (fileManager.currentPresetId, presets[0].presetId);
    // Checked before the first entry is read below.
    ASSERT_FALSE (fileManager.recentFiles.getEntries().isEmpty());
    EXPECT_EQ (fileManager.recentFiles.getEntries()[0].friendlyName, "Keys");

    // Extensions are compared exactly.
    const auto upper = archive ("Loud.ZIP", { { "Loud/Loud.vlpreset", minimalPreset } });
    EXPECT_FALSE (fileManager.loadFileByType (juce::URL (upper), true, false, VLLoadingProgress::originUser).succeeded);
    EXPECT_EQ (log.count ("Unable to determine file type for file: Loud.ZIP"), 1);
    EXPECT_FALSE (library.getChildFile ("Loud").exists());

    // Lets the message loop run until the manager reports that loading has settled, so the fixture
    // is not taken down in the middle of it.
    vltest::pumpMessagesUntil ([this] { return fileManager.isLoadSettled(); });
}
} // namespace
