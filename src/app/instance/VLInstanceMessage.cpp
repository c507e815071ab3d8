/*
 * Packs absolute paths into one length-prefixed message and unpacks it again. The layout is four
 * magic bytes, a four-byte little-endian payload length, then the paths in UTF-8, each ended by a
 * zero byte. A reader passes the first eight bytes to readHeader(), then as many payload bytes as
 * it returned to readPayload(). For the single path "/a" the payload is 3 bytes and the message
 * 11.
 */
#include "app/instance/VLInstanceMessage.h"

#include <cstring>

namespace
{
// Four characters without a terminator, so sizeof gives the 4 bytes written and compared.
constexpr char magic[4] = { 'V', 'L', 'H', '1' };

bool isAbsolute (const juce::String& path)
{
    return path.startsWithChar ('/');
}
} // namespace

std::optional<juce::MemoryBlock> VLInstanceMessage::encode (const juce::StringArray& paths, juce::String& error)
{
    if (paths.isEmpty())
    {
        error = "nothing to send";
        return std::nullopt;
    }

    juce::MemoryOutputStream payload;

    for (const auto& path : paths)
    {
        if (! isAbsolute (path))
        {
            error = "not an absolute path: " + path;
            return std::nullopt;
        }

        // The byte count leaves out the terminator, so the zero is written separately.
        payload.write (path.toRawUTF8(), path.getNumBytesAsUTF8());
        payload.writeByte (0);

        // Checked after each path, terminator included; a payload of exactly the limit still
        // passes.
        if (payload.getDataSize() > maxPayloadBytes)
        {
            error = "the paths exceed " + juce::String (maxPayloadBytes / 1024) + " KiB";
            return std::nullopt;
        }
    }

    juce::MemoryOutputStream message;
    message.write (magic, sizeof (magic));
    message.writeInt ((int) payload.getDataSize()); // little-endian
    message.write (payload.getData(), payload.getDataSize());
    return message.getMemoryBlock();
}

std::optional<uint32_t> VLInstanceMessage::readHeader (const void* header, juce::String& error)
{
    // The caller must supply at least 8 bytes, as no size is passed to check.
    const auto* bytes = static_cast<const uint8_t*> (header);

    if (std::memcmp (bytes, magic, sizeof (magic)) != 0)
    {
        error = "unknown message header";
        return std::nullopt;
    }

    const auto size = juce::ByteOrder::littleEndianInt (bytes + sizeof (magic));

    // The length is unsigned, so a huge value fails the upper bound instead of turning negative.
    if (size == 0 || size > maxPayloadBytes)
    {
        error = "message length " + juce::String (size) + " outside 1.." + juce::String (maxPayloadBytes);
        return std::nullopt;
    }

    return size;
}

std::optional<juce::StringArray> VLInstanceMessage::readPayload (const void* payload, size_t size, juce::String& error)
{
    const auto* bytes = static_cast<const char*> (payload);

    // The closing zero keeps strlen below inside the buffer.
    if (size == 0 || bytes[size - 1] != 0)
    {
        error = "message does not end with a complete path";
        return std::nullopt;
    }

    juce::StringArray paths;

    for (size_t start = 0; start < size;)
    {
        const auto length = std::strlen (bytes + start);

        // Two zero bytes in a row, or one at the very start, end up here.
        if (length == 0)
        {
            error = "message holds an empty path";
            return std::nullopt;
        }

        // Tested before the String is made from these bytes.
        if (! juce::CharPointer_UTF8::isValidString (bytes + start, (int) length))
        {
            error = "message holds a path that is not UTF-8";
            return std::nullopt;
        }

        const auto path = juce::String::fromUTF8 (bytes + start, (int) length);

        if (! isAbsolute (path))
        {
            error = "message holds a relative path";
            return std::nullopt;
        }

        paths.add (path);
        // Steps over the terminator: "/a" and "/b" fill 6 bytes, so start goes 0, 3, 6 and the
        // loop ends.
        start += length + 1;
    }

    return paths;
}
