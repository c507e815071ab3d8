/*
 * Checks the PNG and JPEG readers against JUCE's own decoders and against broken or oversized
 * input. A table pairs each reader with the JUCE format that writes its test data, so the tests
 * run the same steps for both. Images are encoded in memory, handed to the reader whole, cut,
 * altered or with tight limits, and the result is compared or checked for being null.
 */
#include "foundation/images/VLJpegReader.h"
#include "foundation/images/VLPngReader.h"

#include "../VLPanelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int maxSide = 16384;
// 67 108 864 pixels, for example 8192 x 8192. A square of 16384 would keep to the side limit and
// still be four times too large here, so the two limits are independent.
constexpr juce::int64 maxPixels = 1 << 26;

using Reader = std::function<juce::Image (const juce::MemoryBlock&)>;

struct Format
{
    const char* name;
    // Makes a fresh JUCE format object on each call; encode uses it to write the test data.
    std::function<std::unique_ptr<juce::ImageFileFormat>()> make;
    Reader read;
};

const Format formats[] = {
    { "PNG", [] { return std::make_unique<juce::PNGImageFormat>(); },
      [] (const juce::MemoryBlock& data) { return VLPngReader::read (data.getData(), data.getSize(), maxSide, maxPixels); } },
    { "JPEG", [] { return std::make_unique<juce::JPEGImageFormat>(); },
      [] (const juce::MemoryBlock& data) { return VLJpegReader::read (data.getData(), data.getSize(), maxSide, maxPixels); } },
};

juce::MemoryBlock encode (const Format& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // A gtest ASSERT needs a function returning void, so a failed write is recorded and the bytes
    // written so far are still returned.
    EXPECT_TRUE (format.make()->writeImageToStream (image, out));
    return out.getMemoryBlock();
}

// Exact comparison without tolerance. Two null images would count as equal, which is why the
// caller asserts first that its image is valid.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (VLImageReadersTest, IntactFilesReadAsJuceReadsThem)
{
    for (const auto& format : formats)
        for (const auto pixelFormat : { juce::Image::ARGB, juce::Image::RGB })
        {
            SCOPED_TRACE (juce::String (format.name) + (pixelFormat == juce::Image::ARGB ? " from ARGB" : " from RGB"));
            // 37 and 23 are not multiples of 8, so the JPEG's last blocks in each direction are
            // only partly used (37 = 4 * 8 + 5).
            const auto data = encode (format, vltest::panel::makeGradientImage (pixelFormat, 37, 23));
            const auto ours = format.read (data);

            ASSERT_TRUE (ours.isValid());
            // Compared with JUCE's decoding of the same bytes and not with the source image, since
            // JPEG loses detail.
            EXPECT_TRUE (samePixels (ours, juce::ImageFileFormat::loadFrom (data.getData(), data.getSize())));
        }
}

TEST (VLImageReadersTest, DamagedFilesGiveNoImageOrAWholeOneAndNeverCrash)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        // Both kinds of damage start from this one file. The cuts run through the lengths 0, 3, 6
        // and so on, always short of the full size.
        const auto intact = encode (format, vltest::panel::makeGradientImage (juce::Image::ARGB, 60, 40));

        // Cut short anywhere (JUCE's readers crash on these).
        for (size_t length = 0; length < intact.getSize(); length += 3)
            EXPECT_TRUE (format.read (juce::MemoryBlock (intact.getData(), length)).isNull()) << "cut at " << length;

        // Bytes changed anywhere: what still decodes has the size its header gives.
        juce::Random random (11);

        // The generator starts from the same seed for each format, so a failing round can be
        // repeated.
        for (int round = 0; round < 3000; ++round)
        {
            auto damaged = intact;

            // Makes one to three changes. The offset of 2 keeps the first two bytes, and XOR with
            // 1 to 255 alters the byte it hits, though a second hit on the same byte can undo the
            // first.
            for (int changes = 1 + random.nextInt (3); --changes >= 0;)
                static_cast<juce::uint8*> (damaged.getData())[2 + random.nextInt ((int) damaged.getSize() - 2)] ^= (juce::uint8) (1 + random.nextInt (255));

            const auto image = format.read (damaged);

            if (image.isValid())
            {
                // A null image passes too. The cast comes before the multiplication, so the
                // product is worked out in 64 bits.
                ASSERT_LE ((juce::int64) image.getWidth() * image.getHeight(), maxPixels);
            }
        }
    }
}

TEST (VLImageReadersTest, ImagesAboveTheLimitsAreRefused)
{
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        const auto data = encode (format, juce::Image (juce::Image::RGB, 300, 200, true));
        auto read = [&data, &format] (int side, juce::int64 pixels)
        {
            // The readers in the table have their limits built in, so the limits under test need
            // direct calls; the first letter of the name picks the reader.
            return format.name[0] == 'P' ? VLPngReader::read (data.getData(), data.getSize(), side, pixels)
                                         : VLJpegReader::read (data.getData(), data.getSize(), side, pixels);
        };

        // The image has 300 * 200 = 60 000 pixels. One below either limit refuses it, and limits
        // met exactly accept it.
        EXPECT_TRUE (read (299, maxPixels).isNull());
        EXPECT_TRUE (read (maxSide, 300 * 200 - 1).isNull());
        EXPECT_TRUE (read (300, 300 * 200).isValid());
    }

    EXPECT_TRUE (VLPngReader::read (nullptr, 0, maxSide, maxPixels).isNull());
    EXPECT_TRUE (VLJpegReader::read (nullptr, 0, maxSide, maxPixels).isNull());
}
