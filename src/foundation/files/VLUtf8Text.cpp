#include "foundation/files/VLUtf8Text.h"

#include <cstring>
#include <limits>
#include <string>

namespace
{
/** The length of the well-formed sequence at bytes, or 0 when none starts there. */
size_t sequenceLength (const unsigned char* bytes, size_t available)
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;   // the range of the second byte

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;    // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf;   // no surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;   // nothing above U+10FFFF
    }
    else
        return 0;

    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

size_t lengthUpToNul (const char* bytes, size_t numBytes)
{
    // An empty block's data may be null, which memchr must not be given.
    if (bytes == nullptr || numBytes == 0)
        return 0;

    const auto* nul = static_cast<const char*> (std::memchr (bytes, 0, numBytes));
    return nul != nullptr ? (size_t) (nul - bytes) : numBytes;
}
} // namespace

bool VLUtf8Text::isValid (const char* bytes, size_t numBytes)
{
    numBytes = lengthUpToNul (bytes, numBytes);
    const auto* data = reinterpret_cast<const unsigned char*> (bytes);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (data + i, numBytes - i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

juce::String VLUtf8Text::decode (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr)
        return {};

    numBytes = lengthUpToNul (bytes, numBytes);

    if (isValid (bytes, numBytes))
        return numBytes > 0 ? juce::String::fromUTF8 (bytes, (int) numBytes) : juce::String();

    static constexpr char replacement[] = "\xef\xbf\xbd";
    const auto* data = reinterpret_cast<const unsigned char*> (bytes);
    std::string repaired;
    repaired.reserve (numBytes + 16);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = sequenceLength (data + i, numBytes - i);

        if (length == 0)
        {
            repaired += replacement;
            ++i;
            continue;
        }

        repaired.append (bytes + i, length);
        i += length;
    }

    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

juce::String VLUtf8Text::decodeFileText (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    if (bytes == nullptr || numBytes == 0)
        return {};

    const auto size = (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max());
    const auto isUtf16 = numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                           || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));
    const auto bom = numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3 : 0;

    if (! isUtf16 && isValid (bytes + bom, numBytes - (size_t) bom))
        return decode (bytes + bom, numBytes - (size_t) bom);

    // JUCE writes UTF-16 out as well-formed UTF-8, and takes what its own check finds is
    // not UTF-8 as Windows-1252, which it converts whole: files in that code page read
    // as they always have. What its check lets through and ours does not (overlong forms,
    // surrogates) is repaired instead.
    if (isUtf16 || ! juce::CharPointer_UTF8::isValidString (bytes + bom, size - bom))
        return juce::String::createStringFromData (data, size);

    return decode (bytes + bom, numBytes - (size_t) bom);
}

bool VLUtf8Text::holdsValidUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return isValid (bytes, std::strlen (bytes));
}
