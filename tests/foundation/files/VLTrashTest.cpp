/*
 * Checks that moving an item to the trash puts it under files and writes a matching record under
 * info, the layout of the freedesktop.org trash. The fixture redirects XDG_DATA_HOME, so the real
 * trash of the account stays untouched. Tests create items in a work folder, move them, and then
 * inspect the source, the trashed entry and its record together. A failed move must leave no
 * record behind.
 */
#include <foundation/files/VLTrash.h>
#include <gtest/gtest.h>
#include <support/VLScopedEnvironmentVariable.h>
#include <support/VLTestSupport.h>

#include <regex>

namespace
{
/** A fresh data folder, so the trash starts out missing as in a new account. */
class Trash : public ::testing::Test
{
protected:
    juce::File trash() const { return temp.getChildFile ("data/Trash"); }
    juce::File files() const { return trash().getChildFile ("files"); }
    juce::File info() const  { return trash().getChildFile ("info"); }

    // Can be called again with the same name once the earlier folder has been moved away, which
    // gives a second item with an equal name.
    juce::File makeFolder (const juce::String& name) const
    {
        const auto folder = temp.getChildFile ("work").getChildFile (name);
        folder.getChildFile ("inner").createDirectory();
        folder.getChildFile ("inner/sample.wav").replaceWithText ("data");
        return folder;
    }

    vltest::ScopedTempFolder temp;
    // Declared after temp because its value is a path inside that folder.
    vltest::ScopedEnvironmentVariable dataHome { "XDG_DATA_HOME", temp.getChildFile ("data").getFullPathName().toRawUTF8() };
};

TEST_F (Trash, AFolderMovesIntoAFreshTrashWithARecordOfWhereAndWhen)
{
    ASSERT_FALSE (trash().exists());
    const auto folder = makeFolder ("My Strings #1");

    ASSERT_TRUE (moveToTrash (folder));

    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (getHomeTrashFolder(), trash());
    EXPECT_EQ (files().getChildFile ("My Strings #1/inner/sample.wav").loadFileAsString(), "data");

    // trim() removes the line end that closes the file, which could otherwise count as an empty
    // fourth line.
    const auto lines = juce::StringArray::fromLines (info().getChildFile ("My Strings #1.trashinfo").loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "[Trash Info]");
    // The record escapes the name, with a space as %20 and # as %23, while the entry under files
    // keeps it plain. The parent path is compared unescaped, so it must hold no characters that
    // need escaping.
    EXPECT_EQ (lines[1], "Path=" + folder.getParentDirectory().getFullPathName() + "/My%20Strings%20%231");
    // The time varies from run to run, so only its form is checked.
    EXPECT_TRUE (std::regex_match (lines[2].toStdString(), std::regex (R"(DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << lines[2];
}

TEST_F (Trash, ItemsOfTheSameNameKeepTheirOwnEntriesAndRecords)
{
    const auto first = makeFolder ("Piano");
    ASSERT_TRUE (moveToTrash (first));

    const auto second = makeFolder ("Piano");
    // The marker tells the second folder from the first, whose other contents are the same.
    second.getChildFile ("marker").create();
    ASSERT_TRUE (moveToTrash (second));

    EXPECT_FALSE (files().getChildFile ("Piano/marker").exists());
    // The later item gets the number, and its record takes the same changed name, so entry and
    // record still belong together.
    EXPECT_TRUE (files().getChildFile ("Piano.2/marker").exists());
    EXPECT_TRUE (info().getChildFile ("Piano.trashinfo").existsAsFile());
    EXPECT_TRUE (info().getChildFile ("Piano.2.trashinfo").existsAsFile());
}

TEST_F (Trash, ALinkIsMovedItselfAndWhatItPointsToStays)
{
    const auto target = makeFolder ("Target");
    const auto link = temp.getChildFile ("work/Link");
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    ASSERT_TRUE (moveToTrash (link));

    EXPECT_TRUE (target.getChildFile ("inner/sample.wav").existsAsFile());
    // The target still exists, so a link left behind would make exists() true.
    EXPECT_FALSE (link.exists());
    EXPECT_TRUE (files().getChildFile ("Link").isSymbolicLink());
}

TEST_F (Trash, AMissingPathCountsAsDoneAndAnItemThatCannotMoveLeavesNoRecord)
{
    EXPECT_TRUE (moveToTrash (temp.getChildFile ("work/never there")));
    EXPECT_TRUE (moveToTrash (juce::File()));

    // The trash itself cannot go into the trash.
    makeFolder ("Piano");
    ASSERT_TRUE (moveToTrash (temp.getChildFile ("work/Piano")));
    // The data folder contains the trash, so this move would put a folder inside itself.
    EXPECT_FALSE (moveToTrash (temp.getChildFile ("data")));
    EXPECT_TRUE (trash().isDirectory());
    // The one record belongs to Piano; a second would be left over from the refused move.
    EXPECT_EQ (info().getNumberOfChildFiles (juce::File::findFiles), 1);
}
} // namespace
