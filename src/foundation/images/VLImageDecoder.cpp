/*
 * Works out a picture's size from its raw PNG or JPEG header bytes and, when that size is within
 * the limits, passes the data to the matching reader. decode calls readDimensions first, so data
 * of another format or of an unacceptable size never reaches a decoding library. Both readers
 * receive the same limits and check them again against the size their own library reports.
 */
#include "foundation/images/VLImageDecoder.h"

#include "foundation/images/VLJpegReader.h"
#include "foundation/images/VLPngReader.h"

#include <cstring>

namespace VLImageDecoder
{
namespace
{
struct Reader
{
    const juce::uint8* bytes;
    size_t size;

    // Subtracts rather than adding position and count, so a huge count cannot wrap round. With
    // size 10 and position 8, a count of 3 fails because only 2 bytes remain.
    bool has (size_t position, size_t count) const  { return position <= size && count <= size - position; }
    int bigEndian16 (size_t p) const                { return (bytes[p] << 8) | bytes[p + 1]; }
    int littleEndian16 (size_t p) const             { return bytes[p] | (bytes[p + 1] << 8); }

    juce::int64 bigEndian32 (size_t p) const
    {
        // The top byte is widened first: shifted as an int, 0x80 or more would reach the sign bit
        // and could pass the size limits as a negative number.
        return ((juce::int64) bytes[p] << 24) | (bytes[p + 1] << 16) | (bytes[p + 2] << 8) | bytes[p + 3];
    }
};

bool readPngDimensions (const Reader& in, int& width, int& height)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    // 24 bytes cover the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4).
    if (! in.has (0, 24) || memcmp (in.bytes, signature, sizeof (signature)) != 0 || memcmp (in.bytes + 12, "IHDR", 4) != 0)
        return false;

    const auto w = in.bigEndian32 (16), h = in.bigEndian32 (20);

    // Must come before the narrowing to int. Zero passes here and is refused in decode.
    if (w > maxSide || h > maxSide)
        return false;

    width = (int) w;
    height = (int) h;
    return true;
}

bool readJpegDimensions (const Reader& in, int& width, int& height)
{
    if (! in.has (0, 2) || in.bytes[0] != 0xff || in.bytes[1] != 0xd8)
        return false;

    size_t position = 2;

    while (in.has (position, 2))
    {
        if (in.bytes[position] != 0xff)
            return false;

        const auto marker = in.bytes[position + 1];

        if (marker == 0xff)         // fill byte before a marker
        {
            ++position;
            continue;
        }

        position += 2;

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))     // markers without a length
            continue;

        if (marker == 0xd9 || marker == 0xda || ! in.has (position, 2))  // image data before any frame header
            return false;

        // The length counts its own two bytes, so adding it to position lands on the next marker:
        // a length of 16 read at 4 leads to 20.
        const auto length = (size_t) in.bigEndian16 (position);
        // The three excluded codes lie inside the range but do not start a frame.
        const bool isFrameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

        if (isFrameHeader)
        {
            if (length < 7 || ! in.has (position, 7))
                return false;

            // The size follows two length bytes and one precision byte, height first.
            height = in.bigEndian16 (position + 3);
            width = in.bigEndian16 (position + 5);
            return true;
        }

        if (length < 2)
            return false;

        position += length;
    }

    return false;
}

} // namespace

bool readDimensions (const void* data, size_t size, int& width, int& height)
{
    const Reader in { static_cast<const juce::uint8*> (data), size };
    return readPngDimensions (in, width, height) || readJpegDimensions (in, width, height);
}

juce::Image decode (const juce::MemoryBlock& data)
{
    int width = 0, height = 0;

    // The side limits matter for JPEG, whose 16-bit fields reach 65535. The product is 64-bit:
    // 16384 by 16384 passes the side test but exceeds maxPixels.
    if (! readDimensions (data.getData(), data.getSize(), width, height)
         || width < 1 || height < 1 || width > maxSide || height > maxSide
         || (juce::int64) width * height > maxPixels)
        return {};

    // JUCE's own readers crash on damaged files; these read them safely.
    if (static_cast<const juce::uint8*> (data.getData())[0] == 0x89)
        return VLPngReader::read (data.getData(), data.getSize(), maxSide, maxPixels);

    return VLJpegReader::read (data.getData(), data.getSize(), maxSide, maxPixels);
}
} // namespace VLImageDecoder
