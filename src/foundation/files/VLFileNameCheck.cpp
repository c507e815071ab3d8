/*
 * Judges a user's name for a file by a chain of tests in which the first one to fail decides the
 * verdict.
 */
#include "foundation/files/VLFileNameCheck.h"

namespace
{
bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
} // namespace

VLFileNameCheck checkFileName (const juce::String& name)
{
    if (name.trim().isEmpty())
        return VLFileNameCheck::empty;

    // The limit counts UTF-8 bytes, not characters: 128 two-byte letters make 256 and are refused.
    if (name.containsAnyOf ("/\\") || name.startsWithChar ('.') || name.getNumBytesAsUTF8() > 255)
        return VLFileNameCheck::invalid;

    for (auto c : name)
        if (isControlCharacter (c))
            return VLFileNameCheck::invalid;

    return VLFileNameCheck::valid;
}
