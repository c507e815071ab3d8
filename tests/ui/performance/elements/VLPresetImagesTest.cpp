/*
 * Checks how images for a preset are recognised, decoded and found on disk. The first two tests
 * work on blocks in memory: readDimensions() takes the size from the header alone, and decode()
 * gives a null image when the header cannot be read or claims too many pixels. The fixture test
 * goes through find(), which looks in the preset folder before the library and hands the same
 * pixels to everyone asking for the same file.
 */
#include "ui/performance/elements/VLPresetImages.h"

#include "processor/core/VLAudioProcessor.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

using namespace vltest::panel;

namespace
{
juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

/** A well-formed 5 x 4 GIF: JUCE's GIF reader crashes on damaged ones, so GIFs are not read. */
juce::MemoryBlock makeGif()
{
    const juce::uint8 bytes[] = { 'G', 'I', 'F', '8', '9', 'a', 5, 0, 4, 0, 0x80, 0, 0,
                                  0, 0, 0, 255, 255, 255,                           // two global colours
                                  '!', 0xf9, 4, 0, 0, 0, 0, 0,                      // graphics control extension
                                  ',', 0, 0, 0, 0, 5, 0, 4, 0, 0,                   // the frame
                                  2, 2, 0x4c, 0x01, 0, ';' };
    return { bytes, sizeof (bytes) };
}
} // namespace

TEST (VLPresetImagesHeaders, TheSizeIsReadFromPngAndJpegHeadersOnly)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // Width and height differ, so a reader that swapped them would be noticed.
    const juce::Image image (juce::Image::RGB, 37, 19, true);

    struct Case { const char* name; juce::MemoryBlock data; bool readable; int width, height; };
    const auto pngData = encode (png, image);
    // A PNG keeps its width in bytes 16 to 19 and its height in bytes 20 to 23, so a copy cut to
    // 20 bytes has a width but no height. The text case starts like a GIF and has nothing usable
    // after that.
    const Case cases[] = {
        { "png", pngData, true, 37, 19 },
        { "jpeg", encode (jpeg, image), true, 37, 19 },
        { "gif", makeGif(), false, 0, 0 },
        { "png cut in its header", juce::MemoryBlock (pngData.getData(), 20), false, 0, 0 },
        { "text", juce::MemoryBlock ("GIF87a but no more", 18), false, 0, 0 },
        { "empty", {}, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        EXPECT_EQ (VLPresetImages::readDimensions (c.data.getData(), c.data.getSize(), width, height), c.readable) << c.name;

        if (c.readable)
        {
            EXPECT_EQ (width, c.width) << c.name;
            EXPECT_EQ (height, c.height) << c.name;
            EXPECT_TRUE (VLPresetImages::decode (c.data).isValid()) << c.name;
        }
        else
        {
            EXPECT_TRUE (VLPresetImages::decode (c.data).isNull()) << c.name;
        }
    }
}

TEST (VLPresetImagesHeaders, AnImageTooLargeToHoldIsNotDecoded)
{
    // A 2 x 2 JPEG whose frame header claims 65 000 x 65 000 pixels.
    juce::JPEGImageFormat jpeg;
    // The encoder supplies a complete JPEG, of which only the size fields are then overwritten.
    auto data = encode (jpeg, juce::Image (juce::Image::RGB, 2, 2, true));
    auto* bytes = static_cast<juce::uint8*> (data.getData());

    // Starts after the two-byte start marker and stops early enough for bytes[i + 8] to stay
    // inside the block.
    for (size_t i = 2; i + 9 < data.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            // After the marker 0xff 0xc0 come two length bytes and one precision byte, then the
            // height at i + 5 and the width at i + 7, high byte first. 0xfd x 256 + 0xe8 = 65000.
            bytes[i + 5] = bytes[i + 7] = 0xfd;
            bytes[i + 6] = bytes[i + 8] = 0xe8;
            break;
        }

    int width = 0, height = 0;
    // The header itself is valid, so its size is still reported; it is decode() that has to turn
    // down the 4.2 billion pixels. The width also proves that the loop found the header.
    ASSERT_TRUE (VLPresetImages::readDimensions (data.getData(), data.getSize(), width, height));
    EXPECT_EQ (width, 65000);
    EXPECT_TRUE (VLPresetImages::decode (data).isNull());
}

namespace
{
class VLPresetImagesTest : public VLPerformanceTest
{
protected:
    VLPresetImagesTest()
    {
        // The two folders lie side by side, so one relative path can exist in both.
        processor.fileManager.presetFolder = temp.getChildFile ("Preset");
        processor.fileManager.samplePath = temp.getChildFile ("Library");
    }

    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
};
} // namespace

TEST_F (VLPresetImagesTest, ImagesAreLookedUpBesideThePresetThenInTheLibraryAndShared)
{
    // The widths 4, 8 and 16 tell which of the three files was found.
    ASSERT_TRUE (writePng (juce::Image (juce::Image::ARGB, 4, 4, true), temp.getChildFile ("Preset/Images/knob.png")));
    ASSERT_TRUE (writePng (juce::Image (juce::Image::ARGB, 8, 8, true), temp.getChildFile ("Library/Images/knob.png")));
    ASSERT_TRUE (writePng (juce::Image (juce::Image::ARGB, 16, 16, true), temp.getChildFile ("Library/Images/face.png")));

    // The backslash counts as a folder separator. Width 4 rather than 8 shows that the preset's
    // own copy wins, and the image is kept so that its pixels can be compared below.
    const auto beside = VLPresetImages::find (processor.fileManager, "Images\\knob.png");
    EXPECT_EQ (beside.getWidth(), 4);
    EXPECT_EQ (VLPresetImages::find (processor.fileManager, "Images/face.png").getWidth(), 16);

    // Every element naming the same file shares one decoded image.
    EXPECT_EQ (VLPresetImages::find (processor.fileManager, "Images/knob.png").getPixelData(), beside.getPixelData());

    // An empty path, a missing file, a folder and a path that climbs out of the preset folder to
    // no file all give a null image.
    for (const auto* path : { "", "Images/missing.png", "Images", "../Library/Images/none.png" })
        EXPECT_TRUE (VLPresetImages::find (processor.fileManager, path).isNull()) << path;
}
