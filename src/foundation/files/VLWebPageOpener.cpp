/*
 * Turns a juce::URL into checked, escaped text and starts the browser with it, or hands the text
 * to a recorder. An empty string from getWebAddressHost or makeWebPageAddress means the address is
 * refused. The recorders form a chain through previous with currentRecorder at its newest end, so
 * they must be destroyed in the reverse order of their creation.
 */
#include "foundation/files/VLWebPageOpener.h"

#include "foundation/files/VLFileBrowser.h"

namespace
{
ScopedWebPageRecorder* currentRecorder = nullptr;

bool mayStandInAddress (juce::juce_wchar c)
{
    // RFC 3986's unreserved and reserved characters, and '%' for escapes already made.
    return juce::CharacterFunctions::isLetterOrDigit (c) ? c < 128
                                                         : juce::String ("-._~:/?#[]@!$&()*+,;=%").containsChar (c);
}

juce::String percentEncodeOddCharacters (const juce::String& text)
{
    juce::String encoded;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (mayStandInAddress (c))
        {
            encoded << juce::String::charToString (c);
            continue;
        }

        // One character can take several UTF-8 bytes, each escaped by itself: "é" gives %C3%A9.
        char utf8[8] = {};
        const auto length = (int) juce::CharPointer_UTF8 (utf8).getBytesRequiredFor (c);
        juce::CharPointer_UTF8 (utf8).write (c);

        for (int i = 0; i < length; ++i)
            encoded << "%" << juce::String::toHexString ((int) (juce::uint8) utf8[i]).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}
} // namespace

juce::String getWebAddressHost (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if ((scheme != "http" && scheme != "https") || ! address.substring (scheme.length()).startsWith ("://"))
        return {};

    // What follows "//" up to the path, query or fragment, without the user part and the port.
    auto authority = address.fromFirstOccurrenceOf ("://", false, false);
    // The path is cut off before '@' is looked for, since a path may hold one too:
    // "user@host:80/p@q" becomes "user@host:80", then "host:80", then "host".
    const auto end = authority.indexOfAnyOf ("/?#");

    if (end >= 0)
        authority = authority.substring (0, end);

    authority = authority.fromLastOccurrenceOf ("@", false, false);

    // An IPv6 host has colons of its own, so it ends at its bracket instead of the first colon.
    return authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                          : authority.upToFirstOccurrenceOf (":", false, false);
}

juce::String makeWebPageAddress (const juce::URL& address)
{
    const auto text = address.toString (true).trim();
    const auto host = getWebAddressHost (text);

    // Odd characters in the host are refused, not escaped, and so is a '%' already there.
    if (host.isEmpty() || host.containsAnyOf (" \t\"'`\\<>{}|^%"))
        return {};

    return percentEncodeOddCharacters (text);
}

bool openWebPage (const juce::URL& address)
{
    const auto text = makeWebPageAddress (address);

    if (text.isEmpty())
        return false;

    // Asked before the desktop session, so recording works without one.
    if (currentRecorder != nullptr)
    {
        currentRecorder->recorder (text);
        return true;
    }

    return hasDesktopSession() && startDetachedProcess ({ "xdg-open", text });
}

ScopedWebPageRecorder::ScopedWebPageRecorder (Recorder recorderToUse)
    : recorder (std::move (recorderToUse)), previous (currentRecorder)
{
    currentRecorder = this;
}

ScopedWebPageRecorder::~ScopedWebPageRecorder()
{
    currentRecorder = previous;
}
