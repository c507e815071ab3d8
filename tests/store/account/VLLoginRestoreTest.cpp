/*
 * Checks how a login stored on disk is taken up by a new store client, refreshed, shared between
 * processors, removed and carried over from old settings. The tests write the settings and
 * credential files, rebuild the processor so that its client reads them, and then compare
 * requests, events, the token in memory and the files. The test clock stands still unless a test
 * moves it, so expiry times can be compared exactly.
 */
#include "VLAccountTest.h"

#include "store/client/VLStoreReply.h"
#include "support/VLLogCapture.h"

using vltest::AccountTest;

namespace
{
const std::string refreshEndpoint = "/api/auth/refresh";
const std::string catalogEndpoint = "/product_catalog.json";
} // namespace

TEST_F (AccountTest, aRestoredLoginIsTrustedWithAnHourLeftAndRefreshedOtherwise)
{
    const auto blacklisted = json (500, R"({"message": "The token has been blacklisted"})");

    const struct
    {
        const char* name;
        bool storedToken;
        juce::int64 secondsLeft;
        const char* storedExpiryText;   // stored instead of the expiry, when set
        // The "3600 s left" case has a failing reply here, so a refresh made by mistake would also
        // spoil its login.
        Reply refreshReply;
        // How many requests of each kind the restore must cause. The catalog is fetched without a
        // login too, but not after the blacklisted reply.
        int refreshes, catalogs;
        bool loggedIn;
        juce::String events;
    } cases[] = {
        { "3600 s left",        true,  3600, nullptr,                json (500, ""),                   0, 1, true,  "logged in,updated,updated" },
        { "3599 s left",        true,  3599, nullptr,                json (200, tokenReply ("tok-2")), 1, 1, true,  "logged in,updated,updated" },
        { "expired",            true,  -10,  nullptr,                json (200, tokenReply ("tok-2")), 1, 1, true,  "logged in,updated,updated" },
        { "text expiry",        true,  0,    "soon",                 json (200, tokenReply ("tok-2")), 1, 1, true,  "logged in,updated,updated" },
        { "negative expiry",    true,  0,    "-5",                   json (200, tokenReply ("tok-2")), 1, 1, true,  "logged in,updated,updated" },
        { "beyond 64 bits",     true,  0,    "99999999999999999999", json (200, tokenReply ("tok-2")), 1, 1, true,  "logged in,updated,updated" },
        { "no token",           false, 7200, nullptr,                json (200, tokenReply ("tok-2")), 0, 1, false, "updated,updated" },
        { "blacklisted",        true,  60,   nullptr,                blacklisted,                      1, 0, false, "" },
        { "refused refresh",    true,  60,   nullptr,                json (401, R"({"error": "x"})"),  1, 1, false, "updated,updated" },
    };

    for (const auto& c : cases)
    {
        const vltest::LogCapture log;
        record.events.clear();
        const auto before = server.getRequests().size();
        const auto refreshesBefore = hits (refreshEndpoint), catalogsBefore = hits (catalogEndpoint);

        // Must come before storeLogin(), because a logout deletes the stored login.
        client().logout();
        // Expiry is in milliseconds: with the clock at 1000000000000, 3600 seconds left are stored
        // as 1000003600000, the last value that needs no refresh.
        storeLogin ("tok-1", now + c.secondsLeft * 1000);

        if (c.storedExpiryText != nullptr)
        {
            settings().setValue ("loginJwtExpiresAt", c.storedExpiryText);
            ASSERT_TRUE (settings().saveChanges());
        }

        // The e-mail and expiry stay in the settings, so this is a login that lacks nothing but
        // its token.
        if (! c.storedToken)
        {
            ASSERT_TRUE (credentialFile().deleteFile());
        }

        restartClient();
        // Drops the "logged out" that the logout above announced.
        record.events.clear();
        ASSERT_FALSE (client().isLoggedIn()) << c.name;
        route ("POST", refreshEndpoint, c.refreshReply);
        serveCatalog (catalogOf ({ 1 }));
        servePurchases (R"({"purchases": []})");

        client().restoreLoginSession();
        // The number of events to wait for comes from the expected text: "logged
        // in,updated,updated" gives 3, and an empty text gives 0, which doesn't wait.
        const auto expected = juce::StringArray::fromTokens (c.events, ",", "").size();
        waitForEvents (expected);
        // Each catalog request is paired with one for the purchases, hence the factor 2: the "3599
        // s left" case waits for 1 + 2 * 1 = 3 requests. The pumping that follows lets surplus
        // requests or events arrive before the exact comparisons.
        server.waitForRequests (before + (size_t) (c.refreshes + 2 * c.catalogs));
        vltest::pumpMessagesFor (50);

        EXPECT_EQ (hits (refreshEndpoint) - refreshesBefore, c.refreshes) << c.name;
        EXPECT_EQ (hits (catalogEndpoint) - catalogsBefore, c.catalogs) << c.name;
        EXPECT_EQ (client().isLoggedIn(), c.loggedIn) << c.name;
        EXPECT_EQ (record.events.joinIntoString (","), c.events) << c.name;

        if (juce::String (c.name) == "blacklisted")
        {
            EXPECT_EQ (log.count ("Not logged in. Status code: 500\nResponse: {\"message\": \"The token has been blacklisted\"}\n"
                                  "Server response: The token has been blacklisted"), 1);
        }

        // A refused refresh drops the token in memory only: the next start tries again.
        if (c.refreshes == 1 && ! c.loggedIn)
        {
            EXPECT_EQ (storedToken(), "tok-1") << c.name;
            EXPECT_TRUE (client().getAccessToken().isEmpty()) << c.name;
        }

        if (c.refreshes == 1 && c.loggedIn)
        {
            EXPECT_EQ (storedToken(), "tok-2") << c.name;
            // 7200 is the lifetime tokenReply() gives by default, in seconds, counted from the
            // time of the refresh.
            EXPECT_EQ (storedValueOnDisk ("loginJwtExpiresAt"), juce::String (now + 7200 * 1000)) << c.name;
        }

        now += 3601 * 1000;     // the next case's catalog is due again
    }
}

