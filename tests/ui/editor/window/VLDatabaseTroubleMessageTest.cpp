// Trouble with the library database reaches the user once, as a message in the editor:
// trouble found while the processor starts waits for the first editor.

#include "VLEditorTestFixture.h"

#include "database/access/VLDatabase.h"

#include <sqlite3.h>

namespace
{
/** The user-data folder's database replaced by something that cannot be opened, for the
    test's lifetime. */
class UnusableDatabaseFile
{
public:
    UnusableDatabaseFile()
    {
        file.deleteFile();
        EXPECT_TRUE (file.replaceWithText (juce::String::repeatedString ("Not a database. ", 200)));
    }

    ~UnusableDatabaseFile() { file.deleteFile(); }

    const juce::File file = VLDatabase::getDefaultDatabaseFile();
};

int countContaining (const juce::StringArray& texts, const juce::String& part)
{
    int count = 0;

    for (const auto& text : texts)
        if (text.contains (part))
            ++count;

    return count;
}
} // namespace

TEST (VLDatabaseTroubleMessage, ADatabaseThatCannotBeOpenedIsShownOnceWhenTheFirstEditorOpens)
{
    UnusableDatabaseFile unusable;
    const auto expected = "The library database \"" + unusable.file.getFullPathName() + "\" cannot be opened (file is not a database).";

    auto processor = vltest::makePluginProcessor();

    // Not a first run: the welcome and folder questions of the editor's first tick would
    // replace the message, and whether they come depends on what ran before in this process.
    processor->settings->setValue ("welcomeScreenAlreadyShown", true);
    processor->fileManager.progress.sampleLibraryFolderStatus = 0;
    processor->database.getAllProducts();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    auto& overlay = dynamic_cast<VLAudioProcessorEditor&> (*editor).getModalManager();
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! overlay.getShownModals().empty(); }));
    vltest::pumpMessagesFor (50);

    const auto shown = vltest::shownMessages (overlay);
    EXPECT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
    EXPECT_EQ (countContaining (shown, expected), 1) << shown.joinIntoString ("\n");

    // Later failures and later editors show nothing more.
    processor->database.addTempDirectory ("/tmp/x");
    editor.reset();
    editor.reset (processor->createEditorIfNeeded());
    vltest::pumpMessagesFor (50);
    EXPECT_TRUE (dynamic_cast<VLAudioProcessorEditor&> (*editor).getModalManager().getShownModals().empty());
}

TEST_F (VLEditorTest, ADatabaseLockedWhileTheEditorIsOpenIsShownAtOnce)
{
    auto& overlay = openEditor().getModalManager();
    ASSERT_TRUE (processor->database.addTempDirectory ("/tmp/before"));

    sqlite3* holder = nullptr;
    ASSERT_EQ (sqlite3_open (processor->database.getDatabaseFile().getFullPathName().toRawUTF8(), &holder), SQLITE_OK);
    ASSERT_EQ (sqlite3_exec (holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    processor->database.getAllTempDirectories();
    processor->database.getAllProducts();

    sqlite3_exec (holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close (holder);

    const auto shown = vltest::shownMessages (overlay);
    EXPECT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
    EXPECT_EQ (countContaining (shown, "\" is locked by another program."), 1) << shown.joinIntoString ("\n");
}
