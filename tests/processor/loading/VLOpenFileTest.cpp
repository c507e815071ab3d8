// Opening files as the user does: the install question for bundles, the dispatch by
// extension, what a failed open leaves alone, and the database rows and recent files
// a successful one brings.

#include "VLLoadingRoadSupport.h"

#include "database/VLDatabaseWorkerWait.h"
#include "database/access/VLDatabase.h"

using vltest::LoadingRoadTest;

namespace
{
// The question as it appears in the log, line break included. The bundle test counts it there to
// tell whether the user would have been asked.
const juce::String installQuestion ("[Yes/No Question] Would you like to install this preset\ninto your instrument library?");

// Adds a bundle writer, an open that waits for its load to end, and readers that reduce the recent
// files and the database rows to plain name lists, so a whole list can be compared at once.
class OpenFile : public LoadingRoadTest
{
protected:
    /** A bundle folder whose presets each play the one sample in it. */
    juce::File writeBundle (const juce::File& bundle, const juce::StringArray& presetNames)
    {
        bundle.createDirectory();
        vltest::AudioFileSpec spec;
        spec.frames = 2000;
        // The presets name tone.wav by a relative path, so the sample has to lie beside them in
        // the bundle.
        EXPECT_TRUE (vltest::writeAudioFile (bundle.getChildFile ("tone.wav"), spec));

        for (const auto& name : presetNames)
            bundle.getChildFile (name + ".vlpreset")
                .replaceWithText ("<Vellichordium><groups><group><sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/>"
                                  "</group></groups></Vellichordium>");

        return bundle;
    }

    // Opens a URL as the user would and comes back once the load it started has settled, so
    // callers can look at the preset at once. It does not wait after a failure or after a success
    // that started no load: waitUntilSettled() needs statusComplete, which a failed open may not
    // bring.
    VLFileOpenResult open (const juce::URL& url, bool askToInstall = true)
    {
        const auto result = fileManager.openFile (url, askToInstall, false, VLLoadingProgress::originUser);

        if (result.succeeded && progress.loading)
        {
            EXPECT_TRUE (waitUntilSettled());
        }

        return result;
    }

    // Newest entry first. Index 0 is the file opened last, unless that file was already listed: it
    // then keeps its old place.
    juce::StringArray recentNames() const
    {
        juce::StringArray names;

        for (const auto& entry : fileManager.recentFiles.getEntries())
            names.add (entry.friendlyName);

        return names;
    }

