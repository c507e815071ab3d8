/*
 * Runs the store client against a loopback HTTP server and checks both ends of each exchange. A
 * test scripts the server's answers with route, sends through get, post or makeRequest, waits
 * until replies holds the expected number of answers, then compares those answers and the requests
 * the server recorded. The number given to waitFor is a total for the test, so loops over cases
 * clear the answers first. Requests are read by index, which relies on the client sending them one
 * after another in the order they were made.
 */
#include "VLStoreClientTest.h"

#include "store/client/VLStoreReply.h"

#include "support/VLLogCapture.h"

using vltest::StoreClientTest;

namespace
{
using Request = vltest::LoopbackStoreServer::Request;

// Counts raw header lines instead of asking for a value, so a header sent twice shows up as 2. The
// colon belongs to the match: "Accept" counts "Accept: application/json" but not "Accept-Encoding:
// gzip".
int countHeaderLines (const Request& request, const std::string& name)
{
    int found = 0;

    for (const auto& line : request.headerLines)
        if (juce::String (line).startsWithIgnoreCase (juce::String (name) + ":"))
            ++found;

    return found;
}
} // namespace

TEST_F (StoreClientTest, theHeaderBlockCarriesTheTokenWheneverOneIsHeld)
{
    // Routes are written relative to the store base, while the server's own records (path,
    // getHits) have "/store" in front.
    route ("GET", "/product_catalog.json", json (200, "[]"));

    get ("/product_catalog.json");
    // The first reply must be in before the token is held. Otherwise the first request could still
    // be waiting to be sent and pick up the token, and the check for no Authorization line would
    // depend on timing.
    ASSERT_TRUE (replies.waitFor (1));

    holdToken ("token-abc");
    get ("/product_catalog.json", false);
    get ("/product_catalog.json", true);
    ASSERT_TRUE (replies.waitFor (3));

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);

    for (const auto& request : requests)
    {
        EXPECT_EQ (request.header ("Accept"), "application/json");
        EXPECT_EQ (countHeaderLines (request, "Accept"), 1);
    }

    EXPECT_EQ (countHeaderLines (requests[0], "Authorization"), 0);
    EXPECT_EQ (requests[1].header ("Authorization"), "Bearer token-abc");    // not required, still sent
    EXPECT_EQ (requests[2].header ("Authorization"), "Bearer token-abc");
}

TEST_F (StoreClientTest, postParametersTravelFormEncodedInTheirOrderAndGetParametersInTheQuery)
{
    route ("POST", "/api/auth/login", json (200, "{}"));
    route ("POST", "/api/auth/register", json (200, "{}"));
    route ("GET", "/api/products/42/download-url", json (200, "{}"));

    post (client().makeStoreUrl ("/api/auth/login").withParameter ("email", "a+b@example.com").withParameter ("password", "p&ss=word"));
    post (client().makeStoreUrl ("/api/auth/register")
              .withParameter ("email", "new@example.com").withParameter ("password", "secret")
              .withParameter ("first_name", "Ada").withParameter ("last_name", "Lovel ace"));
    // With both flags false this goes out as a GET that needs no token, so its parameter has to
    // travel in the query and the body stays empty.
    client().makeRequest (client().makeStoreUrl ("/api/products/42/download-url").withParameter ("k", "key 1"),
                          false, false, replies.collect());
    ASSERT_TRUE (replies.waitFor (3));

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3u);

    EXPECT_EQ (requests[0].method, "POST");
    // The values contain characters that have a meaning in a form body. Unescaped, the "+" would
    // be read as a space and the "&" would end the password after "p"; "p&ss=word" therefore has
    // to arrive as "p%26ss%3Dword".
    EXPECT_EQ (requests[0].body, "email=a%2Bb%40example.com&password=p%26ss%3Dword");
    EXPECT_EQ (requests[0].query, "");
    EXPECT_EQ (requests[0].header ("Content-Type"), "application/x-www-form-urlencoded");

    // A space is written as %20, not "+", here and in the query below.
    EXPECT_EQ (requests[1].body, "email=new%40example.com&password=secret&first_name=Ada&last_name=Lovel%20ace");

    EXPECT_EQ (requests[2].method, "GET");
    EXPECT_EQ (requests[2].path, "/store/api/products/42/download-url");
    EXPECT_EQ (requests[2].query, "k=key%201");
    EXPECT_EQ (requests[2].body, "");
}

