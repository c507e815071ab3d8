#pragma once

#include <juce_core/juce_core.h>

/*  How the store client reads what the store service answers. The texts are the ones
    the user sees, word for word. */
namespace VLStoreReply
{
inline const juce::String connectionFailedText     { "Unknown error when trying to connect." };
inline const juce::String authenticationNeededText { "This API call requires authentication." };
inline const juce::String tooLargeText             { "The server's response was too large." };
inline const juce::String unparsableText           { "Unable to parse the Tarnwick server's response." };
inline const juce::String wrongCredentialsText     { "The username or password you have entered is invalid." };
inline const juce::String invalidTokenPrefix       { "The token was not valid. Server response: " };
inline const juce::String serverResponsePrefix     { "Server response: " };
inline const juce::String missingTokenText         { "The server's response did not contain the expected access token." };
inline const juce::String noTokenToRefreshText     { "Can't refresh the JWT token because we don't have one." };
inline const juce::String loginRefusedText         { "The username or password you entered does not match our records." };
inline const juce::String unknownLoginErrorText    { "An unknown error occurred when trying to reach the Tarnwick server." };

/** Reply bodies are read up to this size; a larger one is refused. */
constexpr int maxBodyBytes = 16 * 1024 * 1024;

/** The body as text: UTF-8, with each byte that is not part of a valid sequence, and
    each NUL, replaced by U+FFFD, so nothing of it is cut off or misread. */
juce::String decodeBody (const void* data, size_t size);

/** Parses a body that holds one JSON object or array (see VLGuardedFileReader::parseJson);
    a void var for anything else. */
juce::var parseJsonBody (const juce::String& body);

/** The error text of a reply with status 400 or more: "Server response: " and the JSON
    "message", else "Server response: " and the JSON "error", else the body itself. */
juce::String describeErrorReply (const juce::String& body);

/** The error text of a refused registration: the messages the reply lists under
    "errors" (an object of arrays of texts), each followed by one space, in document
    order; the delivered error text when it lists none. */
juce::String describeRegistrationErrors (const juce::String& body, const juce::String& deliveredError);

/** What a token reply (login, registration, refresh) says. */
struct TokenReply
{
    bool accepted = false;
    juce::String error;             // empty when accepted
    juce::String accessToken;
    juce::int64 expiresInSeconds = 0;
};

/** Reads a token reply; the first rule that matches decides. */
TokenReply parseTokenReply (const juce::String& body);
} // namespace VLStoreReply
