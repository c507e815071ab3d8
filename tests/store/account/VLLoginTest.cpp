/*
 * Drives the store client's login and registration against the fixture's test server and checks
 * what is announced, remembered and stored. Each test routes a reply, starts one request and pumps
 * messages until the awaited events or answers have come in, then reads the client, the settings
 * and the credential file. The event record and the server's request log keep growing during a
 * test, so the loops clear the events before each case, while hit counts cover the whole test.
 */
#include "VLAccountTest.h"

#include "store/client/VLStoreReply.h"

using vltest::AccountTest;

namespace
{
const std::string loginPath = "/store/api/auth/login";
} // namespace

TEST_F (AccountTest, aLoginIsAnnouncedBeforeTheCatalogAndThePurchasesAreAsked)
{
    // The second argument is the token's lifetime in seconds. The client turns it into an absolute
    // time in milliseconds, so 7200 becomes now + 7200000 in the expiry checks below.
    route ("POST", "/api/auth/login", json (200, tokenReply ("tok-login-1", 7200)));
    serveCatalog (catalogOf ({ 1 }));
    servePurchases (R"({"purchases": [1]})");

    size_t requestsWhenLoggedIn = 0;
    // Takes the number of requests at the moment the login is announced. A count of 1 means that
    // only the login itself had reached the server, so neither the catalog nor the purchases had
    // been asked for yet.
    account.onLoggedIn = [&] { requestsWhenLoggedIn = server.getRequests().size(); };

    // The space and the ampersand have to arrive as %20 and %26. An unescaped ampersand would end
    // the password field and begin another one in the form body.
    client().login ("new@example.com", "pass word&1");
    // Read before any waiting, so the e-mail is set by the call and does not depend on the reply.
    EXPECT_EQ (client().getLoginEmail(), "new@example.com");
    // One event is the login, the other two are the updates after the catalog and the purchases.
    ASSERT_TRUE (waitForEvents (3));

    EXPECT_EQ (record.events.joinIntoString (","), "logged in,updated,updated");
    EXPECT_TRUE (client().isLoggedIn());
    EXPECT_EQ (client().getAccessToken(), "tok-login-1");
    EXPECT_EQ (VLOnlineManagerTestAccess::getTokenExpiry (client()), now + 7200 * 1000);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requestsWhenLoggedIn, 1u);
    EXPECT_EQ (requests[0].method + " " + requests[0].path, "POST " + loginPath);
    EXPECT_EQ (requests[0].body, "email=new%40example.com&password=pass%20word%261");
    EXPECT_EQ (requests[1].path, "/store/product_catalog.json");
    EXPECT_EQ (requests[2].path, "/store/api/products/purchased");
    EXPECT_EQ (requests[2].header ("Authorization"), "Bearer tok-login-1");

    // The token is in the credential store, the expiry saved at once, the e-mail soon after.
    EXPECT_EQ (storedToken(), "tok-login-1");
    // Read from disk before saveChanges is called, which shows that the expiry does not wait for a
    // later save.
    EXPECT_EQ (storedValueOnDisk ("loginJwtExpiresAt"), juce::String (now + 7200 * 1000));
    ASSERT_TRUE (settings().saveChanges());
    EXPECT_EQ (storedValueOnDisk ("loginEmail"), "new@example.com");
}

TEST_F (AccountTest, aFailedLoginGivesItsTextKeepsTheTriedEmailAndStoresNothing)
{
    // One byte over the limit is the smallest body that must be refused.
    const auto oversized = std::string ((size_t) VLStoreReply::maxBodyBytes + 1, ' ');
    // The body would be a valid login, so only the stalled delivery can make this case fail.
    auto stalled = json (200, tokenReply ("tok-never"));
    stalled.delivery = Delivery::stall;

    // Each text is what follows "login failed: " in the event. The failures come from the HTTP
    // status, from the transfer and from the content of a 200 reply, because a 200 alone does not
    // sign in: the body must be an object with an access token.
    const struct { const char* name; Reply reply; juce::String text; } cases[] = {
        { "401",                 json (401, R"({"error": "Unauthorized"})"),        VLStoreReply::loginRefusedText },
        { "401 without a body",  json (401, ""),                                    VLStoreReply::loginRefusedText },
        { "500 without a body",  json (500, ""),                                    VLStoreReply::unknownLoginErrorText },
        { "500 with a message",  json (500, R"({"error": "x", "message": "down"})"), "Server response: down" },
        { "503 as plain text",   json (503, "Service Unavailable"),                 "Service Unavailable" },
        { "time-out",            stalled,                                           VLStoreReply::connectionFailedText },
        { "oversized body",      json (200, oversized),                             VLStoreReply::tooLargeText },
        { "malformed JSON",      json (200, "{\"access_token\": \"tok"),            VLStoreReply::unparsableText },
        { "an array",            json (200, "[]"),                                  VLStoreReply::unparsableText },
        { "unauthorized reply",  json (200, R"({"error": "unauthorized"})"),        VLStoreReply::wrongCredentialsText },
        { "other error",         json (200, R"({"error": "expired"})"),             "The token was not valid. Server response: expired" },
        { "message only",        json (200, R"({"message": "try later"})"),         "Server response: try later" },
        { "no token",            json (200, R"({"expires_in": 60})"),               VLStoreReply::missingTokenText },
    };

    for (const auto& c : cases)
    {
        // Without this the event of the previous case would satisfy waitForEvents (1) before the
        // new reply had arrived.
        record.events.clear();
        route ("POST", "/api/auth/login", c.reply);

        client().login ("tried@example.com", "secret");
        ASSERT_TRUE (waitForEvents (1)) << c.name;
        // Pumps on after the first event, so that a second one for the same failure would show up
        // in the joined string and break the comparison.
        vltest::pumpMessagesFor (20);

        EXPECT_EQ (record.events.joinIntoString (","), "login failed: " + c.text) << c.name;
        EXPECT_EQ (client().getLoginEmail(), "tried@example.com") << c.name;
        EXPECT_FALSE (client().isLoggedIn()) << c.name;
        EXPECT_TRUE (client().getAccessToken().isEmpty()) << c.name;
        EXPECT_FALSE (credentialFile().exists()) << c.name;
        EXPECT_FALSE (settings().containsKey ("loginJwtExpiresAt")) << c.name;
        // The tried e-mail is held in memory only: getLoginEmail returns it above, yet the
        // settings must not contain it after a failure.
        EXPECT_FALSE (settings().containsKey ("loginEmail")) << c.name;
    }

    // Counted over all the cases, so a single catalog request after any of the failures would be
    // seen here.
    EXPECT_EQ (server.getHits ("/store/product_catalog.json"), 0);
}

