// The sample-library folder: resolved from the settings at start-up, chosen by the
// user, and shown in the desktop's file browser.

#include "foundation/files/VLFolders.h"
#include "processor/core/VLAudioProcessor.h"
#include "processor/library/VLSampleLibraryFolder.h"
#include "support/VLFakeFileBrowser.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The processor is built as a member, so the start-up resolution has already run when a test body
// begins. With no folder stored it has made the default folder and set the status to 3, which the
// tests take as their starting point.
class SampleLibraryFolder : public ::testing::Test
{
protected:
    // The processor still exists here, since members are destroyed after TearDown. The default
    // folder lies outside scratch, so it needs this deletion of its own.
    void TearDown() override
    {
        getDefaultSampleLibraryFolder().deleteRecursively();
    }

    VLFileManager& fileManager()        { return processor->fileManager; }
    juce::PropertiesFile& settings()    { return *processor->pluginSettings.getUserSettings(); }

    // Held by pointer so that a test can destroy the processor and build another over the same
    // settings, which stands for a restart.
    std::unique_ptr<VLAudioProcessor> processor = std::make_unique<VLAudioProcessor>();
    vltest::ScopedTempFolder scratch;
};

// Keeps the folders in the order they were announced, so comparing the whole array checks the
// number of calls as well as the value.
struct RecordingListener : public VLFileManager::Listener
{
    void sampleLibraryDirectoryChanged (const juce::File& folder) override   { folders.add (folder); }
    juce::Array<juce::File> folders;
};

TEST_F (SampleLibraryFolder, TheStoredSettingDecidesTheFolderAndWhetherTheUserIsAsked)
{
    // The table needs these three folders on disk. "gone", "Not There", "a" and "x\y" are
    // deliberately not made: the rows expecting status 2 depend on it, and "a" being absent means
    // the climb "a/../b" has to be resolved from the text of the path alone.
    const auto defaultFolder = getDefaultSampleLibraryFolder();
    const auto odd = scratch.getChildFile ("Lib $HOME \"quoted\" 'single' & more");
    ASSERT_TRUE (odd.createDirectory().wasOk());
    ASSERT_TRUE (home().getChildFile ("My Libraries").createDirectory().wasOk());
    ASSERT_TRUE (scratch.getChildFile ("b").createDirectory().wasOk());

    struct Case
    {
        const char* what;
        // An empty optional removes the key, while an empty string is written as a value. Both
        // have to lead to the default folder and status 3.
        std::optional<juce::String> stored;     // none: no key at all
        juce::File expectedFolder;
        // In this table 0 means the folder is there or was made again, 2 that a chosen folder is
        // missing, and 3 that the default was taken because nothing was chosen.
        int expectedStatus;
        bool expectExists;
    };

    const Case cases[] =
    {
        { "no key: the default folder, made, and the user is asked", std::nullopt, defaultFolder, 3, true },
        { "an empty key reads as none", juce::String(), defaultFolder, 3, true },
        { "a chosen folder that was deleted stays chosen and is not made",
          scratch.getChildFile ("gone").getFullPathName(), scratch.getChildFile ("gone"), 2, false },
        { "the default folder chosen and deleted is made again",
          defaultFolder.getFullPathName(), defaultFolder, 0, true },
        { "the placeholder and a backslash: below the home folder",
          "%USERPROFILE%\\My Libraries", home().getChildFile ("My Libraries"), 0, true },
        { "the placeholder naming a missing folder",
          "%USERPROFILE%/Not There", home().getChildFile ("Not There"), 2, false },
        { "blanks, dollars and quotes are plain characters", odd.getFullPathName(), odd, 0, true },
        { "a climb out of a folder resolves", scratch.getChildFile ("a").getFullPathName() + "/../b",
          scratch.getChildFile ("b"), 0, true },
        { "a backslash without the placeholder is part of a name",
          scratch.getFolder().getFullPathName() + "/x\\y", juce::File (scratch.getFolder().getFullPathName() + "/x\\y"), 2, false },
    };

    // All rows run on the same processor and settings, so each pass first puts back whatever an
    // earlier row may have changed.
    for (const auto& c : cases)
    {
        // With the default folder gone beforehand, finding it after the call proves that this call
        // made it.
        defaultFolder.deleteRecursively();

        if (c.stored)
            settings().setValue ("sampleLibraryDirectory", *c.stored);
        else
            settings().removeValue ("sampleLibraryDirectory");

        // Clears the 3 left by the constructor or the row before, which could otherwise pass for a
        // fresh result.
        fileManager().getProgress().sampleLibraryFolderStatus = 0;
        fileManager().initialiseSampleLibraryDirectory();

        EXPECT_EQ (fileManager().sampleLibraryFolder, c.expectedFolder) << c.what;
        EXPECT_EQ (fileManager().getProgress().sampleLibraryFolderStatus, c.expectedStatus) << c.what;
        EXPECT_EQ (c.expectedFolder.isDirectory(), c.expectExists) << c.what;
        // The bundle path follows the resolved folder even when that folder does not exist.
        EXPECT_EQ (fileManager().defaultLibraryBundle, c.expectedFolder.getChildFile ("Quillmere.vlbundle")) << c.what;
        // The default folder may be made only when it is the one resolved. For the "gone" row, for
        // example, it must still be absent afterwards.
        EXPECT_EQ (defaultFolder.isDirectory(), c.expectedFolder == defaultFolder) << c.what;
    }
}

