/*
 * Takes a file lock, listens on a local socket and serves one hand-over message per connection.
 * claim() runs on the caller's thread and sets up the lock, the socket and the wake pipe in that
 * order before it starts the thread; run() then polls the socket and the pipe, and serve() checks
 * the sender, then the header, then the payload. The descriptors are shared without a mutex: they
 * are set before the thread starts and closed only when no thread runs.
 */
#include "app/instance/VLInstanceServer.h"
#include "app/instance/VLInstanceMessage.h"
#include "app/instance/VLSocketAddress.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Call it before anything else can change errno.
juce::String systemError (const juce::String& what)
{
    return what + ": " + juce::String (std::strerror (errno));
}

/** Reads exactly size bytes unless the peer closes, errs or passes the socket's time-out. */
bool readFully (int fd, void* destination, size_t size)
{
    auto* bytes = static_cast<char*> (destination);

    // recv may return less than asked: a header of 8 bytes arriving as 3 and 5 leaves size at 5,
    // then at 0.
    while (size > 0)
    {
        const auto got = ::recv (fd, bytes, size, 0);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return false;

        bytes += got;
        size -= (size_t) got;
    }

    return true;
}

void reply (int connection, char answer)
{
    // MSG_NOSIGNAL turns a peer that has already gone into an error return instead of a SIGPIPE,
    // which would by default end the program.
    [[maybe_unused]] const auto sent = ::send (connection, &answer, 1, MSG_NOSIGNAL);
}
} // namespace

VLInstanceServer::VLInstanceServer (const juce::File& f, PathsCallback paths, RefusalCallback refused, uid_t user)
    : folder (f), onPaths (std::move (paths)), onRefused (std::move (refused)), acceptedUser (user)
{
}

VLInstanceServer::~VLInstanceServer()
{
    if (listener.joinable())
    {
        const char wake = 1;
        // The byte stays in the pipe, so a thread that is still in serve() finds it at its next
        // poll; join() waits until then.
        [[maybe_unused]] const auto written = ::write (wakeFds[1], &wake, 1);
        listener.join();
    }

    closeAll();
}

void VLInstanceServer::closeAll()
{
    // Resetting each descriptor to -1 lets the destructor call this again after a failed claim().
    for (auto* fd : { &wakeFds[0], &wakeFds[1], &listenFd })
    {
        if (*fd >= 0)
            ::close (*fd);

        *fd = -1;
    }

    // Removed while the lock is still ours, so never another copy's socket.
    if (lockFd >= 0)
    {
        if (listening)
            ::unlink (getSocketFile (folder).getFullPathName().toRawUTF8());

        ::close (lockFd); // releases the lock
        lockFd = -1;
    }

    listening = false;
}

VLInstanceServer::Claim VLInstanceServer::claim (juce::String& error)
{
    jassert (lockFd < 0);

    const auto lockPath = getLockFile (folder).getFullPathName();
    // O_CLOEXEC keeps the lock from living on in a program started from this one: a flock outlasts
    // its process while an inherited descriptor is open.
    lockFd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (lockFd < 0)
    {
        error = systemError ("cannot open " + lockPath);
        return Claim::failed;
    }

    if (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        // Read before close(), which may change errno.
        const auto heldElsewhere = errno == EWOULDBLOCK;
        error = heldElsewhere ? juce::String ("another copy is running") : systemError ("cannot lock " + lockPath);
        ::close (lockFd);
        lockFd = -1;
        return heldElsewhere ? Claim::heldElsewhere : Claim::failed;
    }

    const auto socketFile = getSocketFile (folder);
    sockaddr_un address {};

    if (! VLSocketAddress::make (socketFile, address, error))
    {
        closeAll();
        return Claim::failed;
    }

    // The lock is ours, so a socket still there was left by a copy that ended without
    // cleaning up.
    ::unlink (address.sun_path);

    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (listenFd < 0
        || ::bind (listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listenFd, 8) != 0
        || ::pipe2 (wakeFds, O_CLOEXEC) != 0)
    {
        error = systemError ("cannot listen on " + socketFile.getFullPathName());
        closeAll();
        return Claim::failed;
    }

    // From here on closeAll() also removes the socket file.
    listening = true;
    listener = std::thread ([this] { run(); });
    return Claim::listening;
}

void VLInstanceServer::run()
{
    juce::Thread::setCurrentThreadName ("Instance hand-over");

    for (;;)
    {
        pollfd fds[2] { { listenFd, POLLIN, 0 }, { wakeFds[0], POLLIN, 0 } };

        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        // Checked before the socket, so a stop wins over a waiting connection.
        if (fds[1].revents != 0)
            return;

        if ((fds[0].revents & POLLIN) == 0)
            continue;

        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            serve (connection);
            ::close (connection);
        }
    }
}

void VLInstanceServer::serve (int connection)
{
    ucred peer {};
    socklen_t peerSize = sizeof (peer);

    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0)
    {
        refuse (connection, systemError ("cannot identify the sender"));
        return;
    }

    if (peer.uid != acceptedUser)
    {
        refuse (connection, "sender is user " + juce::String ((int) peer.uid) + ", not this user");
        return;
    }

    // 2000 ms becomes 2 s and 0 microseconds; without limits a silent peer would hold up the only
    // serving thread, and the destructor with it.
    const timeval timeout { receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000 };
    ::setsockopt (connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
    ::setsockopt (connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));

    char header[VLInstanceMessage::headerSize];
    juce::String error;

    if (! readFully (connection, header, sizeof (header)))
    {
        refuse (connection, "incomplete message header");
        return;
    }

    const auto size = VLInstanceMessage::readHeader (header, error);

    if (! size)
    {
        refuse (connection, error);
        return;
    }

    // readHeader() has bounded the size to 1 to 262144 bytes, so a sender cannot make this
    // allocate more.
    juce::HeapBlock<char> payload (*size);

    if (! readFully (connection, payload.get(), *size))
    {
        refuse (connection, "incomplete message");
        return;
    }

    const auto paths = VLInstanceMessage::readPayload (payload.get(), *size, error);

    if (! paths)
    {
        refuse (connection, error);
        return;
    }

    // Answered first, so the sender gets its byte without waiting for the callback to finish.
    reply (connection, VLInstanceMessage::acceptedReply);

    if (onPaths)
        onPaths (*paths);
}

void VLInstanceServer::refuse (int connection, const juce::String& reason)
{
    reply (connection, VLInstanceMessage::refusedReply);

    if (onRefused)
        onRefused (reason);
}