TEST_F (StoreClientTest, theStoreBaseAndAnEndpointJoinWithOneSlash)
{
    EXPECT_EQ (client().makeStoreUrl ("/product_catalog.json").toString (true), server.address ("/store/product_catalog.json"));

    // A base written with a closing slash gives the same address.
    vltest::ScopedEnvironmentVariable slashed ("VL_STORE_BASE_ADDRESS", server.address ("/store/").toRawUTF8());
    // Built while the slashed address is in force, so its client uses that base whether it reads
    // the variable on construction or later.
    VLAudioProcessor other;
    EXPECT_EQ (other.onlineManager.makeStoreUrl ("/product_catalog.json").toString (true),
               server.address ("/store/product_catalog.json"));
}

TEST_F (StoreClientTest, eachReplyReachesTheCallbackAsJudged)
{
    // status and body are what the server sends; success and error are what the callback must be
    // given for them.
    struct Case
    {
        int status;
        std::string body;
        bool success;
        juce::String error;
    };

    // Below 400 a reply is a success whatever its body says. From 400 on, the error is taken from
    // a JSON body, a non-empty "message" going before "error": with "not_found" and "Nothing here"
    // both present, the result is "Server response: Nothing here". If neither holds text, or the
    // body as a whole is not valid JSON (the "trailing" case has an x after the object), the raw
    // body becomes the error without the prefix.
    const Case cases[] =
    {
        { 200, "[1]", true, "" },
        { 399, "{\"message\":\"ignored below 400\"}", true, "" },
        { 400, "{\"message\":\"Bad input\"}", false, "Server response: Bad input" },
        { 500, "{\"message\":\"Broken\"}", false, "Server response: Broken" },
        { 500, "{\"error\":\"not_found\"}", false, "Server response: not_found" },
        { 500, "{\"error\":\"not_found\",\"message\":\"Nothing here\"}", false, "Server response: Nothing here" },
        { 500, "{\"error\":\"\",\"message\":\"\"}", false, "{\"error\":\"\",\"message\":\"\"}" },
        { 502, "<html>Bad gateway</html>", false, "<html>Bad gateway</html>" },
        { 500, "", false, "" },
        { 500, "{\"message\":\"trailing\"} x", false, "{\"message\":\"trailing\"} x" },
    };

    for (const auto& c : cases)
    {
        // Without this, waitFor (1) would be met at once by the previous case's answer, and
        // front() would return that old answer.
        replies.answers.clear();
        route ("GET", "/judged", json (c.status, c.body));
        get ("/judged");
        ASSERT_TRUE (replies.waitFor (1)) << c.status << " " << c.body;

        const auto& answer = replies.answers.front();
        EXPECT_EQ (answer.success, c.success) << c.body;
        EXPECT_EQ (answer.statusCode, c.status) << c.body;
        // The body is handed on unchanged, also when the error text was taken out of it.
        EXPECT_EQ (answer.body, juce::String (c.body)) << c.body;
        EXPECT_EQ (answer.error, c.error) << c.body;
        EXPECT_TRUE (answer.onMessageThread);
        EXPECT_EQ (answer.headers.getValue ("content-type", {}), juce::String ("application/json")) << answer.headers.getDescription();
    }
}

TEST_F (StoreClientTest, aRefusedConnectionGivesTheConnectionFailure)
{
    // A port that was free a moment ago and has no listener now.
    int closedPort = 0;
    {
        // The inner scope destroys this server before the request is made, which is what leaves
        // its port without a listener.
        vltest::LoopbackStoreServer gone;
        closedPort = gone.getPort();
    }

    client().makeRequest (juce::URL ("http://127.0.0.1:" + juce::String (closedPort) + "/store/product_catalog.json"),
                          false, false, replies.collect());
    ASSERT_TRUE (replies.waitFor (1));

    const auto& answer = replies.answers.front();
    EXPECT_FALSE (answer.success);
    // Status 0 means that no HTTP response came at all; a request held back for want of a token
    // gets -1 instead.
    EXPECT_EQ (answer.statusCode, 0);
    EXPECT_EQ (answer.body, "");
    EXPECT_EQ (answer.error, "Unknown error when trying to connect.");
    EXPECT_EQ (answer.headers.size(), 0);
}