TEST_F (SampleLibraryFolder, AChosenFolderIsStoredAsWrittenAndFoundAgainAtTheNextStart)
{
    RecordingListener listener;
    fileManager().addListener (&listener);
    // Kept for comparison, because choosing a folder while running must leave the bundle path
    // alone; it is derived again at the next start.
    const auto bundleBefore = fileManager().defaultLibraryBundle;
    ASSERT_EQ (fileManager().getProgress().sampleLibraryFolderStatus, 3);
    ASSERT_TRUE (home().getChildFile ("Chosen Libraries").createDirectory().wasOk());

    fileManager().setSampleLibraryDirectory ("%USERPROFILE%/Chosen Libraries", {});

    EXPECT_EQ (fileManager().sampleLibraryFolder, home().getChildFile ("Chosen Libraries"));
    EXPECT_EQ (fileManager().getProgress().sampleLibraryFolderStatus, 0);
    EXPECT_EQ (fileManager().defaultLibraryBundle, bundleBefore);       // fixed at start-up
    // One entry, already resolved below the home folder: listeners receive the real folder and not
    // the text with the placeholder.
    EXPECT_EQ (listener.folders, juce::Array<juce::File> { home().getChildFile ("Chosen Libraries") });
    EXPECT_EQ (settings().getValue ("sampleLibraryDirectory"), "%USERPROFILE%/Chosen Libraries");
    // No URL was passed, so one is derived from the text as written. The placeholder is not
    // resolved here; the text counts as a path relative to the working directory.
    EXPECT_EQ (settings().getValue ("sampleLibraryUrl"),
               juce::URL (juce::File::getCurrentWorkingDirectory().getChildFile ("%USERPROFILE%/Chosen Libraries")).toString (false));

    // Written at once, not a few seconds later.
    const auto onDisk = juce::parseXML (processor->pluginSettings.getSettingsFile());
    // The file is parsed afresh because the settings object in memory would return the new value
    // whether or not it had been saved. A missing or malformed file gives null, so this must hold
    // before the text is read.
    ASSERT_NE (onDisk, nullptr);
    EXPECT_TRUE (onDisk->toString().contains ("%USERPROFILE%/Chosen Libraries"));

    // The listener lives on the stack and the file manager goes with the processor below, so it is
    // unregistered while both still exist.
    fileManager().removeListener (&listener);
    // Destroyed before the next one is built. Assigning the new processor directly would construct
    // it while the old one was still alive, unlike a real restart.
    processor.reset();
    processor = std::make_unique<VLAudioProcessor>();

    EXPECT_EQ (fileManager().sampleLibraryFolder, home().getChildFile ("Chosen Libraries"));
    EXPECT_EQ (fileManager().getProgress().sampleLibraryFolderStatus, 0);
    EXPECT_EQ (fileManager().defaultLibraryBundle, home().getChildFile ("Chosen Libraries/Quillmere.vlbundle"));
}

