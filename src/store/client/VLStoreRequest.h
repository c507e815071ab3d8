#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** What a store client shares with its request jobs and with the replies it has posted
    to the message thread. Both can outlive the client (a queued reply is still in the
    message queue when it goes), so they test this, never the client. */
struct VLStoreChannel
{
    /** Set when the client prepares for shutdown: the request in flight ends within
        about a second, running jobs post nothing, queued ones end at once, posted replies
        are dropped. Read on the task-runner thread. */
    std::atomic<bool> shuttingDown { false };

    /** Cleared when the client is destroyed; posted replies test it on arrival.
        Message thread only. */
    bool clientAlive = true;
};

/** One request as the task-runner thread sends it: copies only. */
struct VLStoreRequest
{
    juce::URL url;
    juce::String headers;
    bool post = false;
    int timeoutSeconds = 10;
    int totalTimeoutMs = 0;     // above 0: the whole request ends after this long, however it goes
    bool keepBytes = false;     // the body's bytes as they came, for data that is not text
};

/** What came back: connected is false when no complete reply could be read (no
    connection, a time-out, a reply cut short); errorText is set for a body that was
    refused even though it arrived. */
struct VLStoreRawReply
{
    bool connected = false;
    int statusCode = 0;
    juce::String body;          // empty when the bytes were kept instead
    juce::MemoryBlock bytes;
    juce::String errorText;
    juce::StringPairArray headers;
};

/** Sends the request and reads the reply (up to VLStoreReply::maxBodyBytes), blocking. The parameters of the URL travel
    form-encoded in the body of a POST and in the query of a GET. Empty (not connected)
    when the channel is shutting down. */
VLStoreRawReply performStoreRequest (const VLStoreRequest&, VLStoreChannel&);
