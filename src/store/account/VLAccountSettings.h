#pragma once

#include <juce_core/juce_core.h>

class VLSettingsFile;

/** The account's keys in the plug-in-wide settings file. The token itself is never
    written there; "loginJwtToken" is only read, once, from files of older versions. */
namespace VLAccountSettings
{
inline const juce::String emailKey { "loginEmail" };
inline const juce::String expiryKey { "loginJwtExpiresAt" };
inline const juce::String legacyTokenKey { "loginJwtToken" };

/** A stored expiry: a decimal integer of milliseconds since 1970 that fits in 64 bits;
    0 for anything else (empty, text, a number too large). */
juce::int64 parseExpiry (const juce::String& text);

/** The value the settings file on disk holds now under key (another instance may have
    written it since this one read the file); empty when the file has none. */
juce::String readFromDisk (const VLSettingsFile& settings, const juce::String& key);
} // namespace VLAccountSettings
