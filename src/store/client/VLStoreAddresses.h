#pragma once

#include <juce_core/juce_core.h>

/** Where the store client reaches the maker's services, and how long it waits for them.

    Each value has a default and an environment variable that replaces it (tests point the
    client at a server of their own). A base address is used only when it is an HTTPS
    address with a host, or plain HTTP to this machine (127.0.0.1, ::1, localhost): any
    other one would send the account's token and passwords readable on the way, so it is
    ignored with one error line and the default used. */
struct VLStoreAddresses
{
    static constexpr const char* storeBaseVariable = "VL_STORE_BASE_ADDRESS";
    static constexpr const char* webSiteBaseVariable = "VL_WEBSITE_BASE_ADDRESS";
    static constexpr const char* timeoutVariable = "VL_STORE_TIMEOUT_SECONDS";

    static constexpr const char* defaultStoreBase = "https://www.example.com/store";
    static constexpr const char* defaultWebSiteBase = "https://www.example.com";

    /** A stalled server ends a request after this long: no connection, or fewer than 100
        bytes a second, for this many seconds. */
    static constexpr int defaultTimeoutSeconds = 10;

    /** The store service's base address, with no "/" at its end: endpoint paths, which
        begin with "/", are appended to it as they stand. */
    juce::String storeBase { defaultStoreBase };

    /** The web site's base address, with no "/" at its end. */
    juce::String webSiteBase { defaultWebSiteBase };

    int timeoutSeconds = defaultTimeoutSeconds;

    /** The defaults, replaced by what the environment sets. */
    static VLStoreAddresses fromEnvironment();

    /** Whether a base address may be used as it stands (see above). */
    static bool isUsableBase (const juce::String& address);
};
