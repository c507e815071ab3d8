/*
 * Serves canned HTTP replies to a test over real sockets and, separately, collects a client's
 * callback results. The constructor opens the listener and starts acceptConnections() on a thread,
 * which hands each connection to a thread in serve(); that one reads the request, logs it, looks
 * up its route and sends the reply as its Delivery says. Log, routes and the lists of connections
 * and threads are shared under one mutex. Threads that wait also poll a wake pipe, so that stop()
 * can end their waits early.
 */
#include "VLLoopbackStoreServer.h"

#include "VLTestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace vltest
{
namespace
{
std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

std::string reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default:  return "Status";
    }
}

std::string toHex (size_t value)
{
    // Chunk sizes go out in hexadecimal: 7 gives "7", 26 gives "1a". A 64-bit size needs at most
    // 16 digits and the final zero, which fits.
    char text[32];
    std::snprintf (text, sizeof (text), "%zx", value);
    return text;
}
} // namespace

std::string LoopbackStoreServer::Request::header (const std::string& name) const
{
    const auto wanted = lowerCase (name);

    for (const auto& line : headerLines)
    {
        const auto colon = line.find (':');

        if (colon != std::string::npos && lowerCase (line.substr (0, colon)) == wanted)
        {
            auto value = line.substr (colon + 1);
            value.erase (0, value.find_first_not_of (' '));
            return value;
        }
    }

    return {};
}

LoopbackStoreServer::LoopbackStoreServer()
{
    // A failing step returns early and leaves port at 0 and acceptThread not running; stop() then
    // closes whatever was opened.
    if (pipe (wakePipe) != 0)
        return;

    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;   // the system picks a free port

    socklen_t length = sizeof (address);

    if (listener < 0
        || bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || listen (listener, 16) != 0
        || getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return;

    port = ntohs (address.sin_port);
    acceptThread = std::thread ([this] { acceptConnections(); });
}

LoopbackStoreServer::~LoopbackStoreServer()
{
    stop();
}

juce::String LoopbackStoreServer::address (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void LoopbackStoreServer::setRoute (const std::string& method, const std::string& path, Reply reply)
{
    const std::lock_guard<std::mutex> guard (lock);
    routes[method + " " + path] = std::move (reply);
}

std::vector<LoopbackStoreServer::Request> LoopbackStoreServer::getRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

int LoopbackStoreServer::getHits (const std::string& path) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (requests.begin(), requests.end(), [&path] (const Request& r) { return r.path == path; });
}

bool LoopbackStoreServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return requests.size() >= count; });
}

void LoopbackStoreServer::stop()
{
    // The first caller does the work, so the destructor's call after an explicit stop() does
    // nothing. The flag goes up before the pipe is written, because a thread woken by the pipe
    // must already see it.
    if (stopping.exchange (true))
        return;

    if (wakePipe[1] >= 0)
    {
        // The byte is never read back, so the pipe stays readable and also wakes a poll() that
        // starts later.
        [[maybe_unused]] const auto written = write (wakePipe[1], "x", 1);
    }

    // The accept thread has to end first: after that no new connection can slip in behind the loop
    // below.
    if (acceptThread.joinable())
        acceptThread.join();

    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> guard (lock);

        for (auto connection : openConnections)
            shutdown (connection, SHUT_RDWR);

        // The threads are moved out and joined without the lock, since serve() takes it at its end
        // and the two would otherwise wait for each other.
        threads.swap (connectionThreads);
    }

    for (auto& thread : threads)
        thread.join();

    for (auto fd : { listener, wakePipe[0], wakePipe[1] })
        if (fd >= 0)
            close (fd);

    listener = wakePipe[0] = wakePipe[1] = -1;
}

void LoopbackStoreServer::waitUntilStopped (int milliseconds)
{
    pollfd wake { wakePipe[0], POLLIN, 0 };
    poll (&wake, 1, milliseconds);
}

