/*
 * Runs the settings classes against real files: round trips, delayed and merged writes, several
 * holders, threads and processes on one file, and files that are corrupt or must not reach JUCE's
 * reader. The fixture points the user's configuration folder at a temporary one, so a second
 * holder or a plain XML parse can check what reached the disk. Tests of the save delay pump
 * messages until it has run out; others let the holder go out of scope, which writes pending
 * changes at once. The multi-process test starts this same executable again, filtered to one
 * writer test, and passes the file and key prefix in environment variables.
 */
#include <foundation/files/VLFolders.h>
#include <foundation/files/VLGuardedFileReader.h>
#include <foundation/logging/VLLogger.h>
#include <foundation/settings/VLSettings.h>
#include <gtest/gtest.h>
#include <support/VLScopedEnvironmentVariable.h>
#include <support/VLTestSupport.h>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Tests that must see a delayed save happen, or not happen, pump messages for three times this,
// 600 ms.
constexpr int shortDelayMs = 200;

/** Each test gets its own application-data folder. */
class VLSettingsTest : public ::testing::Test
{
protected:
    // The name has to match the one the tests give to VLSettings, or the checks would look at a
    // different file.
    juce::File settingsFile() const { return getMakerDataFolder().getChildFile ("Test.xml"); }

    // Parses the file afresh on each call, so it shows what is on disk and not what a holder has
    // in memory. Gives null if the file is missing or not well-formed.
    std::unique_ptr<juce::XmlElement> readFileXml() const { return juce::parseXML (settingsFile()); }

    // Ignores case like the settings' own lookup. A file that is missing or cannot be parsed gives
    // the same marker as an absent key.
    juce::String fileValue (const juce::String& key) const
    {
        if (auto xml = readFileXml())
            for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                if (e->getStringAttribute ("name").equalsIgnoreCase (key))
                    return e->getStringAttribute ("val");

        // A marker instead of an empty string, so that an absent key is not mistaken for one
        // stored with an empty value.
        return "<missing>";
    }

    // Seeds the file through the same class the holders use. An ASSERT that fails in here ends
    // only this helper, and the calling test carries on.
    void writeFile (std::initializer_list<std::pair<const char*, const char*>> values) const
    {
        VLSettingsFile file (settingsFile(), VLSettings::makeDefaultOptions());

        for (const auto& [key, value] : values)
            file.setValue (key, value);

        // The default options would wait 3000 ms; saving explicitly puts the file on disk before
        // the test goes on.
        ASSERT_TRUE (file.saveChanges());
    }

    // Must stay ahead of configHome, whose initialiser reads this folder's path. Members are
    // destroyed in reverse order, so the variable goes before the folder it names.
    vltest::ScopedTempFolder temp;
    vltest::ScopedEnvironmentVariable configHome { "XDG_CONFIG_HOME", temp.getFolder().getFullPathName().toRawUTF8() };
};

TEST_F (VLSettingsTest, OptionsAreThoseOfTheProgram)
{
    const auto o = VLSettings::makeDefaultOptions();
    EXPECT_EQ (o.applicationName, "Vellichordium");
    EXPECT_TRUE (o.ignoreCaseOfKeyNames);
    // The delay test below relies on this number: it pumps 1000 + 1500 ms and expects no file yet.
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (o.doNotSave);
}