TEST_F (StoreClientTest, aRequestThatNeedsATokenWithoutOneIsAnsweredAtOnceAndNothingIsSent)
{
    route ("GET", "/api/products/purchased", json (200, "{}"));
    get ("/api/products/purchased", true);

    // Answered inside makeRequest, on the calling thread.
    ASSERT_EQ (replies.answers.size(), 1u);
    const auto& answer = replies.answers.front();
    EXPECT_FALSE (answer.success);
    EXPECT_EQ (answer.statusCode, -1);
    EXPECT_EQ (answer.body, "");
    EXPECT_EQ (answer.error, "This API call requires authentication.");
    EXPECT_EQ (answer.headers.size(), 0);

    // A request made after it is the first the server sees.
    get ("/api/products/purchased", false);
    ASSERT_TRUE (replies.waitFor (2));
    // Two calls were made and one request arrived. Because requests go out in order, a first one
    // sent by mistake would have been recorded before the second was answered.
    EXPECT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (countHeaderLines (server.getRequests().front(), "Authorization"), 0);
}

TEST_F (StoreClientTest, aRefusedTokenOnAnAuthenticatedRequestRefreshesOnceAndAnswersOnce)
{
    holdToken ("old-token");
    // This route keeps answering 401, and its hit count of 1 below shows that the original request
    // is not repeated after the refresh. A caller that wants the purchases has to ask again.
    route ("GET", "/api/products/purchased", json (401, "{\"message\":\"Expired\"}"));
    route ("POST", "/api/auth/refresh", json (200, "{\"access_token\":\"new-token\",\"expires_in\":3600}"));

    // Taken before the request, so it is a lower bound: the new expiry is at least this time plus
    // expires_in, here 3600 s or 3,600,000 ms.
    const auto before = juce::Time::currentTimeMillis();
    get ("/api/products/purchased", true);
    ASSERT_TRUE (replies.waitFor (1));
    // The wait above ends with the first answer. Pumping on gives a second answer or a second
    // refresh the time to appear, without which the counts of exactly one would prove little.
    vltest::pumpMessagesFor (200);

    ASSERT_EQ (replies.answers.size(), 1u);
    EXPECT_EQ (server.getHits ("/store/api/auth/refresh"), 1);
    EXPECT_EQ (server.getHits ("/store/api/products/purchased"), 1);

    // The callback gets the refresh's own outcome.
    const auto& answer = replies.answers.front();
    EXPECT_TRUE (answer.success);
    EXPECT_EQ (answer.statusCode, 200);
    EXPECT_EQ (answer.error, "");
    EXPECT_EQ (client().getAccessToken(), "new-token");
    EXPECT_TRUE (client().isLoggedIn());
    EXPECT_GE (VLOnlineManagerTestAccess::getTokenExpiry (client()), before + 3600 * 1000);

    const auto refresh = server.getRequests().back();
    EXPECT_EQ (refresh.method, "POST");
    // The refresh is itself authorised by the token it replaces, so the old token must stay in
    // place until the new one has arrived.
    EXPECT_EQ (refresh.header ("Authorization"), "Bearer old-token");
}

TEST_F (StoreClientTest, aRefusedRefreshEndsTheLoginInMemoryAndStartsNoOtherRefresh)
{
    holdToken ("old-token");
    route ("GET", "/api/products/purchased", json (401, "{}"));
    // The refresh is refused with the same status that starts a refresh. If it were treated like
    // any other authenticated request, each 401 would start the next one without end.
    route ("POST", "/api/auth/refresh", json (401, "{\"message\":\"Token expired\"}"));

    get ("/api/products/purchased", true);
    ASSERT_TRUE (replies.waitFor (1));
    vltest::pumpMessagesFor (200);

    ASSERT_EQ (replies.answers.size(), 1u);
    EXPECT_EQ (server.getHits ("/store/api/auth/refresh"), 1);
    const auto& answer = replies.answers.front();
    EXPECT_FALSE (answer.success);
    EXPECT_EQ (answer.statusCode, 401);
    EXPECT_EQ (answer.error, "Server response: Token expired");
    EXPECT_FALSE (client().isLoggedIn());
    EXPECT_EQ (client().getAccessToken(), "");
}

