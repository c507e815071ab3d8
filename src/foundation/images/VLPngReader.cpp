/*
 * Decodes a PNG held in memory to four bytes per pixel, then converts that to a JUCE image with or
 * without alpha. run owns the libpng structures and the jump target, while decodeImage reads the
 * header, sets up the transformations and fills the rows. Input arrives through readFromMemory,
 * and toImage runs only after the whole file has been read without an error.
 */
#include "foundation/images/VLPngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace VLPngReader
{
namespace
{
/** Everything the decode changes lives here, on the heap, so a jump out of libpng leaves
    no local variable of the decoding function in an indeterminate state. */
struct Decode
{
    const juce::uint8* data = nullptr;
    size_t size = 0;
    // Never exceeds size, which keeps the subtraction in readFromMemory from wrapping.
    size_t position = 0;
    int maxSide = 0;
    juce::int64 maxPixels = 0;

    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<juce::uint8> pixels;    // RGBA rows
    // Pointers into pixels, one per row, so pixels must not be resized once these are set.
    std::vector<png_bytep> rows;
    bool finished = false;
};

void readFromMemory (png_structp png, png_bytep destination, png_size_t length)
{
    auto& decode = *static_cast<Decode*> (png_get_io_ptr (png));

    // With size 100 and position 90, a request for 12 bytes fails because 10 remain. png_error
    // does not return, so the copy below is never reached then.
    if (length > decode.size - decode.position)
        png_error (png, "unexpected end of data");

    memcpy (destination, decode.data + decode.position, length);
    decode.position += length;
}

[[noreturn]] void onError (png_structp png, png_const_charp)
{
    // Lands in the setjmp that run made through png_jmpbuf.
    png_longjmp (png, 1);
}

void onWarning (png_structp, png_const_charp) {}

/** Runs inside the setjmp of run(); any libpng error jumps out of it. */
void decodeImage (png_structp png, png_infop info, Decode& decode)
{
    png_set_read_fn (png, &decode, readFromMemory);
    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &decode.width, &decode.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    // Raising an error leaves by the same route as damaged data, before the pixel buffer is
    // allocated.
    if (decode.width < 1 || decode.height < 1
         || decode.width > (png_uint_32) decode.maxSide || decode.height > (png_uint_32) decode.maxSide
         || (juce::int64) decode.width * (juce::int64) decode.height > decode.maxPixels)
        png_error (png, "image too large");

    // The transformations JUCE's reader applies: 8-bit RGBA out of every colour type.
    if (bitDepth == 16)
        png_set_strip_16 (png);

    // Turns palette indices into RGB and widens grey samples of 1, 2 or 4 bits to 8.
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    // Taken from the file's own format, because after the filler below every pixel has a fourth
    // byte and the rows no longer show whether alpha was real.
    decode.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);

    // Adds an opaque fourth byte only where the pixel has no alpha yet, so the stride of four
    // bytes holds for every colour type.
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    // Fixes the row layout, so all transformations must be requested before this call.
    png_read_update_info (png, info);

    const auto stride = (size_t) decode.width * 4;
    decode.pixels.resize (stride * decode.height);
    decode.rows.resize (decode.height);

    for (size_t y = 0; y < decode.height; ++y)
        decode.rows[y] = decode.pixels.data() + y * stride;

    png_read_image (png, decode.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data still raises an error and
    // finished stays false.
    png_read_end (png, nullptr);
    decode.finished = true;
}

bool run (Decode& decode)
{
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);

    if (png == nullptr)
        return false;

    auto* info = png_create_info_struct (png);

    // png and info are set before setjmp and not changed after it, so both are still valid for the
    // clean-up after a jump.
    if (info != nullptr && setjmp (png_jmpbuf (png)) == 0)
        decodeImage (png, info, decode);

    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return decode.finished;
}

juce::Image toImage (const Decode& decode)
{
    const auto width = (int) decode.width, height = (int) decode.height;
    juce::Image image (decode.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", decode.hasAlpha);
    const juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = decode.rows[(size_t) y];

        for (int x = 0; x < width; ++x, source += 4)
        {
            auto* pixel = destination.getPixelPointer (x, y);

            if (decode.hasAlpha)
            {
                auto& argb = *reinterpret_cast<juce::PixelARGB*> (pixel);
                argb.setARGB (source[3], source[0], source[1], source[2]);
                // PNG stores colour unmultiplied while JUCE's ARGB pixels are premultiplied: red
                // 200 at alpha 128 becomes about 100.
                argb.premultiply();
            }
            else
            {
                // PixelRGB has no alpha and ignores the first argument.
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (0, source[0], source[1], source[2]);
            }
        }
    }

    return image;
}
} // namespace

juce::Image read (const void* data, size_t size, int maxSide, juce::int64 maxPixels)
{
    auto decode = std::make_unique<Decode>();
    decode->data = static_cast<const juce::uint8*> (data);
    decode->size = size;
    decode->maxSide = maxSide;
    decode->maxPixels = maxPixels;

    // The null test comes first so that run never copies from a null pointer. Empty data needs no
    // test, as libpng's first read then fails in readFromMemory.
    if (data == nullptr || ! run (*decode))
        return {};

    return toImage (*decode);
}
} // namespace VLPngReader
