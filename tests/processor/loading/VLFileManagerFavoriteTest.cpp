/*
 * Toggles the favourite mark through a file manager tied to a small database, then compares the
 * stored row with the values that publish it. A test picks the row by setting currentPresetId
 * before it toggles. When the row exists, its flag flips, currentPresetIsFavorite takes the new
 * state and presetReady becomes true. Without a row or a database, both values stay as they were.
 */
#include "database/access/VLDatabase.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class FileManagerFavoriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the database the processor gave its file manager, so the toggle writes to the
        // one the tests read.
        fileManager.database = &database;
        presetId = database.addOrUpdatePreset ("Pad", juce::URL (temp.getChildFile ("Pad.vlpreset")), -1, {}, {});
        ASSERT_GT (presetId, 0);
    }

    bool storedFavourite() { return database.getPreset (presetId).isFavorite; }

    vltest::ScopedTempFolder temp;
    // Declared before the processor, so it outlives the file manager that points to it.
    VLDatabase database { {}, temp.getChildFile ("SampleLibrary.db") };
    VLAudioProcessor processor;
    VLFileManager& fileManager { processor.fileManager };
    int presetId = -1;
};

TEST_F (FileManagerFavoriteTest, TogglingFlipsTheCurrentPresetsRowAndTheValuesShowIt)
{
    fileManager.currentPresetId = presetId;

    for (const auto expected : { true, false })
    {
        // Reset in each round, so the true expected below must come from this toggle.
        fileManager.progress.presetReady = false;
        fileManager.toggleCurrentPresetFavorite();

        EXPECT_EQ (storedFavourite(), expected);
        EXPECT_EQ ((bool) fileManager.currentPresetIsFavorite.getValue(), expected);
        EXPECT_TRUE ((bool) fileManager.progress.presetReady.getValue());
    }
}

TEST_F (FileManagerFavoriteTest, WithoutARowTheDatabaseKnowsNothingChanges)
{
    // The last id is positive but has no row, so testing the sign would not be enough.
    const int ids[] = { -1, 0, presetId + 100 };

    for (const auto id : ids)
    {
        fileManager.currentPresetId = id;
        // A text that no toggle would write, so even setting the value to false would be noticed.
        fileManager.currentPresetIsFavorite = "untouched";
        fileManager.progress.presetReady = "untouched";

        fileManager.toggleCurrentPresetFavorite();

        EXPECT_EQ (fileManager.currentPresetIsFavorite.getValue().toString(), "untouched") << id;
        EXPECT_EQ (fileManager.progress.presetReady.getValue().toString(), "untouched") << id;
        EXPECT_FALSE (storedFavourite()) << id;
    }

    // A row removed after it became current.
    fileManager.currentPresetId = presetId;
    database.removePreset (presetId);
    fileManager.toggleCurrentPresetFavorite();
    EXPECT_EQ (fileManager.currentPresetIsFavorite.getValue().toString(), "untouched");
    EXPECT_EQ (database.getPreset (presetId).presetId, -1);

    // And a file manager without a database.
    fileManager.database = nullptr;
    fileManager.toggleCurrentPresetFavorite();
    EXPECT_EQ (fileManager.currentPresetIsFavorite.getValue().toString(), "untouched");
}
} // namespace