TEST_F (VLSettingsTest, ValuesRoundTripAcrossHoldersWithCaseInsensitiveKeys)
{
    {
        VLSettings settings ("Test.xml");
        EXPECT_EQ (settings.getSettingsFile(), settingsFile());
        EXPECT_FALSE (settingsFile().exists()); // nothing read or written before first use

        settings.getUserSettings()->setValue ("MaxVoices", 64);
        settings.getUserSettings()->setValue ("sampleLibraryDirectory", "/data/Sample Libraries");
        settings.getUserSettings()->setValue ("maxvoices", 80); // same key
    } // destroyed at once: the pending change is still written

    auto xml = readFileXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    // Three calls but two elements: "maxvoices" replaced the value of "MaxVoices" instead of
    // adding a key.
    EXPECT_EQ (xml->getNumChildElements(), 2);

    // The first holder is gone by now, so the values can only come from the file.
    VLSettings reread ("Test.xml");
    auto* values = reread.getUserSettings();
    EXPECT_EQ (values->getIntValue ("maxVoices", 100), 80);
    EXPECT_EQ (values->getIntValue ("MAXVOICES", 100), 80);
    EXPECT_EQ (values->getValue ("SampleLibraryDirectory"), "/data/Sample Libraries");
    EXPECT_EQ (values->getIntValue ("notePitchBendRange", 48), 48); // a missing key gives the caller's default
}

TEST_F (VLSettingsTest, ChangesAreWrittenOnceAfterTheDefaultDelay)
{
    VLSettings settings ("Test.xml");
    settings.getUserSettings()->setValue ("a", 1);
    vltest::pumpMessagesFor (1000);
    settings.getUserSettings()->setValue ("b", 2);
    vltest::pumpMessagesFor (1500);
    // 2500 ms have passed since the first change and 1500 ms since the second. Both are below 3000
    // ms, so there must be no file whether the delay runs from the first change or restarts with
    // each one.
    EXPECT_FALSE (settingsFile().exists()) << "written before the delay passed";

    EXPECT_TRUE (vltest::pumpMessagesUntil ([this] { return settingsFile().exists(); }));
    // Both keys are looked up as soon as the file appears, so the first write has to carry the two
    // changes together.
    EXPECT_EQ (fileValue ("a"), "1");
    EXPECT_EQ (fileValue ("b"), "2");
}

