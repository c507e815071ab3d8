/*
 * Checks what the client sends when it registers a device for push notifications, and what it logs
 * when that fails or when there is no usable token. Each case captures the log afresh, calls the
 * client and pumps messages, since the outcome arrives after the call has returned.
 */
#include "VLAccountTest.h"

#include "store/download/VLDownloadKey.h"
#include "support/VLLogCapture.h"

using vltest::AccountTest;

namespace
{
// The full path as the server records it; route() adds "/store" itself, so it gets the shorter
// form.
const std::string saveTokenPath = "/store/api/push-notifications/save-token";
} // namespace

// JUCE's push notifications never arrive on Linux: the registration is driven directly.
TEST_F (AccountTest, aDeviceTokenIsSentWithTheHourlyKeyAndAFailureIsOnlyLogged)
{
    // Only 200 counts as success: a 201 is logged as a failure, with an empty error text.
    const struct { const char* name; Reply reply; juce::String logged; } cases[] = {
        { "200",        json (200, "{}"),                    {} },
        { "201",        json (201, "{}"),                    "Unable to send device token to VL servers. HTTP Status: 201 Error message: " },
        { "500",        json (500, R"({"error": "busy"})"),  "Unable to send device token to VL servers. HTTP Status: 500 Error message: Server response: busy" },
    };

    for (const auto& c : cases)
    {
        const vltest::LogCapture log;
        const auto before = server.getRequests().size();
        route ("POST", "/api/push-notifications/save-token", c.reply);

        client().registerDeviceToken ("device+token/1");
        ASSERT_TRUE (server.waitForRequests (before + 1)) << c.name;
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] {
            // A success logs nothing to wait for, so this ends at once; the pumping after it
            // leaves time for an unwanted line to show up.
            return c.logged.isEmpty() || log.count (c.logged) > 0; })) << c.name;
        vltest::pumpMessagesFor (50);

        const auto request = server.getRequests().back();
        EXPECT_EQ (request.method + " " + request.path, "POST " + saveTokenPath) << c.name;
        // "+" and "/" must be escaped, as a bare "+" in a form body reads as a space. The key
        // matches because the client runs on the same clock value.
        EXPECT_EQ (juce::String (request.body), "token=device%2Btoken%2F1&k=" + makeHourlyRequestKey (now)) << c.name;

        int failureLines = 0;
        for (const auto& line : log.getNewMessages())
            failureLines += line.startsWith ("Unable to send device token") ? 1 : 0;

        EXPECT_EQ (failureLines, c.logged.isEmpty() ? 0 : 1) << c.name;
    }

    EXPECT_EQ (server.getHits (saveTokenPath), 3);
}

TEST_F (AccountTest, aBlankDeviceTokenIsLoggedAndNothingIsSent)
{
    for (const auto* token : { "", " ", "\n" })
    {
        const vltest::LogCapture log;
        client().registerDeviceToken (token);
        vltest::pumpMessagesFor (20);
        EXPECT_EQ (log.count ("registerDeviceToken() called with blank token."), 1);
    }

    // The processor's own hook passes no empty token on at all.
    const vltest::LogCapture log;
    processor->deviceTokenRefreshed ({});
    EXPECT_EQ (log.count ("registerDeviceToken() called with blank token."), 0);
    // Covers the whole test: neither the blank tokens nor the hook caused a request.
    EXPECT_EQ (server.getRequests().size(), 0u);
}