TEST_F (AccountTest, aRefreshAnswersOnceAndFailuresLeaveTheStoredLoginAsItWas)
{
    // A single byte over the limit, which is enough to have the body refused.
    const auto oversized = std::string ((size_t) VLStoreReply::maxBodyBytes + 1, ' ');
    // The reply never completes, so the fixture's one-second time-out ends the request, with
    // status 0.
    auto stalled = json (200, tokenReply ("tok-never"));
    stalled.delivery = Delivery::stall;

    // An error status from the server drops the token in memory. A time-out or an unusable body
    // with status 200 keeps it, though the client doesn't count as logged in either way.
    const struct { const char* name; Reply reply; int status; juce::String error; bool keepsMemoryToken; } cases[] = {
        { "401",            json (401, R"({"message": "expired"})"), 401, "Server response: expired",           false },
        { "500",            json (500, ""),                          500, "",                                   false },
        { "time-out",       stalled,                                 0,   VLStoreReply::connectionFailedText,   true },
        { "oversized body", json (200, oversized),                   200, VLStoreReply::tooLargeText,           true },
        { "malformed JSON", json (200, "{\"access_token"),           200, VLStoreReply::unparsableText,         true },
        { "no token",       json (200, "{}"),                        200, VLStoreReply::missingTokenText,       true },
    };

    for (const auto& c : cases)
    {
        // Without this, waitFor (1) would be satisfied by the previous case's answer.
        replies.answers.clear();
        storeLogin ("tok-1", now + 60 * 1000);
        restartClient();                    // which reads the stored token
        route ("POST", refreshEndpoint, c.reply);
        client().refreshToken (replies.collect());
        ASSERT_TRUE (replies.waitFor (1)) << c.name;
        vltest::pumpMessagesFor (50);

        // Checked after the extra pumping, so that a second answer to the same refresh would be
        // counted.
        ASSERT_EQ (replies.answers.size(), 1u) << c.name;
        EXPECT_FALSE (replies.answers[0].success) << c.name;
        EXPECT_EQ (replies.answers[0].statusCode, c.status) << c.name;
        EXPECT_EQ (replies.answers[0].error, c.error) << c.name;
        EXPECT_FALSE (client().isLoggedIn()) << c.name;
        EXPECT_EQ (client().getAccessToken().isNotEmpty(), c.keepsMemoryToken) << c.name;
        EXPECT_EQ (storedToken(), "tok-1") << c.name;
        EXPECT_EQ (storedValueOnDisk ("loginJwtExpiresAt"), juce::String (now + 60 * 1000)) << c.name;
    }
}

