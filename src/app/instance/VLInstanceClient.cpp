/*
 * Delivers one message over a Unix stream socket and turns a one-byte reply into a result. The
 * order is fixed: address, socket, connection, timeouts, writing, then the answer. A failure
 * before the connection returns at once, while one during writing still goes on to read the reply.
 */
#include "app/instance/VLInstanceClient.h"
#include "app/instance/VLInstanceMessage.h"
#include "app/instance/VLSocketAddress.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Closes the descriptor on every return path; a copy of this struct would close it a second time.
struct ScopedSocket
{
    int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~ScopedSocket() { if (fd >= 0) ::close (fd); }
};

bool sendFully (int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        // May take part of the bytes, say 4 of 10, leaving 6 for the next round. MSG_NOSIGNAL
        // makes a closed peer an error here instead of a SIGPIPE that would end the program.
        const auto sent = ::send (fd, bytes, size, MSG_NOSIGNAL);

        if (sent < 0 && errno == EINTR)
            continue;

        if (sent <= 0)
            return false;

        bytes += sent;
        size -= (size_t) sent;
    }

    return true;
}
} // namespace

VLInstanceClient::Result VLInstanceClient::send (const juce::File& socketFile, const juce::MemoryBlock& message,
                                                 juce::String& error)
{
    sockaddr_un address {};

    if (! VLSocketAddress::make (socketFile, address, error))
        return Result::failed;

    ScopedSocket socket;

    if (socket.fd < 0)
    {
        error = juce::String ("cannot create a socket: ") + juce::String (std::strerror (errno));
        return Result::failed;
    }

    // Any connect failure counts as noListener, whatever errno says.
    if (::connect (socket.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        error = juce::String ("cannot reach the running copy: ") + juce::String (std::strerror (errno));
        return Result::noListener;
    }

    // 5000 ms becomes 5 s and 0 µs. The limit holds for a single send or recv call, not for the
    // whole exchange.
    const timeval timeout { answerTimeoutMs / 1000, (answerTimeoutMs % 1000) * 1000 };
    ::setsockopt (socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
    ::setsockopt (socket.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));

    // A refusal may come before the whole message is written, so a failed send still
    // waits for the answer.
    const auto sentAll = sendFully (socket.fd, static_cast<const char*> (message.getData()), message.getSize());

    char answer = 0;
    ssize_t got;

    // Gives 0 when the peer closes without answering and -1 on a timeout; both end as failed.
    do
        got = ::recv (socket.fd, &answer, 1, 0);
    while (got < 0 && errno == EINTR);

    // Acceptance counts only when the whole message went out; the refusal below counts either way.
    if (got == 1 && answer == VLInstanceMessage::acceptedReply && sentAll)
        return Result::delivered;

    if (got == 1 && answer == VLInstanceMessage::refusedReply)
    {
        error = "the running copy refused the message";
        return Result::refused;
    }

    error = "the running copy did not answer";
    return Result::failed;
}
