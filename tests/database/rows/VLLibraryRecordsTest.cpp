/*
 * Pins the field values a fresh row record starts with, and the text that blobs, URLs and strings
 * become when written to a column and read back.
 */
#include <database/rows/VLColumnText.h>
#include <database/rows/VLLibraryRecords.h>

#include <gtest/gtest.h>

TEST (VLLibraryRecords, DefaultsMeanNoSuchRow)
{
    EXPECT_EQ (VLSampleLibraryRecord().sampleLibraryId, -1);
    EXPECT_EQ (VLPresetRecord().presetId, -1);
    EXPECT_EQ (VLPresetRecord().sampleLibraryId, -1);
    EXPECT_EQ (VLProductRecord().id, -1);
    EXPECT_EQ (VLProductRecord().productId, -1);
    EXPECT_EQ (VLProductRecord().publisherId, -1);
    EXPECT_EQ (VLProductRecord().price, 0.0f);
    EXPECT_EQ (VLTempDirectoryRecord().tempDirectoryId, -1);
    EXPECT_EQ (VLSettingRecord().id, -1);
    EXPECT_TRUE (VLSampleLibraryRecord().version.isZero());
    EXPECT_FALSE (VLPresetRecord().isFavorite);
}

TEST (VLLibraryRecords, ColumnTextConversions)
{
    juce::MemoryBlock bookmark;
    // The text starts with the byte count and a point, so an empty block gives "0." and not an
    // empty string.
    EXPECT_EQ (toColumnText (bookmark), "0.");

    // The byte 0xff cannot occur in UTF-8, so this round trip needs a real binary encoding.
    bookmark.append ("\x01\x02\xff", 3);
    juce::MemoryBlock read;
    fromColumnText (read, toColumnText (bookmark));
    EXPECT_EQ (read, bookmark);

    const juce::URL folder (juce::File ("/libs/My Strings.vlbundle"));
    juce::URL url;
    fromColumnText (url, toColumnText (folder));
    EXPECT_EQ (url, folder);
    EXPECT_EQ (url.getLocalFile(), juce::File ("/libs/My Strings.vlbundle"));

    // The query is dropped: "?b=1" does not reach the column.
    EXPECT_EQ (toColumnText (juce::URL ("https://example.invalid/a?b=1")), "https://example.invalid/a");

    juce::String name;
    fromColumnText (name, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ (name, juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (toColumnText (name), "\xc3\xa9t\xc3\xa9");
}