TEST_F (AccountTest, aRegistrationAnswersOnceAndOnlyA200WithATokenSignsIn)
{
    // Only the first row signs in; a 201 is refused even though it carries a token. In the 422 row
    // each text from the arrays in "errors" is followed by a space, giving "Taken. Short. Weak. ",
    // and "x" is passed over because its value is not an array. When "errors" is itself an array,
    // the text falls back to "message".
    const struct { const char* name; Reply reply; bool accepted; int status; juce::String error; } cases[] = {
        { "200 with a token",   json (200, tokenReply ("tok-reg-1", 60)), true,  200, {} },
        { "201 with a token",   json (201, tokenReply ("tok-reg-2", 60)), false, 201, {} },
        { "200 without token",  json (200, "{}"),                         false, 200, VLStoreReply::missingTokenText },
        { "422 with errors",    json (422, R"({"message": "invalid", "errors": {"email": ["Taken."], "x": "no", "password": ["Short.", "Weak."]}})"),
                                false, 422, "Taken. Short. Weak. " },
        { "422 without errors", json (422, R"({"message": "invalid", "errors": ["Taken."]})"), false, 422, "Server response: invalid" },
        { "malformed JSON",     json (200, "{\"access"),                  false, 200, VLStoreReply::unparsableText },
    };

    for (const auto& c : cases)
    {
        record.events.clear();
        replies.answers.clear();
        route ("POST", "/api/auth/register", c.reply);

        client().registerAccount ("reg@example.com", "Ada", "Lovelace", "pw", [&] (bool success, int status, juce::String body,
                                                                                    juce::String error, juce::StringPairArray headers)
        {
            // The callback writes into the same record as the listener events, which makes the
            // order of the two visible as "answered,logged in".
            record.events.add ("answered");
            replies.collect() (success, status, body, error, headers);
        });

        ASSERT_TRUE (replies.waitFor (1)) << c.name;
        // Leaves time for a second answer or a late login event, which the exact comparisons below
        // would then catch.
        vltest::pumpMessagesFor (50);

        ASSERT_EQ (replies.answers.size(), 1u) << c.name;
        const auto& answer = replies.answers.front();
        EXPECT_EQ (answer.success, c.accepted) << c.name;
        EXPECT_EQ (answer.statusCode, c.status) << c.name;
        EXPECT_EQ (answer.error, c.error) << c.name;
        EXPECT_EQ (client().isLoggedIn(), c.accepted) << c.name;

        // The new account is named from now on, and told to the listeners after the callback.
        EXPECT_EQ (record.events.joinIntoString (","), c.accepted ? "answered,logged in" : "answered") << c.name;
        // Unlike a failed login, a refused registration does not leave its e-mail in the client.
        EXPECT_EQ (client().getLoginEmail(), c.accepted ? "reg@example.com" : "") << c.name;
        EXPECT_EQ (storedValueOnDisk ("loginEmail"), c.accepted ? "reg@example.com" : "") << c.name;
        EXPECT_EQ (storedToken(), c.accepted ? "tok-reg-1" : "") << c.name;

        // The first case stores an e-mail and a token, and the second expects both to be empty, so
        // the account has to be signed out between cases.
        client().logout();
    }

    const auto request = server.getRequests().front();
    EXPECT_EQ (request.body, "email=reg%40example.com&password=pw&first_name=Ada&last_name=Lovelace");
    // An accepted registration does not start a catalog request by itself, whereas a login does.
    EXPECT_EQ (server.getHits ("/store/product_catalog.json"), 0);
}

TEST_F (AccountTest, aProcessorDestroyedWhileItsLoginIsInFlightStoresNothing)
{
    auto slow = json (200, tokenReply ("tok-late"));
    // The reply is held back long enough for the processor to be destroyed first, and the 500 ms
    // of pumping below outlasts it, so a late store would have happened by the time of the checks.
    slow.delayMs = 300;
    route ("POST", "/api/auth/login", slow);

    client().login ("late@example.com", "pw");
    // Makes sure the login has reached the server; otherwise the processor could go before
    // anything was in flight.
    ASSERT_TRUE (server.waitForRequests (1));
    client().removeListener (&account);
    client().removeListener (&record);
    // The path has to be read now, because processor is null after the reset.
    const auto settingsFile = processor->pluginSettings.getSettingsFile();
    processor.reset();
    vltest::pumpMessagesFor (500);

    EXPECT_FALSE (credentialFile().exists());
    EXPECT_FALSE (settingsFile.loadFileAsString().contains ("loginJwtExpiresAt"));
    EXPECT_FALSE (settingsFile.loadFileAsString().contains ("late@example.com"));

    // Gives the fixture a living processor again, so that whatever runs after the test body does
    // not meet a null pointer.
    processor = std::make_unique<VLAudioProcessor>();
    attach();
    client().addListener (&account);
}
