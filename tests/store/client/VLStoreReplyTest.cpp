#include "store/client/VLStoreReply.h"

#include <gtest/gtest.h>

TEST (StoreReply, tokenRepliesAreReadByTheFirstRuleThatMatches)
{
    struct Case
    {
        const char* body;
        bool accepted;
        juce::String error;
        juce::String token;
        juce::int64 expiresIn;
    };

    const Case cases[] =
    {
        { "{\"access_token\":\"tok\",\"expires_in\":3600}", true, "", "tok", 3600 },
        { "{\"access_token\":\"tok\"}", true, "", "tok", 0 },
        { "{\"access_token\":\"tok\",\"expires_in\":\"120\"}", true, "", "tok", 120 },
        { "[{\"access_token\":\"tok\"}]", false, "Unable to parse the Tarnwick server's response.", "", 0 },
        { "not json", false, "Unable to parse the Tarnwick server's response.", "", 0 },
        { "", false, "Unable to parse the Tarnwick server's response.", "", 0 },
        { "{\"access_token\":\"tok\"", false, "Unable to parse the Tarnwick server's response.", "", 0 },
        { "{\"access_token\":\"tok\"} trailing", false, "Unable to parse the Tarnwick server's response.", "", 0 },
        { "{\"error\":\"unauthorized\",\"access_token\":\"tok\"}", false, "The username or password you have entered is invalid.", "", 0 },
        { "{\"error\":\"Unauthorized\"}", false, "The username or password you have entered is invalid.", "", 0 },
        { "{\"error\":\"token_expired\",\"message\":\"Expired\"}", false, "The token was not valid. Server response: token_expired", "", 0 },
        { "{\"message\":\"Try later\",\"access_token\":\"tok\"}", false, "Server response: Try later", "", 0 },
        { "{\"access_token\":\"\"}", false, "The server's response did not contain the expected access token.", "", 0 },
        { "{}", false, "The server's response did not contain the expected access token.", "", 0 },
    };

    for (const auto& c : cases)
    {
        const auto reply = VLStoreReply::parseTokenReply (c.body);
        EXPECT_EQ (reply.accepted, c.accepted) << c.body;
        EXPECT_EQ (reply.error, c.error) << c.body;
        EXPECT_EQ (reply.accessToken, c.token) << c.body;
        EXPECT_EQ (reply.expiresInSeconds, c.expiresIn) << c.body;
    }
}

TEST (StoreReply, aReplyNestedThousandsOfLevelsDeepIsRefusedWithoutParsing)
{
    const auto deep = juce::String::repeatedString ("[", 10000) + juce::String::repeatedString ("]", 10000);
    const auto deepObject = "{\"message\":" + juce::String::repeatedString ("{\"a\":", 10000) + "1"
                          + juce::String::repeatedString ("}", 10000) + "}";

    EXPECT_TRUE (VLStoreReply::parseJsonBody (deep).isVoid());
    EXPECT_EQ (VLStoreReply::parseTokenReply (deep).error, "Unable to parse the Tarnwick server's response.");
    EXPECT_EQ (VLStoreReply::describeErrorReply (deepObject), deepObject);
}

TEST (StoreReply, bodiesDecodeAsUtf8WithOddBytesReplaced)
{
    struct Case
    {
        std::string bytes;
        juce::String text;
    };

    const auto replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");

    const Case cases[] =
    {
        { "plain", "plain" },
        { "caf\xc3\xa9", juce::String::fromUTF8 ("caf\xc3\xa9") },
        { "caf\xe9", "caf" + replacement },
        { std::string ("a\0b", 3), "a" + replacement + "b" },
        { "\xc0\xaf", replacement + replacement },              // an overlong "/"
        { "\xed\xa0\x80", replacement + replacement + replacement }, // a surrogate
        { "end\xe2\x82", "end" + replacement + replacement },   // a sequence cut short
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLStoreReply::decodeBody (c.bytes.data(), c.bytes.size()), c.text) << c.bytes;
}