TEST_F (VLSettingsTest, ChangesWithinTheDelayCoalesceIntoOneWrite)
{
    VLSettings settings ("Test.xml", shortDelayMs);

    for (int i = 0; i < 5; ++i)
        settings.getUserSettings()->setValue ("key" + juce::String (i), i);

    EXPECT_FALSE (settingsFile().exists());
    ASSERT_TRUE (vltest::pumpMessagesUntil ([this] { return settingsFile().exists(); }));
    // The last of the five changes is already in the first write, so that write covers the whole
    // batch.
    EXPECT_EQ (fileValue ("key4"), "4");

    // A second write would bring the file back.
    ASSERT_TRUE (settingsFile().deleteFile());
    vltest::pumpMessagesFor (3 * shortDelayMs);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (VLSettingsTest, UnwritableMakerFolderPutsTheFileInTheFallbackFolder)
{
    ASSERT_TRUE (temp.getChildFile ("Hartwynne").create().wasOk()); // a file where the folder should be

    {
        // A plain file in the folder's place stops its creation even when the tests run as root,
        // whom permission bits would not hold back.
        VLSettings settings ("Test.xml");
        EXPECT_EQ (settings.getSettingsFile(), getFallbackUserDataFolder().getChildFile ("Test.xml"));
        settings.getUserSettings()->setValue ("mpeEnabled", true);
    }

    // This holder has to arrive at the fallback folder on its own; if it looked elsewhere, it
    // would return the default, false.
    VLSettings reread ("Test.xml");
    EXPECT_TRUE (reread.getUserSettings()->getBoolValue ("mpeEnabled", false));
}

TEST_F (VLSettingsTest, RemovedSettingStaysRemoved)
{
    // Seeded before the holder exists, so the address is loaded from disk and the file still
    // contains it when the holder saves.
    writeFile ({ { "loginEmail", "someone@example.com" }, { "maxVoices", "64" } });

    {
        VLSettings settings ("Test.xml");
        auto* values = settings.getUserSettings();
        ASSERT_EQ (values->getValue ("loginEmail"), "someone@example.com");

        // The different case also checks that removal matches keys the way lookup does.
        values->removeValue ("LoginEmail");
        EXPECT_EQ (values->getValue ("loginEmail", "none"), "none");
        EXPECT_FALSE (values->containsKey ("loginEmail"));
    }

    // The holder's own view was checked above; this checks the disk, where a save that merged the
    // file's old values back in would bring the key back.
    EXPECT_EQ (fileValue ("loginEmail"), "<missing>");
    EXPECT_EQ (fileValue ("maxVoices"), "64");
}

TEST_F (VLSettingsTest, InstancesSharingTheFileKeepEachOthersChanges)
{
    writeFile ({ { "maxVoices", "64" }, { "loginEmail", "someone@example.com" }, { "numMPEChannels", "15" } });

    VLSettings standalone ("Test.xml", shortDelayMs);
    VLSettings plugin ("Test.xml", shortDelayMs);
    // Settings are loaded on first use, so these reads make both holders take in the same old file
    // before either changes it. Without them the second could load late and never hold outdated
    // values.
    ASSERT_EQ (standalone.getUserSettings()->getValue ("loginEmail"), "someone@example.com");
    ASSERT_EQ (plugin.getUserSettings()->getValue ("loginEmail"), "someone@example.com");

    // The two holders touch different keys, so there is one right result: each one's changes, and
    // no old value put back by the other.
    standalone.getUserSettings()->setValue ("maxVoices", 32);
    standalone.getUserSettings()->removeValue ("loginEmail");
    plugin.getUserSettings()->setValue ("mpeEnabled", true);
    plugin.getUserSettings()->setValue ("numMPEChannels", 8);

    // Long enough for both holders' delayed saves to have happened.
    vltest::pumpMessagesFor (3 * shortDelayMs);

    // The plug-in saved after the standalone program but neither reverted nor resurrected its changes.
    EXPECT_EQ (fileValue ("maxVoices"), "32");
    EXPECT_EQ (fileValue ("loginEmail"), "<missing>");
    EXPECT_EQ (fileValue ("mpeEnabled"), "1");
    EXPECT_EQ (fileValue ("numMPEChannels"), "8");

    // A later change by one instance leaves the other's keys alone.
    standalone.getUserSettings()->setValue ("welcomeScreenAlreadyShown", true);
    ASSERT_TRUE (standalone.getUserSettings()->saveChanges());
    // The standalone holder loaded this key as 15 and never changed it. Writing out all it had
    // loaded would undo the plug-in's 8.
    EXPECT_EQ (fileValue ("numMPEChannels"), "8");
    EXPECT_EQ (fileValue ("welcomeScreenAlreadyShown"), "1");
}

TEST_F (VLSettingsTest, ConcurrentSavesInOneProcessLoseNothing)
{
    constexpr int numWriters = 4, keysPerWriter = 25;
    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
    {
        // The index is captured by value because the loop changes it while the threads are
        // running.
        writers.emplace_back ([this, w]
        {
            auto options = VLSettings::makeDefaultOptions();
            options.millisecondsBeforeSaving = 0; // every change saves at once
            // Each thread has its own object, so the writers meet only at the file. A save that
            // wrote just what its own object knew would drop the keys of the other three.
            VLSettingsFile file (settingsFile(), options);

            for (int k = 0; k < keysPerWriter; ++k)
                file.setValue ("writer" + juce::String (w) + "_" + juce::String (k), k);
        });
    }

    for (auto& t : writers)
        t.join();

    auto xml = readFileXml();
    ASSERT_NE (xml, nullptr);
    // Every key name is unique to its writer and number, so the file must hold 4 * 25 = 100
    // elements; a lost update shows as a lower count.
    EXPECT_EQ (xml->getNumChildElements(), numWriters * keysPerWriter);
}

TEST_F (VLSettingsTest, CorruptFileGivesDefaultsOneErrorAndStaysUntilAChange)
{
    // The test writes the file itself, before any holder exists, so the folder has to be there
    // already.
    ASSERT_TRUE (getUserDataFolder().isDirectory());
    // The closing PROPERTIES tag is missing, so the text is not well-formed, although it holds a
    // complete maxVoices element. Getting 100 below and not 64 shows that nothing is taken from a
    // broken file.
    const juce::String corrupt ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/>");
    // No UTF-16, no byte order mark and plain line feeds: the bytes on disk then equal the string,
    // which the comparisons below need.
    ASSERT_TRUE (settingsFile().replaceWithText (corrupt, false, false, "\n"));

    // The log is shared by the whole process, so the test compares counts from before and after,
    // and only for lines that name this file.
    const auto countErrors = [this]
    {
        int count = 0;

        for (const auto& line : VLLogger::getInstance()->getRecentLines())
            if (line.contains ("could not read " + settingsFile().getFullPathName()))
                ++count;

        return count;
    };

    const auto errorsBefore = countErrors();

    {
        VLSettings settings ("Test.xml", shortDelayMs);
        EXPECT_EQ (settings.getUserSettings()->getIntValue ("maxVoices", 100), 100);
        // Asked a second time on purpose: the failed read must not be repeated and logged again.
        EXPECT_EQ (settings.getUserSettings()->getIntValue ("maxVoices", 100), 100);
        // Nothing was changed, so neither the delay running out nor the holder's destruction may
        // overwrite the corrupt file.
        vltest::pumpMessagesFor (3 * shortDelayMs);
    }

    EXPECT_EQ (countErrors(), errorsBefore + 1);
    EXPECT_EQ (settingsFile().loadFileAsString(), corrupt);

    {
        VLSettings settings ("Test.xml", shortDelayMs);
        settings.getUserSettings()->setValue ("maxVoices", 50);
    }

    EXPECT_EQ (fileValue ("maxVoices"), "50");

    // The file it replaced is kept beside it.
    EXPECT_EQ (settingsFile().getSiblingFile ("Test.xml.bad").loadFileAsString(), corrupt);
}

// What JUCE's reader must never see (it would block, read without end, or recurse until
// the stack runs out) is moved aside unread, kept for the user, and the settings start
// from their defaults; the next change writes a fresh file.
TEST_F (VLSettingsTest, FilesUnsafeToReadAreKeptAsideAndTheSettingsStartFromDefaults)
{
    ASSERT_TRUE (getUserDataFolder().isDirectory());
    const auto path = settingsFile().getFullPathName();

    struct Case
    {
        const char* what;
        // Returns void because gtest's ASSERT macros need that. A failed one leaves only this
        // function, not the test's loop.
        std::function<void()> make;
        // The file type bits expected of the entry that was moved aside, which show that the thing
        // itself was kept and not a copy of its contents.
        mode_t keptType;
    };

    // The table only stores the functions; each runs in its turn in the loop, once the previous
    // case's settings file has been deleted.
    const Case cases[] = {
        { "a FIFO without a writer", [&] { ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0); }, S_IFIFO },
        { "a link to an endless device", [&] { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (settingsFile(), false)); }, S_IFLNK },
        { "larger than the reader's cap",
          [&]
          {
              ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES/>\n"));
              // One byte past the cap is the smallest size that has to be refused.
              ASSERT_EQ (::truncate (path.toRawUTF8(), VLGuardedFileReader::maxTextBytes + 1), 0); // sparse
          },
          S_IFREG },
        { "nested deeper than the parser's stack allows",
          [&]
          {
              // The 20000 opening tags are matched by as many closing ones, so depth is the only
              // thing wrong with this file.
              ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/>"
                                                           + juce::String::repeatedString ("<a>", 20000)
                                                           + juce::String::repeatedString ("</a>", 20000) + "</PROPERTIES>"));
          },
          S_IFREG },
        { "nested too deep behind a stray quote",
          [&]
          {
              // The quote sits in an attribute's name. A depth check that took it for the start of
              // a quoted value would skip over the 20000 tags behind it.
              ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name'x=\"1\"/>"
                                                           + juce::String::repeatedString ("<a>", 20000) + "</PROPERTIES>"));
          },
          S_IFREG },
        { "a processing instruction the parser loops on", [&] { ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE/<?x?>></PROPERTIES>")); }, S_IFREG },
        { "a value whose XML puts an element after text, which JUCE's reader crashes on",
          [&]
          {
              ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/>"
                                                           "<VALUE name=\"state\"><a>text<b><c/></b></a></VALUE></PROPERTIES>"));
          },
          S_IFREG },
    };

    const auto keptFiles = [this]
    {
        // The pattern leaves room for something between the name and ".bad", since several kept
        // files pile up here. Links are not followed, as one of the kept entries points at an
        // endless device.
        return getUserDataFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "Test.xml*.bad",
                                                   juce::File::FollowSymlinks::no);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make();
        // Taken after the file is made but before a holder sees it, so the difference later is
        // exactly what this holder moved aside.
        const auto keptBefore = keptFiles();

        {
            VLSettings settings ("Test.xml", shortDelayMs);
            // Several of the files contain maxVoices as 64, so 100 shows that they were not read.
            EXPECT_EQ (settings.getUserSettings()->getIntValue ("maxVoices", 100), 100);
            settings.getUserSettings()->setValue ("maxVoices", 50);
        }

        EXPECT_EQ (fileValue ("maxVoices"), "50");

        // Each refusal keeps its own file, beside the ones kept before.
        auto kept = keptFiles();
        ASSERT_EQ (kept.size(), keptBefore.size() + 1);
        // Taking away the earlier entries leaves the new one, whatever name it was given.
        kept.removeValuesIn (keptBefore);
        ASSERT_EQ (kept.size(), 1);

        struct stat info {};
        // lstat looks at the link itself. stat would follow it to the device and report that type
        // instead of S_IFLNK.
        ASSERT_EQ (::lstat (kept[0].getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & S_IFMT, c.keptType);

        // The next case needs the path free: mkfifo and the creation of a link would otherwise
        // find a file there.
        ASSERT_TRUE (settingsFile().deleteFile());
    }
}

