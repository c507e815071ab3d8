#include "store/client/VLStoreAddresses.h"

#include "support/VLLogCapture.h"
#include "support/VLScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

TEST (StoreAddresses, onlyHttpsBasesAndPlainHttpToThisMachineAreUsed)
{
    struct Case
    {
        const char* address;
        bool usable;
    };

    const Case cases[] =
    {
        { "https://store.example.org/store", true },
        { "HTTPS://store.example.org:8443/store", true },
        { "http://127.0.0.1:8080/store", true },
        { "http://localhost/store", true },
        { "http://[::1]:9000/store", true },
        { "http://store.example.org/store", false },         // the token would travel readable
        { "http://127.0.0.1.example.org/store", false },
        { "http://localhost.example.org/store", false },
        { "ftp://store.example.org/store", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "https:///store", false },
        { "https://user:pass@store.example.org/store", false },
        { "https://store.example.org:port/store", false },
        { "https://store.example.org/store?x=1", false },
        { "https://store example.org/store", false },
        { "store.example.org/store", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLStoreAddresses::isUsableBase (c.address), c.usable) << c.address;
}

TEST (StoreAddresses, theEnvironmentReplacesTheDefaultsAndABadValueIsLoggedOnce)
{
    {
        vltest::ScopedEnvironmentVariable store ("VL_STORE_BASE_ADDRESS", nullptr);
        vltest::ScopedEnvironmentVariable site ("VL_WEBSITE_BASE_ADDRESS", nullptr);
        vltest::ScopedEnvironmentVariable timeout ("VL_STORE_TIMEOUT_SECONDS", nullptr);
        const auto addresses = VLStoreAddresses::fromEnvironment();
        EXPECT_EQ (addresses.storeBase, VLStoreAddresses::defaultStoreBase);
        EXPECT_TRUE (addresses.storeBase.startsWith ("https://") && addresses.storeBase.endsWith ("/store"));
        EXPECT_EQ (addresses.webSiteBase, VLStoreAddresses::defaultWebSiteBase);
        EXPECT_EQ (addresses.timeoutSeconds, 10);
    }

    {
        vltest::ScopedEnvironmentVariable store ("VL_STORE_BASE_ADDRESS", "http://127.0.0.1:4000/store//");
        vltest::ScopedEnvironmentVariable site ("VL_WEBSITE_BASE_ADDRESS", "https://site.example.org/");
        vltest::ScopedEnvironmentVariable timeout ("VL_STORE_TIMEOUT_SECONDS", "2");
        const auto addresses = VLStoreAddresses::fromEnvironment();
        EXPECT_EQ (addresses.storeBase, "http://127.0.0.1:4000/store");
        EXPECT_EQ (addresses.webSiteBase, "https://site.example.org");
        EXPECT_EQ (addresses.timeoutSeconds, 2);
    }

    for (const auto* bad : { "", "not an address", "http://store.example.org/store" })
    {
        vltest::ScopedEnvironmentVariable store ("VL_STORE_BASE_ADDRESS", bad);
        vltest::LogCapture log;
        const auto addresses = VLStoreAddresses::fromEnvironment();
        EXPECT_EQ (addresses.storeBase, VLStoreAddresses::defaultStoreBase) << bad;

        const auto lines = log.getNewMessages();
        ASSERT_EQ (lines.size(), 1) << bad;
        EXPECT_TRUE (lines[0].startsWith ("VL_STORE_BASE_ADDRESS is neither an HTTPS address")) << bad;
        EXPECT_FALSE (lines[0].contains (bad) && juce::String (bad).isNotEmpty()) << bad;
    }
}