TEST_F (StoreClientTest, aRefreshWithoutATokenIsAnsweredAtOnce)
{
    client().refreshToken (replies.collect());

    // There is no waiting here because the answer is given inside refreshToken. Its status is 0,
    // not the -1 that makeRequest gives for a missing token.
    ASSERT_EQ (replies.answers.size(), 1u);
    EXPECT_FALSE (replies.answers.front().success);
    EXPECT_EQ (replies.answers.front().statusCode, 0);
    EXPECT_EQ (replies.answers.front().error, "Can't refresh the JWT token because we don't have one.");
    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (StoreClientTest, aNotRequiredRequestAnswered401ReachesItsCallbackUnchanged)
{
    // With a token held, a refresh would be possible, so the count of 0 below shows that a 401
    // starts one only for requests that require a token.
    holdToken();
    route ("POST", "/api/auth/login", json (401, "{\"error\":\"Unauthorized\"}"));
    post (client().makeStoreUrl ("/api/auth/login"));
    ASSERT_TRUE (replies.waitFor (1));

    EXPECT_EQ (replies.answers.front().statusCode, 401);
    EXPECT_EQ (server.getHits ("/store/api/auth/refresh"), 0);
}

TEST_F (StoreClientTest, repliesArriveOnTheMessageThreadInRequestOrder)
{
    // The first is the slowest to answer; it still comes first.
    Reply slow = json (200, "\"slow\"");
    slow.body = "[\"slow\"]";
    // If requests ran side by side, "2" would overtake "1" by about 300 ms. The tag passed as the
    // last argument of get is recorded on arrival and shows the order.
    slow.delayMs = 300;
    route ("GET", "/slow", slow);
    route ("GET", "/fast", json (200, "[\"fast\"]"));

    get ("/slow", false, "1");
    get ("/fast", false, "2");
    get ("/slow", false, "3");
    get ("/fast", false, "4");
    ASSERT_TRUE (replies.waitFor (4));

    EXPECT_EQ (replies.tags.joinIntoString (","), "1,2,3,4");

    for (const auto& answer : replies.answers)
        EXPECT_TRUE (answer.onMessageThread);
}

TEST_F (StoreClientTest, afterShutdownNothingIsDeliveredAlsoForRepliesAlreadyPosted)
{
    route ("GET", "/fast", json (200, "[]"));
    get ("/fast");
    get ("/fast");

    // Both replies are posted (the server saw both requests, and the queue is run only
    // by the pumping below), then the client shuts down before they arrive.
    ASSERT_TRUE (server.waitForRequests (2));
    // waitForRequests only proves that the server saw the requests; this pause lets the client
    // read the last response and post it.
    juce::Thread::sleep (300);
    client().prepareForShutdown();
    get ("/fast");
    get ("/fast", true);   // no token: would be answered at once before the shutdown
    vltest::pumpMessagesFor (300);

    EXPECT_TRUE (replies.answers.empty());
    // Still 2: the calls made after the shutdown were neither answered nor sent.
    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST_F (StoreClientTest, repliesPostedBeforeTheClientGoesDoNotReachIt)
{
    route ("GET", "/fast", json (200, "[]"));
    get ("/fast");
    ASSERT_TRUE (server.waitForRequests (1));
    juce::Thread::sleep (300);

    // Unlike the shutdown test, the client itself is gone when the queue runs, so a posted reply
    // must be able to tell that its target no longer exists.
    processor.reset();
    vltest::pumpMessagesFor (300);
    EXPECT_TRUE (replies.answers.empty());
}

TEST_F (StoreClientTest, destroyingTheProcessorWhileTheServerStallsEndsTheRequestInFlight)
{
    vltest::ScopedEnvironmentVariable longTimeout ("VL_STORE_TIMEOUT_SECONDS", "60");
    // Replaces the fixture's processor with one built under the 60 s time-out, as are those made
    // in the loop.
    processor = std::make_unique<VLAudioProcessor>();

    Reply stall;
    stall.delivery = Delivery::stall;
    route ("GET", "/stall", stall);
    Reply silent = json (200, "[1,2,3]");
    silent.delivery = Delivery::headersThenSilence;
    route ("GET", "/silent", silent);

    for (const auto* endpoint : { "/stall", "/silent" })
    {
        get (endpoint);
        get (endpoint);   // queued behind it, dropped unrun
        // Of the two requests in each round only the first reaches the server, so the total is 1
        // in the first round and 2 in the second, not 3.
        ASSERT_TRUE (server.waitForRequests (endpoint == juce::String ("/stall") ? 1u : 2u));

        // The stream is cancelled rather than waited for: with a time-out of 60 s the
        // destructor returns only because of that (the task runner never kills a job).
        processor.reset();
        EXPECT_TRUE (replies.answers.empty()) << endpoint;
        processor = std::make_unique<VLAudioProcessor>();
    }

    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST_F (StoreClientTest, failuresOfEveryKindLeaveTheNextRequestServed)
{
    struct Case
    {
        const char* name;
        Reply reply;
        bool success;
        juce::String error;
    };

    Reply stalled = json (200, "[]");
    stalled.delivery = Delivery::stall;
    Reply silent = json (200, "[1,2,3]");
    silent.delivery = Delivery::headersThenSilence;
    Reply cut = json (200, "[\"" + std::string (4000, 'x') + "\"]");
    cut.delivery = Delivery::cutMidway;
    Reply closed = json (200, "[]");
    closed.delivery = Delivery::closeAtOnce;
    Reply noStatusLine = json (200, "{\"access_token\":\"x\"}\r\n");
    noStatusLine.delivery = Delivery::raw;
    // The wrapping [" and "] add four bytes, so this body is maxBodyBytes + 4 long and just over
    // the limit.
    Reply huge = json (200, "[\"" + std::string ((size_t) VLStoreReply::maxBodyBytes, 'x') + "\"]");
    Reply chunked = json (200, "[\"chunked body\"]");
    chunked.delivery = Delivery::chunked;
    Reply trickled = json (200, "[\"trickled body\"]");
    trickled.delivery = Delivery::trickled;
    Reply redirect = json (302, "");
    Reply informational = json (199, "");

    // Failures of the transport share one message and do not tell the caller which kind occurred.
    // An oversized body has its own message, and a malformed JSON error falls back to the raw
    // body.
    const Case cases[] =
    {
        { "stall", stalled, false, "Unknown error when trying to connect." },
        { "headers then silence", silent, false, "Unknown error when trying to connect." },
        { "cut mid-way", cut, false, "Unknown error when trying to connect." },
        { "closed at once", closed, false, "Unknown error when trying to connect." },
        { "no status line", noStatusLine, false, "Unknown error when trying to connect." },
        { "too large", huge, false, "The server's response was too large." },
        { "malformed JSON error", json (500, "{\"message\": \"unterminated"), false, "{\"message\": \"unterminated" },
        { "chunked", chunked, true, "" },
        { "trickled", trickled, true, "" },
        { "3xx without a location", redirect, true, "" },
        { "1xx as the final status", informational, false, "Unknown error when trying to connect." },
    };

    route ("GET", "/next", json (200, "[\"next\"]"));

    for (const auto& c : cases)
    {
        replies.answers.clear();
        route ("GET", "/case", c.reply);
        get ("/case");
        // Sent straight behind the failing request, so its reply shows that the queue moves on and
        // that nothing of the failed response leaks into the next one.
        get ("/next");
        ASSERT_TRUE (replies.waitFor (2, 20000)) << c.name;

        EXPECT_EQ (replies.answers[0].success, c.success) << c.name;
        EXPECT_EQ (replies.answers[0].error, c.error) << c.name;

        // Only a successful case has its body checked; what a failed one leaves there is not laid
        // down here.
        if (c.success)
        {
            EXPECT_EQ (replies.answers[0].body, juce::String (c.reply.body)) << c.name;
        }

        EXPECT_TRUE (replies.answers[1].success) << c.name;
        EXPECT_EQ (replies.answers[1].body, "[\"next\"]") << c.name;
    }
}

TEST_F (StoreClientTest, oddBodiesArriveWhole)
{
    struct Case
    {
        const char* name;
        std::string body;
        juce::String expected;
    };

    // A byte that is not valid UTF-8 and a NUL both become U+FFFD (ef bf bd). A NUL kept as it is
    // would end the juce::String after ["a and lose the rest. The length 7 is needed for the same
    // reason, since std::string would otherwise stop at the NUL. "\xbd" "b" is split because the b
    // would be read as another hex digit.
    const Case cases[] =
    {
        { "invalid UTF-8", "[\"caf\xe9\"]", juce::String::fromUTF8 ("[\"caf\xef\xbf\xbd\"]") },
        { "NUL byte", std::string ("[\"a\0b\"]", 7), juce::String::fromUTF8 ("[\"a\xef\xbf\xbd" "b\"]") },
        { "valid UTF-8", "[\"caf\xc3\xa9\"]", juce::String::fromUTF8 ("[\"caf\xc3\xa9\"]") },
    };

    for (const auto& c : cases)
    {
        replies.answers.clear();
        // A status of 500 sends the body down both paths: the array has no message to take out, so
        // the whole text is also the error.
        route ("GET", "/odd", json (500, c.body));
        get ("/odd");
        ASSERT_TRUE (replies.waitFor (1)) << c.name;
        EXPECT_EQ (replies.answers[0].body, c.expected) << c.name;
        EXPECT_EQ (replies.answers[0].error, c.expected) << c.name;
    }
}

TEST_F (StoreClientTest, everyResponseHeaderIsKeptAndFoundInAnyLetterCase)
{
    Reply reply = json (200, "[]");
    // The repeated name differs in letter case on purpose: both lines must end up under one key,
    // joined with a comma in order of arrival, "a,b".
    reply.headers = { { "x-user-logged-in", "true" }, { "Content-Type", "application/json" }, { "X-Twice", "a" }, { "x-twice", "b" } };
    route ("GET", "/product_catalog.json", reply);

    get ("/product_catalog.json");
    ASSERT_TRUE (replies.waitFor (1));

    // The first header line is the one JUCE's own web stream loses.
    const auto& headers = replies.answers.front().headers;
    EXPECT_EQ (headers.getValue ("X-User-Logged-In", "absent"), "true");
    EXPECT_EQ (headers.getValue ("x-user-logged-in", "absent"), "true");
    EXPECT_EQ (headers.getValue ("CONTENT-TYPE", "absent"), "application/json");
    EXPECT_EQ (headers.getValue ("x-twice", "absent"), "a,b");
}

TEST_F (StoreClientTest, secretsNeverReachTheLog)
{
    vltest::LogCapture log;
    holdToken ("secret-token-123");
    route ("POST", "/api/auth/login", json (500, "{\"message\":\"secret-body-456\"}"));
    route ("GET", "/api/products/purchased", json (401, "{}"));
    route ("POST", "/api/auth/refresh", json (200, "{\"access_token\":\"secret-token-789\",\"expires_in\":60}"));

    post (client().makeStoreUrl ("/api/auth/login").withParameter ("email", "me@example.com").withParameter ("password", "secret-pass-000"));
    get ("/api/products/purchased", true);
    // Three requests are made but only two callbacks run, as the refresh answers the callback of
    // the purchases request.
    ASSERT_TRUE (replies.waitFor (2));

    // "secret-token" matches the held token and the refreshed one alike, and "Bearer" catches a
    // logged Authorization header even if its token were cut off.
    for (const auto& line : log.getNewMessages())
        for (const auto* secret : { "secret-token", "secret-body", "secret-pass", "Bearer" })
            EXPECT_FALSE (line.contains (secret)) << line;
}