    juce::StringArray presetRowNames (int libraryId)
    {
        juce::StringArray names;

        for (const auto& row : processor.database.getPresetsOfSampleLibrary (libraryId))
            names.add (row.name);

        // Sorted by name, so the comparisons do not hang on the order in which the database
        // returns its rows.
        names.sort (false);
        return names;
    }
};

TEST_F (OpenFile, APresetFileOpensAndBecomesTheNewestRecentFile)
{
    writeSample ("tone.wav");
    const auto first = writePreset ("First", { "tone.wav" });
    const auto second = writePreset ("Second", { "tone.wav" });

    // First is opened again at the end: it has to load like a new file, while the list keeps its
    // two entries.
    for (const auto& file : { first, second, first })
    {
        const auto result = open (juce::URL (file));
        EXPECT_TRUE (result.succeeded);
        EXPECT_EQ (result.sourceUrl, juce::URL (file));
        EXPECT_EQ (fileManager.presetName.toString(), file.getFileNameWithoutExtension());
    }

    // Opening First again changed nothing in the list.
    EXPECT_EQ (recentNames(), juce::StringArray ({ "Second", "First" }));
    EXPECT_EQ (fileManager.recentFiles.getEntries()[1].url, juce::URL (first));

    // The third open made First current again, so it is First's row that the id must match, not
    // Second's.
    const auto row = processor.database.getPresetByFileUrl (juce::URL (first));
    EXPECT_EQ (fileManager.currentPresetId, row.presetId);
}

TEST_F (OpenFile, NamesWithEscapesSpacesQuotesAndNonAsciiLettersOpenUnderTheirPlainNames)
{
    writeSample ("tone.wav");
    // The last name holds a literal %20. Escaping turns its percent sign into %25, so the name
    // must be unescaped exactly once; a second pass would make a space of it.
    const juce::String names[] = { "Grand Piano", "It's \"quoted\"", juce::CharPointer_UTF8 ("Fl\xc3\xbc" "gel \xe5\xa3\xb0"), "a+b&c%20d" };

    struct Recorder : VLFileManager::Listener
    {
        // Keeps the announced names in call order, repeats included, so a missing or doubled call
        // changes the list.
        void sampleLibraryLoadingBegins (const juce::String& name) override { begun.add (name); }
        juce::StringArray begun;
    } recorder;

    fileManager.addListener (&recorder);

    for (const auto& name : names)
    {
        const auto file = writePreset (name, { "tone.wav" });
        // writePreset() does not report a failed write, and some systems refuse a double quote in
        // a file name, so the file is checked before it is opened.
        ASSERT_TRUE (file.existsAsFile()) << name;

        // The URL as a browser or a file manager writes it, every unusual byte escaped.
        const juce::URL escaped ("file://" + juce::URL::addEscapeChars (file.getFullPathName(), false).replace ("%2F", "/"));
        // Checks the test's own URL first: if it did not lead back to the file, a failed open
        // would say nothing about how names are handled.
        ASSERT_EQ (escaped.getLocalFile(), file) << name;

        EXPECT_TRUE (open (escaped).succeeded) << name;
        EXPECT_EQ (fileManager.presetName.toString(), name);
        EXPECT_EQ (recentNames()[0], name);
        // The row is looked up by the URL that JUCE builds from the file, not by the escaped one
        // that was opened, so both spellings have to lead to the same row.
        EXPECT_GE (processor.database.getPresetByFileUrl (juce::URL (file)).presetId, 0) << name;
    }

    fileManager.removeListener (&recorder);

    // Each load names the preset it replaces, as a file name.
    juce::StringArray expected { "", "Grand Piano.vlpreset" };
    // Four loads give four names, shifted by one: the first is empty because nothing was loaded
    // before it, and the fourth name is missing because no later load replaces it.
    expected.add (names[1] + ".vlpreset");
    expected.add (names[2] + ".vlpreset");
    EXPECT_EQ (recorder.begun, expected);
}

TEST_F (OpenFile, ABundleOutsideTheLibraryFolderAsksBeforeInstallingAndOneInsideDoesNot)
{
    const auto libraryFolder = folder.getChildFile ("Sample Libraries");
    ASSERT_TRUE (libraryFolder.createDirectory().wasOk());
    // The library folder is set inside the test folder, so the two bundles differ by the side of
    // it on which they lie.
    fileManager.sampleLibraryFolder = libraryFolder;

    const auto outside = writeBundle (folder.getChildFile ("Dropped.vlbundle"), { "Outside" });
    const auto inside = writeBundle (libraryFolder.getChildFile ("Installed.vlbundle"), { "Inside" });

    struct Case { juce::File bundle; bool askToInstall; int questions; const char* preset; };
    // Outside comes twice, so that only the flag differs between its rows. Inside is opened with
    // the flag set, so only its place can keep the question away.
    const Case cases[] =
    {
        { outside, true, 1, "Outside" },
        { outside, false, 0, "Outside" },   // library browser, next and previous preset
        { inside, true, 0, "Inside" },
    };

    for (const auto& c : cases)
    {
        // A new capture for each case, so the questions counted belong to this open alone.
        vltest::LogCapture log;
        const auto result = open (juce::URL (c.bundle), c.askToInstall);

        // Without an editor the question is answered "no": the bundle opens where it is.
        EXPECT_EQ (log.count (installQuestion), c.questions) << c.preset;
        EXPECT_TRUE (result.succeeded) << c.preset;
        EXPECT_TRUE (result.libraryUrl.isEmpty()) << c.preset;
        EXPECT_EQ (fileManager.presetName.toString(), c.preset);
        // A bundle is listed under its folder's name, not its preset's: the first case gives
        // Dropped, although the preset is called Outside.
        EXPECT_EQ (recentNames()[0], c.bundle.getFileNameWithoutExtension());
    }

    EXPECT_TRUE (outside.getChildFile ("Outside.vlpreset").existsAsFile());
    // The one child is Installed.vlbundle, which the test put there itself; a second would mean
    // that Dropped.vlbundle had been copied or moved in.
    EXPECT_EQ (libraryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (OpenFile, ALibraryGetsItsRowsTheCurrentPresetIsMarkedAndPresetsThatLeftLoseTheirs)
{
    auto& database = processor.database;
    const auto bundle = writeBundle (folder.getChildFile ("Keys.vlbundle"), { "Piano" });

    // Known from an earlier visit: the library, a favourite and a preset since deleted.
    juce::String name ("Keys"), productId;
    const auto libraryId = database.addOrUpdateSampleLibrary (bundle, name, productId, {});
    ASSERT_GE (libraryId, 0);
    const auto pianoUrl = juce::URL (bundle.getChildFile ("Piano.vlpreset"));
    // addOrUpdatePreset() returns the row's id, which the toggle takes. The row is new and not yet
    // a favourite, so one toggle turns the mark on.
    database.togglePresetFavorite (database.addOrUpdatePreset ("Piano", pianoUrl, libraryId, {}, {}));
    database.addOrUpdatePreset ("Gone", juce::URL (bundle.getChildFile ("Gone.vlpreset")), libraryId, {}, {});

    ASSERT_TRUE (open (juce::URL (bundle)).succeeded);

    // The opened preset's row is there at once; the others follow on the database's worker.
    EXPECT_EQ (fileManager.sampleLibraryId, libraryId);
    EXPECT_EQ (fileManager.currentPresetId, database.getPresetByFileUrl (pianoUrl).presetId);
    // The mark was set before the open, so bringing Piano's row up to date must not reset it.
    EXPECT_TRUE ((bool) fileManager.currentPresetIsFavorite.getValue());
    EXPECT_TRUE ((bool) progress.presetReady.getValue());
    // Without this wait the list could be read while the row of Gone is still there.
    ASSERT_TRUE (vltest::waitForDatabaseWorker (database));
    EXPECT_EQ (presetRowNames (libraryId), juce::StringArray ({ "Piano" }));

    // A library of several presets offers them (headless: nobody chooses); each gets its row.
    const auto trio = writeBundle (folder.getChildFile ("Trio.vlbundle"), { "One", "Two", "Three" });
    ASSERT_TRUE (open (juce::URL (trio)).succeeded);
    ASSERT_TRUE (vltest::waitForDatabaseWorker (database));

    // Unlike Keys, this library was not entered by hand, so a valid id here shows that the open
    // itself added it.
    const auto trioId = database.getSampleLibraryByFileUrl (juce::URL (trio)).sampleLibraryId;
    ASSERT_GE (trioId, 0);
    EXPECT_EQ (presetRowNames (trioId), juce::StringArray ({ "One", "Three", "Two" }));
    // Trio heads the list although none of its presets was loaded: opening the library is enough
    // to make it a recent file.
    EXPECT_EQ (recentNames(), juce::StringArray ({ "Trio", "Keys" }));
    EXPECT_EQ (fileManager.presetName.toString(), "Piano");       // still playing
}

TEST_F (OpenFile, ALibraryIdWrittenIntoAPresetIsTakenOnlyWhenItNamesTheLibraryThePresetLiesIn)
{
    auto& database = processor.database;

    // Another library, known with two presets, one of them a favourite.
    const auto other = writeBundle (folder.getChildFile ("Other.vlbundle"), { "Strings", "Brass" });
    juce::String name ("Other"), productId;
    const auto otherId = database.addOrUpdateSampleLibrary (other, name, productId, {});
    ASSERT_GE (otherId, 0);
    database.togglePresetFavorite (database.addOrUpdatePreset ("Strings", juce::URL (other.getChildFile ("Strings.vlpreset")), otherId, {}, {}));
    database.addOrUpdatePreset ("Brass", juce::URL (other.getChildFile ("Brass.vlpreset")), otherId, {}, {});

    // Presets that claim it: one loose, one in a library of its own, one inside it.
    const auto keys = writeBundle (folder.getChildFile ("Keys.vlbundle"), { "Piano" });
    // The same text goes into all three presets, so only the place of the file tells the cases
    // apart.
    const juce::String claim ("<Vellichordium _sampleLibraryId='" + juce::String (otherId) + "'><groups><group>"
                              "<sample path='tone.wav' loNote='0' hiNote='127' rootNote='60'/></group></groups></Vellichordium>");
    // The loose preset lies directly in the test folder and needs a sample there; the bundles
    // bring their own.
    writeSample ("tone.wav");
    const auto loose = folder.getChildFile ("Loose.vlpreset");
    ASSERT_TRUE (loose.replaceWithText (claim));
    ASSERT_TRUE (keys.getChildFile ("Piano.vlpreset").replaceWithText (claim));
    const auto own = other.getChildFile ("Strings.vlpreset");
    // Overwrites the file whose row was marked as a favourite above, so the accepted claim is
    // tried on a row that has something to lose.
    ASSERT_TRUE (own.replaceWithText (claim));

    // Loose lies in no bundle, Piano in a different one and Strings in the one it names, so only
    // the last claim may be taken.
    const struct { juce::File preset; bool trusted; } cases[] = {
        { loose, false }, { keys.getChildFile ("Piano.vlpreset"), false }, { own, true },
    };

    for (const auto& c : cases)
    {
        vltest::LogCapture log;
        ASSERT_TRUE (open (juce::URL (c.preset), false).succeeded) << c.preset.getFullPathName();

        // Compares two truth values, so it tests both directions: a claim that holds must give
        // exactly otherId, and one that does not must give something else.
        EXPECT_EQ (fileManager.sampleLibraryId == otherId, c.trusted) << c.preset.getFullPathName();
        // A refused claim is logged once with the id it named; an accepted one leaves no such
        // line.
        EXPECT_EQ (countStartingWith (log.getNewMessages(), "Ignored the library id " + juce::String (otherId)), c.trusted ? 0 : 1)
            << c.preset.getFullPathName();

        // The other library keeps its rows, the favourite among them, and gains none.
        EXPECT_EQ (presetRowNames (otherId), juce::StringArray ({ "Brass", "Strings" })) << c.preset.getFullPathName();
        // Looked at after every case, since a claim wrongly taken in one of them would touch the
        // rows of a library that was not opened.
        EXPECT_TRUE (database.getPresetByFileUrl (juce::URL (other.getChildFile ("Strings.vlpreset"))).isFavorite);
    }

    // Piano gets its row under a different library id, or none, but not under the one written into
    // the file.
    EXPECT_NE (database.getPresetByFileUrl (juce::URL (keys.getChildFile ("Piano.vlpreset"))).sampleLibraryId, otherId);

    // The file itself, read by the sqlite3 shell: the other library's rows as they were.
    juce::ChildProcess shell;
    // A separate process reads the database file, so this sees what was really written and not
    // what the processor holds in memory. The test needs the sqlite3 command on the machine.
    ASSERT_TRUE (shell.start (juce::StringArray { "sqlite3", "-readonly", database.getDatabaseFile().getFullPathName(),
                                                  "SELECT name, is_favorite FROM presets WHERE sample_library_id = "
                                                      + juce::String (otherId) + " ORDER BY name" }));
    // Reading to the end of the output comes first; the exit code is asked for only once the shell
    // has finished writing.
    const auto rows = shell.readAllProcessOutput();
    EXPECT_EQ (shell.getExitCode(), 0u) << rows;
    // The shell puts a bar between columns, so Strings|1 is the name followed by the favourite
    // flag.
    EXPECT_EQ (juce::StringArray::fromLines (rows.trim()), juce::StringArray ({ "Brass|0", "Strings|1" })) << rows;
}

TEST_F (OpenFile, AFileThatCannotBeOpenedLeavesThePlayingPresetAndTheRecentFilesAlone)
{
    writeSample ("tone.wav");
    ASSERT_TRUE (open (juce::URL (writePreset ("Playing", { "tone.wav" }))).succeeded);
    // Drops whatever the first load reported, so the cases below find only messages of their own.
    progress.popMessages();

    // This file and Upper.VLPRESET hold a proper root element, so only their names can keep them
    // from opening. The second shows that the extension is compared with regard to case.
    folder.getChildFile ("notes.txt").replaceWithText ("<Vellichordium><groups/></Vellichordium>");
    folder.getChildFile ("Upper.VLPRESET").replaceWithText ("<Vellichordium><groups/></Vellichordium>");
    folder.getChildFile ("empty.vlpreset").replaceWithText ("");
    folder.getChildFile ("garbage.vlpreset").replaceWithText ("this is <not xml");
    folder.getChildFile ("other.vlpreset").replaceWithText ("<SomethingElse/>");
    // A folder with a preset's extension is taken for a library, and this one has no preset in it.
    folder.getChildFile ("Folder.vlpreset").createDirectory();
    folder.getChildFile ("deleted.vlpreset").replaceWithText ("<Vellichordium><groups/></Vellichordium>");
    folder.getChildFile ("deleted.vlpreset").deleteFile();     // listed, then gone before it opens

    // logged and message are the starts of the expected log line and user message, null where none
    // is checked or expected; status is what the progress must show after the open.
    struct Case { const char* name; const char* logged; const char* message; int status; };
    // In this table, an open that ends before a preset load starts is only logged and leaves the
    // status alone, while a failed preset load sends a message and sets statusFailed. song.sfz is
    // not created, so its import finds no file.
    const Case cases[] =
    {
        { "notes.txt", "Unable to determine file type for file: notes.txt", nullptr, VLLoadingProgress::statusComplete },
        { "Upper.VLPRESET", "Unable to determine file type for file: Upper.VLPRESET", nullptr, VLLoadingProgress::statusComplete },
        { "song.sfz", "importSfz(): Unable to import the SFZ file: ", nullptr, VLLoadingProgress::statusComplete },
        { "empty.vlpreset", nullptr, "Unable to open the Vellichordium preset file: ", VLLoadingProgress::statusFailed },
        { "deleted.vlpreset", nullptr, "Unable to open the Vellichordium preset file: ", VLLoadingProgress::statusFailed },
        { "garbage.vlpreset", nullptr, "Unable to parse XML from Vellichordium preset file: ", VLLoadingProgress::statusFailed },
        { "other.vlpreset", nullptr, "Unable to parse XML from Vellichordium preset file: ", VLLoadingProgress::statusFailed },
        { "Folder.vlpreset", "The library ", nullptr, VLLoadingProgress::statusComplete },
    };

    for (const auto& c : cases)
    {
        // Set back because a case may end in statusFailed: other.vlpreset does, and
        // Folder.vlpreset after it must be seen to leave statusComplete untouched.
        progress.status = VLLoadingProgress::statusComplete;
        vltest::LogCapture log;
        const auto result = open (juce::URL (folder.getChildFile (c.name)));

        EXPECT_FALSE (result.succeeded) << c.name;
        EXPECT_EQ (progress.status, c.status) << c.name;

        if (c.logged != nullptr)
        {
            EXPECT_EQ (countStartingWith (log.getNewMessages(), c.logged), 1) << c.name;
        }

        const auto messages = progress.popMessages();

        if (c.message != nullptr)
        {
            ASSERT_FALSE (messages.empty()) << c.name;
            // A file that cannot be opened is named by its full path, one that cannot be parsed by
            // its URL, so the expected ending depends on which message it is.
            EXPECT_EQ (messages.back().text, c.message + (juce::String (c.message).startsWith ("Unable to open")
                                                            ? folder.getChildFile (c.name).getFullPathName()
                                                            : juce::URL (folder.getChildFile (c.name)).toString (true)))
                << c.name;
        }
        else
        {
            EXPECT_TRUE (messages.empty()) << c.name;
        }

        EXPECT_EQ (fileManager.presetName.toString(), "Playing") << c.name;
        // The playing preset has one zone and so one sound. Zero would mean it was cleared before
        // the new file had proved usable.
        EXPECT_EQ (processor.sampler.getNumSamplerSounds(), 1) << c.name;
        EXPECT_FALSE (progress.loading) << c.name;
        EXPECT_EQ (recentNames(), juce::StringArray ({ "Playing" })) << c.name;
    }

    // It still plays.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // writePreset() puts the first zone on note 0, so that is the one key that sounds.
    midi.addEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}
} // namespace
