#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Text from files, archives and hosts, made safe before it becomes a juce::String.

    JUCE takes any bytes as UTF-8 (it only asserts in debug builds), and its later string
    work trusts each lead byte's length: a broken sequence there reads and writes past
    the string's end. Everything here is strict UTF-8: no overlong forms, no surrogates,
    nothing above U+10FFFF. */
namespace VLUtf8Text
{
/** Whether the bytes are well-formed UTF-8 (a NUL counts as the end). */
bool isValid (const char* bytes, size_t numBytes);

/** The bytes as a string, each byte that starts no well-formed sequence becoming U+FFFD;
    the string ends at the first NUL, as JUCE's own would. */
juce::String decode (const char* bytes, size_t numBytes);

/** A text file's contents as JUCE reads them (UTF-16 after its byte-order mark, UTF-8
    with or without one, Windows-1252 when the bytes are not UTF-8), except that nothing
    ill-formed gets through: what JUCE's own looser check would pass is repaired as by
    decode. */
juce::String decodeFileText (const void* data, size_t numBytes);

/** Whether a string made elsewhere (JUCE's zip reader, say) holds only well-formed UTF-8.
    Reads its bytes without decoding them, so it is safe on a string that does not. */
bool holdsValidUtf8 (const juce::String& text);
} // namespace VLUtf8Text
