/*
 * Judges by size and characters alone whether text can be a store token; the backends ask before
 * returning what they read.
 */
#include "store/credentials/VLCredentialBackend.h"

namespace
{
constexpr size_t maxTokenBytes = 16 * 1024;
} // namespace

bool isPlausibleStoreToken (const juce::String& token)
{
    if (token.isEmpty() || token.getNumBytesAsUTF8() > maxTokenBytes)
        return false;

    for (auto c : token)
        if (c <= 0x20 || c >= 0x7f)
            return false;

    return true;
}
