#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vltest
{
/** A small HTTP/1.1 server on 127.0.0.1 and a free port, written over POSIX sockets so
    that a test can also make it misbehave byte by byte. Each route answers a method and a
    path (the query is not part of it) with a canned reply; an unknown route gets 404.
    Every request is logged, and each connection is served on a thread of its own until
    the server stops. */
class LoopbackStoreServer
{
public:
    /** How a reply is sent. */
    enum class Delivery
    {
        whole,              // status line, headers with Content-Length, body
        chunked,            // the body in chunks of chunkBytes, Transfer-Encoding: chunked
        trickled,           // the body a few bytes at a time, pauseMs apart
        cutMidway,          // Content-Length of the whole body, half of it sent, then closed
        headersThenSilence, // status line and headers, then nothing until the server stops
        stall,              // the request is read, nothing is ever answered
        closeAtOnce,        // the connection is closed as soon as it is accepted
        raw                 // the body's bytes alone, as they stand (no status line)
    };

    struct Reply
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        Delivery delivery = Delivery::whole;
        int delayMs = 0;            // before anything is sent
        int pauseMs = 20;           // between trickled pieces
        size_t chunkBytes = 7;      // of chunked and trickled bodies
    };

    struct Request
    {
        std::string method, path, query;
        std::vector<std::string> headerLines;   // as received, without the line ends
        std::string body;

        /** The value of the first header of that name, any letter case; empty when none. */
        std::string header (const std::string& name) const;
    };

    LoopbackStoreServer();
    ~LoopbackStoreServer();

    int getPort() const noexcept            { return port; }

    /** "http://127.0.0.1:<port>" followed by the path. */
    juce::String address (const juce::String& path = {}) const;

    void setRoute (const std::string& method, const std::string& path, Reply reply);

    /** The requests received so far, oldest first. */
    std::vector<Request> getRequests() const;

    /** How many requests reached this path, any method. */
    int getHits (const std::string& path) const;

    /** Waits (bounded) until this many requests have arrived in all. */
    bool waitForRequests (size_t count, int timeoutMs = 10000) const;

    /** Ends every connection, stalled ones too, and joins their threads. */
    void stop();

private:
    void acceptConnections();
    void serve (int connection);
    bool readRequest (int connection, Request& request);
    void sendReply (int connection, const Reply& reply);
    bool sendAll (int connection, const std::string& bytes);
    void waitUntilStopped (int milliseconds = -1);

    int listener = -1;
    int port = 0;
    int wakePipe[2] = { -1, -1 };
    std::atomic<bool> stopping { false };

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::map<std::string, Reply> routes;
    std::vector<Request> requests;
    std::vector<int> openConnections;

    std::thread acceptThread;
    std::vector<std::thread> connectionThreads;
};

/** Collects the answers of store requests and pumps the message loop until they
    arrive, up to a bound. */
struct StoreReplies
{
    struct Answer
    {
        bool success = false;
        int statusCode = 0;
        juce::String body, error;
        juce::StringPairArray headers;
        bool onMessageThread = false;
    };

    /** A callback that appends to this collection. The collection must outlive it. */
    std::function<void (bool, int, juce::String, juce::String, juce::StringPairArray)> collect (juce::String tag = {});

    /** Pumps until this many answers arrived in all; false when the bound passed first. */
    bool waitFor (size_t count, int timeoutMs = 10000);

    std::vector<Answer> answers;
    juce::StringArray tags;     // the tag of each answer, in arrival order
};
} // namespace vltest