TEST_F (AccountTest, twoProcessorsRestoringAtOnceShareOneRefresh)
{
    // One minute is less than the hour a restore asks for, so both processors need a refresh.
    storeLogin ("tok-1", now + 60 * 1000);
    auto slow = json (200, tokenReply ("tok-2"));
    // The delay keeps the first refresh under way while the second processor starts its restore;
    // with an instant reply the two might never overlap.
    slow.delayMs = 200;
    route ("POST", refreshEndpoint, slow);
    serveCatalog (catalogOf ({ 1 }));
    servePurchases (R"({"purchases": []})");
    restartClient();

    VLAudioProcessor second;
    // The fixture sets the clock of its own processor only. This one needs the same time for its
    // expiry to be comparable below.
    VLOnlineManagerTestAccess::setClock (second.onlineManager, [this] { return now; });

    client().restoreLoginSession();
    second.onlineManager.restoreLoginSession();
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return client().isLoggedIn() && second.onlineManager.isLoggedIn(); }));
    vltest::pumpMessagesFor (100);

    EXPECT_EQ (hits (refreshEndpoint), 1);
    EXPECT_EQ (client().getAccessToken(), "tok-2");
    EXPECT_EQ (second.onlineManager.getAccessToken(), "tok-2");
    // The processor that sent no request of its own must get the new expiry along with the token.
    EXPECT_EQ (VLOnlineManagerTestAccess::getTokenExpiry (second.onlineManager), now + 7200 * 1000);
}

TEST_F (AccountTest, aLogoutRemovesTheStoredLoginAlsoWhenNobodyWasLoggedIn)
{
    storeLogin ("tok-1", now + 7200 * 1000);
    // The key in which older settings kept the token; a logout has to clear it too, or the next
    // start would move it into the credential file.
    settings().setValue ("loginJwtToken", "tok-old");
    ASSERT_TRUE (settings().saveChanges());
    // The login was written to disk behind the running client, which hasn't restored it.
    ASSERT_FALSE (client().isLoggedIn());

    client().logout();

    EXPECT_EQ (record.events.joinIntoString (","), "logged out");
    EXPECT_FALSE (credentialFile().exists());

    for (const auto* key : { "loginEmail", "loginJwtExpiresAt", "loginJwtToken" })
        EXPECT_EQ (storedValueOnDisk (key), "") << key;

    // A new client reads the files again, so this shows that no trace was left for the next start
    // to pick up.
    restartClient();
    EXPECT_TRUE (client().getAccessToken().isEmpty());
    EXPECT_TRUE (client().getLoginEmail().isEmpty());
}

TEST_F (AccountTest, aTokenOfAnOlderVersionsSettingsMovesOnceIntoTheCredentialStore)
{
    // "expected" holds for the credential file and for the token in memory. The old setting is
    // removed in every case, even when its text is refused or a stored token wins.
    const struct { const char* name; juce::String legacy, alreadyStored, expected; } cases[] = {
        { "moved",                  "tok-legacy",    {},           "tok-legacy" },
        { "stored one kept",        "tok-legacy",    "tok-stored", "tok-stored" },
        { "line break not a token", "tok\nlegacy",   {},           "" },
        { "space not a token",      "tok legacy",    {},           "" },
    };

    for (const auto& c : cases)
    {
        // Removes the token the previous case left in the credential file, which would otherwise
        // win over this case's old setting.
        client().logout();

        if (c.alreadyStored.isNotEmpty())
            storeToken (c.alreadyStored);

        settings().setValue ("loginJwtToken", c.legacy);
        ASSERT_TRUE (settings().saveChanges());
        restartClient();

        EXPECT_EQ (storedValueOnDisk ("loginJwtToken"), "") << c.name;
        // An empty value could also mean that the key is still there with nothing in it, so the
        // raw text of the file is searched for its name.
        EXPECT_FALSE (settingsOnDisk().contains ("loginJwtToken")) << c.name;
        EXPECT_EQ (storedToken(), c.expected) << c.name;
        EXPECT_EQ (client().getAccessToken(), c.expected) << c.name;
    }
}