// Run as a child process by the test below; does nothing when run on its own.
// JUCE's reader takes a settings file's bytes for UTF-8 unchecked: text that is not (a file
// edited in another encoding, a damaged byte) keeps its settings, rewritten as UTF-8, and
// the original is kept beside it; well-formed UTF-8 is read untouched.
TEST_F (VLSettingsTest, SettingsFilesThatAreNotUtf8KeepTheirValuesRewrittenAsUtf8)
{
    ASSERT_TRUE (getUserDataFolder().isDirectory());

    // Takes the size explicitly; the callers pass sizeof - 1 to leave out the literal's
    // terminating zero.
    const auto bytesOf = [] (const char* text, size_t size) { return juce::MemoryBlock (text, size); };
    const char utf8[] = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/><VALUE name=\"name\" val=\"Gr\xc3\xbc\xc3\x9f\"/></PROPERTIES>\n";
    // The same text as above with its two non-ASCII letters as single bytes, FC and DF, which are
    // not valid UTF-8 here.
    const char windows1252[] = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/><VALUE name=\"name\" val=\"Gr\xfc\xdf\"/></PROPERTIES>\n";
    // Text JUCE's parser loops on once its CR goes (a processing instruction followed by text).
    const char loopBehindCr[] = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/>\xff<??\r>text</PROPERTIES>\n";
    // The value itself is valid UTF-8, but the FF bytes make the file as a whole invalid. Read as
    // Windows-1252, C3 BC becomes two characters, written in UTF-8 as C3 83 C2 BC, and C3 9F
    // likewise becomes C3 83 C5 B8, as the table below expects.
    const char strayBytes[] = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"maxVoices\" val=\"64\"/><VALUE name=\"name\" val=\"Gr\xc3\xbc\xc3\x9f\"/></PROPERTIE\xff\xff\xff\xffS>\n";

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String name;   // the value read back
        // Whether the original bytes must be found in "Test.xml.bad" afterwards.
        bool kept;
    };

    const Case cases[] = {
        { "UTF-8", bytesOf (utf8, sizeof (utf8) - 1), juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"), false },
        { "empty", {}, {}, false },
        { "not UTF-8, and refused as it is", bytesOf (loopBehindCr, sizeof (loopBehindCr) - 1), {}, true },
        { "Windows-1252", bytesOf (windows1252, sizeof (windows1252) - 1), juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"), true },
        // Not UTF-8 as a whole, so read as Windows-1252 throughout, as every text file is.
        { "stray bytes in a closing tag", bytesOf (strayBytes, sizeof (strayBytes) - 1), juce::CharPointer_UTF8 ("Gr\xc3\x83\xc2\xbc\xc3\x83\xc5\xb8"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // JUCE deletes a file it is asked to fill with nothing.
        ASSERT_TRUE (c.bytes.isEmpty() ? settingsFile().create().wasOk() && settingsFile().existsAsFile()
                                       : settingsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        {
            VLSettings settings ("Test.xml", shortDelayMs);
            auto* values = settings.getUserSettings();
            // An empty name in the table also marks the cases where no setting can be read, so
            // those expect the default.
            EXPECT_EQ (values->getIntValue ("maxVoices", 100), c.name.isEmpty() ? 100 : 64);
            EXPECT_EQ (values->getValue ("name"), c.name);
        }

        const auto kept = settingsFile().getSiblingFile ("Test.xml.bad");
        EXPECT_EQ (kept.existsAsFile(), c.kept);

        if (c.kept)
        {
            juce::MemoryBlock keptBytes;
            ASSERT_TRUE (kept.loadFileAsData (keptBytes));
            EXPECT_EQ (keptBytes, c.bytes);
            // Frees the plain ".bad" name, which the next case checks again.
            ASSERT_TRUE (kept.deleteFile());
        }

        // There may be nothing to delete: a refused file has been moved aside, and no change was
        // made that would write a new one.
        settingsFile().deleteFile();
    }
}

// Uses no fixture, which would set up a temporary folder of its own; the path comes from the
// parent instead.
TEST (VLSettingsChildProcess, WriteKeys)
{
    const auto file = juce::SystemStats::getEnvironmentVariable ("VL_SETTINGS_CHILD_FILE", {});
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("VL_SETTINGS_CHILD_PREFIX", {});

    if (file.isEmpty() || prefix.isEmpty())
        GTEST_SKIP() << "only used as a child process";

    auto options = VLSettings::makeDefaultOptions();
    options.millisecondsBeforeSaving = 0;
    VLSettingsFile settings (juce::File (file), options);

    // The parent counts on exactly 25 keys from each child.
    for (int k = 0; k < 25; ++k)
        settings.setValue (prefix + juce::String (k), k);
}

TEST_F (VLSettingsTest, ConcurrentSavesFromSeveralProcessesLoseNothing)
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // Lives until the end of the test, so every child inherits the same path.
    vltest::ScopedEnvironmentVariable fileVariable ("VL_SETTINGS_CHILD_FILE", settingsFile().getFullPathName().toRawUTF8());
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    for (int p = 0; p < 4; ++p)
    {
        // A child gets its environment when it starts, so the prefix has to be set before start()
        // and may change for the next child while this one is running.
        vltest::ScopedEnvironmentVariable prefix ("VL_SETTINGS_CHILD_PREFIX", ("process" + juce::String (p) + "_").toRawUTF8());
        auto child = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (child->start (juce::StringArray { executable, "--gtest_filter=VLSettingsChildProcess.WriteKeys" }, 0));
        children.push_back (std::move (child));
    }

    for (auto& child : children)
    {
        ASSERT_TRUE (child->waitForProcessToFinish (60000));
        // A skipped test also exits with 0, so it is the element count below that proves the
        // children wrote their keys.
        EXPECT_EQ (child->getExitCode(), 0u);
    }

    auto xml = readFileXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 4 * 25);
}
} // namespace