void LoopbackStoreServer::acceptConnections()
{
    while (! stopping)
    {
        pollfd fds[] = { { listener, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        if (poll (fds, 2, -1) < 0 && errno != EINTR)
            return;

        if ((fds[1].revents & POLLIN) != 0 || stopping)
            return;

        if ((fds[0].revents & POLLIN) == 0)
            continue;

        const auto connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection < 0)
            continue;

        // The connection is listed before its thread starts, both under the lock, so stop() sees
        // the two together and serve() finds its entry to remove.
        const std::lock_guard<std::mutex> guard (lock);
        openConnections.push_back (connection);
        connectionThreads.emplace_back ([this, connection] { serve (connection); });
    }
}

// Reads up to the blank line after the headers, takes the head apart, then reads on until
// Content-Length bytes of body are there. False means closed, timed out, too long or stopped;
// serve() then closes without an answer or a log entry.
bool LoopbackStoreServer::readRequest (int connection, Request& request)
{
    std::string received;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;

    const auto readMore = [&]
    {
        pollfd fds[] = { { connection, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        if (poll (fds, 2, 10000) <= 0 || (fds[1].revents & POLLIN) != 0)
            return false;

        char buffer[4096];
        const auto got = recv (connection, buffer, sizeof (buffer), 0);

        if (got <= 0 || received.size() > 1024 * 1024)
            return false;

        received.append (buffer, (size_t) got);
        return true;
    };

    while ((headerEnd = received.find ("\r\n\r\n")) == std::string::npos)
        if (! readMore())
            return false;

    const auto head = received.substr (0, headerEnd);
    size_t lineStart = 0;
    bool firstLine = true;

    // The last header line has no line end within head, so it runs to head.size(); lineStart then
    // lies two past that and ends the loop.
    while (lineStart <= head.size())
    {
        auto lineEnd = head.find ("\r\n", lineStart);

        if (lineEnd == std::string::npos)
            lineEnd = head.size();

        const auto line = head.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;

        if (firstLine)
        {
            firstLine = false;
            const auto space = line.find (' ');
            // For "GET /a?b=c HTTP/1.1" the spaces are at 3 and 10, so the target is the 6
            // characters "/a?b=c", the path "/a" and the query "b=c".
            const auto target = line.substr (space + 1, line.rfind (' ') - space - 1);
            request.method = line.substr (0, space);
            request.path = target.substr (0, target.find ('?'));

            if (target.find ('?') != std::string::npos)
                request.query = target.substr (target.find ('?') + 1);

            continue;
        }

        request.headerLines.push_back (line);
    }

    const auto lengthText = request.header ("Content-Length");
    contentLength = lengthText.empty() ? 0 : (size_t) std::stoul (lengthText);

    while (received.size() < headerEnd + 4 + contentLength)
        if (! readMore())
            return false;

    request.body = received.substr (headerEnd + 4, contentLength);
    return true;
}

bool LoopbackStoreServer::sendAll (int connection, const std::string& bytes)
{
    size_t sent = 0;

    while (sent < bytes.size())
    {
        // send() may take fewer bytes than offered, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a client that has gone into an error instead of a SIGPIPE, which by
        // default ends the process.
        const auto result = send (connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (result <= 0)
            return false;

        sent += (size_t) result;
    }

    return true;
}

void LoopbackStoreServer::sendReply (int connection, const Reply& reply)
{
    if (reply.delayMs > 0)
        waitUntilStopped (reply.delayMs);

    if (stopping)
        return;

    if (reply.delivery == Delivery::raw)
    {
        sendAll (connection, reply.body);
        return;
    }

    std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonPhrase (reply.status) + "\r\n";

    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";

    head += "Connection: close\r\n";

    if (reply.delivery == Delivery::chunked)
        head += "Transfer-Encoding: chunked\r\n\r\n";
    else
        head += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n\r\n";

    if (! sendAll (connection, head))
        return;

    switch (reply.delivery)
    {
        case Delivery::whole:
            sendAll (connection, reply.body);
            break;

        case Delivery::chunked:
            // A body of 10 bytes in pieces of 7 goes out as chunks of 7 and 3, then the empty
            // chunk that ends it. chunkBytes must be above zero, or i never advances.
            for (size_t i = 0; i < reply.body.size(); i += reply.chunkBytes)
            {
                const auto piece = reply.body.substr (i, reply.chunkBytes);

                if (! sendAll (connection, toHex (piece.size()) + "\r\n" + piece + "\r\n"))
                    return;
            }

            sendAll (connection, "0\r\n\r\n");
            break;

        case Delivery::trickled:
            for (size_t i = 0; i < reply.body.size() && ! stopping; i += reply.chunkBytes)
            {
                if (! sendAll (connection, reply.body.substr (i, reply.chunkBytes)))
                    return;

                waitUntilStopped (reply.pauseMs);
            }

            break;

        case Delivery::cutMidway:
            sendAll (connection, reply.body.substr (0, reply.body.size() / 2));
            break;

        case Delivery::headersThenSilence:
            waitUntilStopped();
            break;

        // Not reached: raw returned above, and serve() does not pass the other two on. They are
        // listed so that the switch names each kind of delivery.
        case Delivery::stall:
        case Delivery::closeAtOnce:
        case Delivery::raw:
            break;
    }
}

void LoopbackStoreServer::serve (int connection)
{
    Request request;

    if (readRequest (connection, request))
    {
        Reply reply;
        reply.status = 404;
        reply.body = "{\"message\":\"no such route\"}";

        {
            const std::lock_guard<std::mutex> guard (lock);
            requests.push_back (request);

            // The reply is copied so that it can be sent, slowly if need be, without holding the
            // lock. The request is logged in the same step, before an answer goes out, so a client
            // that has its answer finds the request already counted.
            if (const auto found = routes.find (request.method + " " + request.path); found != routes.end())
                reply = found->second;
        }

        changed.notify_all();

        // stall keeps the connection open with nothing sent; closeAtOnce goes straight to the
        // close below, once the request was read and logged.
        if (reply.delivery == Delivery::stall)
            waitUntilStopped();
        else if (reply.delivery != Delivery::closeAtOnce)
            sendReply (connection, reply);
    }

    // Removing and closing under one lock keeps stop() from shutting down a descriptor that is
    // already closed and perhaps given out again.
    const std::lock_guard<std::mutex> guard (lock);
    openConnections.erase (std::remove (openConnections.begin(), openConnections.end(), connection), openConnections.end());
    close (connection);
}

//==============================================================================
std::function<void (bool, int, juce::String, juce::String, juce::StringPairArray)> StoreReplies::collect (juce::String tag)
{
    return [this, tag] (bool success, int statusCode, juce::String body, juce::String error, juce::StringPairArray headers)
    {
        answers.push_back ({ success, statusCode, body, error, headers,
                             juce::MessageManager::getInstance()->isThisTheMessageThread() });
        // Added along with the answer, so tags[i] belongs to answers[i]; a callback without a tag
        // adds an empty string.
        tags.add (tag);
    };
}

bool StoreReplies::waitFor (size_t count, int timeoutMs)
{
    return pumpMessagesUntil ([this, count] { return answers.size() >= count; }, timeoutMs);
}
} // namespace vltest
