/*
 * Checks the image blur against a slow reference that computes each output byte straight from the
 * weighted sum. Images are filled with seeded random bytes, read out, blurred in place and read
 * out again, so the comparison is exact and needs no tolerance. Further tests cover uniform
 * images, the premultiplied form of ARGB pixels, and images that a call has to leave alone.
 */
#include "ui/performance/background/VLImageBlur.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Reach of the kernel on each side: 201 weights, rising from 1 to 101 and falling back, that add
// up to 101 * 101 = 10201.
constexpr int radius = 100;

/** The blur computed directly from its definition: every output is the triangular-weighted
    sum of the neighbours within the radius, edge pixels standing in past the edges,
    divided as (sum * 412) >> 22; rows first, then columns of the result. */
std::vector<juce::uint8> blurDirectly (std::vector<juce::uint8> values, int width, int height, int channels)
{
    // Blurs in one direction; indexOf maps line, position and channel to a byte, so the same loops
    // serve rows and columns. In the second call a line is a column x and a position is a row y.
    auto pass = [&] (int lines, int length, auto indexOf)
    {
        // Results are written back into values, so without this snapshot later pixels would sum
        // neighbours that are already blurred.
        const auto source = values;

        for (int line = 0; line < lines; ++line)
            for (int position = 0; position < length; ++position)
                for (int c = 0; c < channels; ++c)
                {
                    juce::uint32 sum = 0;

                    for (int k = -radius; k <= radius; ++k)
                    {
                        // At position 0 the 100 neighbours to the left clamp to pixel 0; in a
                        // one-pixel line all 201 terms read the same pixel.
                        const auto neighbour = juce::jlimit (0, length - 1, position + k);
                        sum += source[indexOf (line, neighbour, c)] * (juce::uint32) (radius + 1 - std::abs (k));
                    }

                    // 412 / 2^22 is slightly more than 1 / 10201, so truncation keeps a flat
                    // area's value: 10201 * 255 * 412 = 1071717060 fits in 32 bits and, shifted by
                    // 22, gives 255.
                    values[indexOf (line, position, c)] = (juce::uint8) ((sum * 412u) >> 22);
                }
    };

    pass (height, width, [&] (int y, int x, int c) { return (size_t) ((y * width + x) * channels + c); });
    pass (width, height, [&] (int x, int y, int c) { return (size_t) ((y * width + x) * channels + c); });
    return values;
}

int channelsOf (juce::Image::PixelFormat format)
{
    return format == juce::Image::ARGB ? 4 : (format == juce::Image::RGB ? 3 : 1);
}

// Packs the channels without row padding, so that two images compare as plain vectors and
// blurDirectly() can index them by width alone.
std::vector<juce::uint8> bytesOf (const juce::Image& image)
{
    const auto channels = channelsOf (image.getFormat());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> bytes;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            for (int c = 0; c < channels; ++c)
                bytes.push_back (pixels.getPixelPointer (x, y)[c]);

    return bytes;
}

/** Random pixels; ARGB ones premultiplied, as JUCE stores them, with transparent patches. */
juce::Image makeRandomImage (juce::Image::PixelFormat format, int width, int height, juce::Random& random)
{
    juce::Image image (format, width, height, true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* pixel = pixels.getPixelPointer (x, y);

            if (format == juce::Image::ARGB)
            {
                // Blocks 7 pixels wide and 5 high get alpha 0 at regular intervals: x 0..6 with y
                // 0..4, for example, then x 28..34 in the same rows.
                const auto alpha = (x / 7 + y / 5) % 4 == 0 ? 0 : random.nextInt (256);
                reinterpret_cast<juce::PixelARGB*> (pixel)->setARGB ((juce::uint8) alpha, (juce::uint8) random.nextInt (256),
                                                                     (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
                reinterpret_cast<juce::PixelARGB*> (pixel)->premultiply();
            }
            else
            {
                for (int c = 0; c < channelsOf (format); ++c)
                    pixel[c] = (juce::uint8) random.nextInt (256);
            }
        }

    return image;
}

const char* nameOf (juce::Image::PixelFormat format)
{
    return format == juce::Image::ARGB ? "ARGB" : (format == juce::Image::RGB ? "RGB" : "single channel");
}
} // namespace

TEST (VLImageBlurTest, EveryFormatAndSizeMatchesTheDirectComputation)
{
    struct Size { int width, height; };
    // One pixel; narrower and shorter than the kernel; wider than it; a single row and column.
    const Size sizes[] = { { 1, 1 }, { 7, 3 }, { 100, 9 }, { 230, 40 }, { 1, 160 }, { 205, 1 } };
    juce::Random random (52);

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
        for (const auto size : sizes)
        {
            SCOPED_TRACE (juce::String (nameOf (format)) + " " + juce::String (size.width) + " x " + juce::String (size.height));
            auto image = makeRandomImage (format, size.width, size.height, random);
            const auto expected = blurDirectly (bytesOf (image), size.width, size.height, channelsOf (format));

            VLImageBlur::blur (image);

            ASSERT_EQ (image.getFormat(), format);
            EXPECT_EQ (bytesOf (image), expected);
        }
}

TEST (VLImageBlurTest, AUniformImageStaysUnchanged)
{
    // The divisor's excess is about 0.2 percent: 255 comes to about 255.5 before truncation and 1
    // to about 1.002, so both must come back unchanged.
    for (const auto value : { 0, 1, 128, 254, 255 })
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel })
        {
            SCOPED_TRACE (juce::String (nameOf (format)) + " " + juce::String (value));
            juce::Image image (format, 240, 130, false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x)
                    for (int c = 0; c < channelsOf (format); ++c)
                        pixels.getPixelPointer (x, y)[c] = (juce::uint8) value;

            const auto before = bytesOf (image);
            VLImageBlur::blur (image);
            EXPECT_EQ (bytesOf (image), before);
        }
}

TEST (VLImageBlurTest, PremultipliedColoursNeverExceedTheBlurredAlpha)
{
    juce::Random random (7);
    auto image = makeRandomImage (juce::Image::ARGB, 180, 120, random);

    // Colours and alpha go through the same weights and truncation, so a colour that is at most
    // alpha in each source pixel must stay so in the result.
    VLImageBlur::blurARGB (image);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int inconsistent = 0;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto& pixel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            inconsistent += (pixel.getRed() > pixel.getAlpha() || pixel.getGreen() > pixel.getAlpha()
                             || pixel.getBlue() > pixel.getAlpha()) ? 1 : 0;
        }

    EXPECT_EQ (inconsistent, 0);
}

TEST (VLImageBlurTest, ANullImageOrAVariantOfAnotherFormatChangesNothing)
{
    juce::Image null;
    VLImageBlur::blur (null);
    EXPECT_TRUE (null.isNull());

    // Each variant blurs only its own format.
    juce::Random random (3);
    auto rgb = makeRandomImage (juce::Image::RGB, 30, 20, random);
    const auto before = bytesOf (rgb);
    VLImageBlur::blurARGB (rgb);
    VLImageBlur::blurSingleChannel (rgb);
    EXPECT_EQ (bytesOf (rgb), before);
}
