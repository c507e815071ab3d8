/*
 * Decompresses a JPEG held in memory to packed RGB rows and copies them into a JUCE image. read
 * fills a Decode, run installs the error handlers and the jump target, and decodeImage drives
 * libjpeg. The handlers report back through that same Decode, and an image is built only once its
 * finished flag is set.
 */
#include "foundation/images/VLJpegReader.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace VLJpegReader
{
namespace
{
/** Everything the decode changes lives here, on the heap, so a jump out of libjpeg leaves
    no local variable of the decoding function in an indeterminate state. */
struct Decode
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    std::jmp_buf jump {};
    bool created = false;
    bool endedEarly = false;
    bool finished = false;

    const unsigned char* data = nullptr;
    size_t size = 0;
    int maxSide = 0;
    juce::int64 maxPixels = 0;

    int width = 0, height = 0;
    std::vector<juce::uint8> pixels;    // RGB rows
};

Decode& decodeOf (j_common_ptr info)
{
    return *static_cast<Decode*> (info->client_data);
}

[[noreturn]] void onFatalError (j_common_ptr info)
{
    // libjpeg does not expect error_exit to return, so control goes straight back to the setjmp in
    // run.
    std::longjmp (decodeOf (info).jump, 1);
}

// Other warnings are passed over and decoding goes on.
void onMessage (j_common_ptr info, int level)
{
    // A warning that the data ended early: libjpeg would fill the rest with grey.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        decodeOf (info).endedEarly = true;
}

// Replaces libjpeg's default, which prints to stderr.
void onOutput (j_common_ptr) {}

/** Runs inside the setjmp of run(); a fatal error jumps out of it. */
void decodeImage (Decode& decode)
{
    // A jump out of libjpeg skips destructors, so no local in this function may own anything.
    auto& info = decode.info;
    jpeg_create_decompress (&info);
    decode.created = true;
    info.client_data = &decode;
    jpeg_mem_src (&info, decode.data, (unsigned long) decode.size);
    jpeg_read_header (&info, TRUE);

    // Returning here leaves finished false, which run reports as a failure, and the pixel buffer
    // is never allocated.
    if (info.image_width < 1 || info.image_height < 1
         || info.image_width > (JDIMENSION) decode.maxSide || info.image_height > (JDIMENSION) decode.maxSide
         || (juce::int64) info.image_width * (juce::int64) info.image_height > decode.maxPixels)
        return;

    // Has to be set between reading the header and starting decompression. A colour space libjpeg
    // cannot convert to RGB ends in the fatal-error handler.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);

    if (info.output_components != 3)
        return;

    decode.width = (int) info.output_width;
    decode.height = (int) info.output_height;
    const auto stride = (size_t) decode.width * 3;
    decode.pixels.resize (stride * (size_t) decode.height);

    // jpeg_read_scanlines advances output_scanline itself, which also selects the destination row.
    while (info.output_scanline < info.output_height && ! decode.endedEarly)
    {
        JSAMPROW row = decode.pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines (&info, &row, 1);
    }

    // Data that runs out during the last row ends the loop by the row count, so the flag decides
    // here.
    decode.finished = ! decode.endedEarly;
}

bool run (Decode& decode)
{
    // jpeg_std_error fills in every handler, so the replacements must come after it.
    decode.info.err = jpeg_std_error (&decode.errors);
    decode.errors.error_exit = onFatalError;
    decode.errors.emit_message = onMessage;
    decode.errors.output_message = onOutput;

    // setjmp stays in this function because its frame is still live whenever libjpeg jumps.
    if (setjmp (decode.jump) == 0)
        decodeImage (decode);
    else
        decode.finished = false;

    // Reached after a normal return and after a jump alike; destroying also releases a
    // decompression that was stopped halfway.
    if (decode.created)
        jpeg_destroy_decompress (&decode.info);

    return decode.finished;
}
} // namespace

juce::Image read (const void* data, size_t size, int maxSide, juce::int64 maxPixels)
{
    if (data == nullptr || size == 0)
        return {};

    auto decode = std::make_unique<Decode>();
    decode->data = static_cast<const unsigned char*> (data);
    decode->size = size;
    decode->maxSide = maxSide;
    decode->maxPixels = maxPixels;

    if (! run (*decode))
        return {};

    // The image is not cleared first, since the loops below write every pixel.
    juce::Image image (juce::Image::RGB, decode->width, decode->height, false);
    image.getProperties()->set ("originalImageHadAlpha", false);
    const juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < decode->height; ++y)
    {
        // Source rows have no padding, unlike the image's own rows, which may: at width 5, row 2
        // starts at byte 30.
        const auto* source = decode->pixels.data() + (size_t) y * (size_t) decode->width * 3;

        for (int x = 0; x < decode->width; ++x, source += 3)
            reinterpret_cast<juce::PixelRGB*> (destination.getPixelPointer (x, y))->setARGB (0xff, source[0], source[1], source[2]);
    }

    return image;
}
} // namespace VLJpegReader
