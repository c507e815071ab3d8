/*
 * Settles the two base addresses and the timeout from environment variables, putting the built-in
 * default in place of a value that is unset or refused. Both bases pass through chooseBase, which
 * trims the value, has isUsableBase judge it and only then strips the trailing slashes, so an
 * endpoint path can be appended directly. A refused value costs one error line and leaves the
 * other settings untouched.
 */
#include "store/client/VLStoreAddresses.h"

#include "foundation/logging/VLLogger.h"

#include <cstdlib>

namespace
{
juce::String withoutTrailingSlashes (juce::String address)
{
    // Runs only on an address isUsableBase has passed: its host is not empty, so the loop stops
    // there at the latest and cannot eat into "://".
    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    return address;
}

juce::String chooseBase (const char* variable, const char* fallback)
{
    const auto* value = std::getenv (variable);

    // An unset variable is the normal case and stays silent; one set to an empty text goes on,
    // fails for want of "://" and is logged.
    if (value == nullptr)
        return fallback;

    const auto address = juce::String::fromUTF8 (value).trim();

    if (VLStoreAddresses::isUsableBase (address))
        return withoutTrailingSlashes (address);

    VLLogger::getInstance()->logError (juce::String (variable) + " is neither an HTTPS address nor an HTTP address of this machine: "
                                       + "using " + fallback + " instead.");
    return fallback;
}
} // namespace

VLStoreAddresses VLStoreAddresses::fromEnvironment()
{
    VLStoreAddresses addresses;
    addresses.storeBase = chooseBase (storeBaseVariable, defaultStoreBase);
    addresses.webSiteBase = chooseBase (webSiteBaseVariable, defaultWebSiteBase);

    if (const auto* value = std::getenv (timeoutVariable))
    {
        const auto seconds = juce::String (value).trim();

        // containsOnly also passes an empty text, which the > 0 test then refuses. Fewer than six
        // digits caps the wait at 99999 seconds; "-5" and "1.5" fail on their characters.
        if (seconds.containsOnly ("0123456789") && seconds.getIntValue() > 0 && seconds.length() < 6)
            addresses.timeoutSeconds = seconds.getIntValue();
        else
            VLLogger::getInstance()->logError (juce::String (timeoutVariable) + " is not a number of seconds: using "
                                               + juce::String (defaultTimeoutSeconds) + ".");
    }

    return addresses;
}

bool VLStoreAddresses::isUsableBase (const juce::String& address)
{
    if (address.containsAnyOf (" \t\r\n\"'<>\\`") || address.containsAnyOf ("?#"))
        return false;

    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    if (! address.contains ("://"))
        return false;

    auto authority = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);

    if (authority.containsChar ('@'))
        return false;   // a user part in a base address would go with every request

    // An IPv6 host contains colons itself, so it ends at its bracket: "[::1]:8080" gives "[::1]"
    // and ":8080". The port keeps its colon, which is how "localhost:" is refused below.
    const auto host = authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                     : authority.upToFirstOccurrenceOf (":", false, false);
    const auto port = authority.substring (host.length());

    if (host.isEmpty() || (port.isNotEmpty() && (port.length() < 2 || ! port.substring (1).containsOnly ("0123456789"))))
        return false;

    if (scheme == "https")
        return true;

    // The whole host is compared, so "localhost.example.com" does not pass as this machine over
    // plain HTTP.
    const auto lowerHost = host.toLowerCase();
    return scheme == "http" && (lowerHost == "127.0.0.1" || lowerHost == "[::1]" || lowerHost == "localhost");
}