TEST_F (SampleLibraryFolder, AGivenUrlIsStoredAsItIs)
{
    // The escaped blank shows that the URL is stored letter for letter, while the folder comes
    // from the separate plain path.
    const juce::String url ("file:///mnt/Shared%20Drive/Libraries");
    fileManager().setSampleLibraryDirectory ("/mnt/Shared Drive/Libraries", url);

    EXPECT_EQ (settings().getValue ("sampleLibraryUrl"), url);
    EXPECT_EQ (fileManager().sampleLibraryFolder, juce::File ("/mnt/Shared Drive/Libraries"));
}

TEST_F (SampleLibraryFolder, OnlyAnExistingFolderIsShown)
{
    vltest::FakeFileBrowser browser;
    // A shell would act on the quotes and the $(...), so this name shows whether the path reaches
    // the file browser as plain data.
    const auto chosen = scratch.getChildFile ("Chosen \"Libraries\" $(touch x)");
    ASSERT_TRUE (chosen.createDirectory().wasOk());

    // The missing folder is requested first. If it were shown too, two starts would be recorded
    // instead of one.
    fileManager().sampleLibraryFolder = scratch.getChildFile ("missing");
    fileManager().showSampleLibraryFolder();

    fileManager().sampleLibraryFolder = chosen;
    fileManager().showSampleLibraryFolder();

    // Waiting for one start returns as soon as the first arrives; the extra 100 ms of messages
    // give an unwanted second one time to show up.
    ASSERT_TRUE (browser.waitForStarts (1));
    vltest::pumpMessagesFor (100);

    const auto starts = browser.getStarts();
    ASSERT_EQ (starts.size(), 1);
    // The whole path is a single argument, with no quoting added and nothing split at the blanks.
    EXPECT_EQ (starts[0], juce::StringArray (chosen.getFullPathName()));
}
} // namespace

TEST_F (SampleLibraryFolder, TheCurrentPresetsFolderIsShownOnlyOnceAPresetIsLoaded)
{
    vltest::FakeFileBrowser browser;
    const auto folder = scratch.getChildFile ("Presets \"quoted\" $(touch x)");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto preset = folder.getChildFile ("Plain.vlpreset");
    ASSERT_TRUE (preset.replaceWithText ("<Vellichordium><groups/></Vellichordium>"));

    // Before any load the preset folder is only the working folder.
    fileManager().openCurrentPresetFolder();

    ASSERT_TRUE (fileManager().openFile (juce::URL (preset), false, false, VLLoadingProgress::originUser).succeeded);
    // The load goes on after openFile has returned, so the request for the preset's folder waits
    // until it has settled.
    vltest::pumpMessagesUntil ([this] { return fileManager().isLoadSettled(); });
    fileManager().openCurrentPresetFolder();

    // The expected start must be recorded before the folder is deleted, or the two would race.
    ASSERT_TRUE (browser.waitForStarts (1));

    // A folder that has gone is not shown.
    ASSERT_TRUE (folder.deleteRecursively());
    fileManager().openCurrentPresetFolder();
    vltest::pumpMessagesFor (100);

    const auto starts = browser.getStarts();
    // Three requests, one start: those before the load and after the deletion add nothing.
    ASSERT_EQ (starts.size(), 1);
    EXPECT_EQ (starts[0], juce::StringArray (folder.getFullPathName()));
}
