/*
 * Checks how copies of the program find each other through a lock file and a Unix socket in one
 * private folder. A server claims the lock, listens on its own thread and hands paths or reasons
 * for refusal to callbacks, which Received collects under a mutex. Clients send it proper messages
 * or raw bytes, and the last tests go through VLSingleInstance, which decides between the two
 * roles. Since the callbacks run on another thread, a test either ends the server or waits on the
 * condition before it looks at what was collected.
 */
#include "app/instance/VLInstanceClient.h"
#include "app/instance/VLInstanceMessage.h"
#include "app/instance/VLInstanceServer.h"
#include "app/instance/VLSingleInstance.h"
#include "app/instance/VLSocketAddress.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** What a server handed on, collected from its thread. */
struct Received
{
    // Guards both lists below, which the server's thread fills while the test runs.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<juce::StringArray> messages;
    juce::StringArray refusals;

    VLInstanceServer::PathsCallback pathsCallback()
    {
        // The returned function points to this object, which therefore has to outlive the server
        // using it.
        return [this] (const juce::StringArray& paths)
        {
            std::lock_guard<std::mutex> l (lock);
            messages.push_back (paths);
            changed.notify_all();
        };
    }

    VLInstanceServer::RefusalCallback refusalCallback()
    {
        return [this] (const juce::String& reason)
        {
            std::lock_guard<std::mutex> l (lock);
            refusals.add (reason);
            changed.notify_all();
        };
    }

    bool waitForRefusals (int count)
    {
        std::unique_lock<std::mutex> l (lock);
        // The limit of five seconds turns a refusal that never comes into a failed test instead of
        // a hang.
        return changed.wait_for (l, std::chrono::seconds (5), [&] { return refusals.size() >= count; });
    }
};

class InstanceServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Leaves access to the owner alone, whatever mode the temporary folder was made with.
        ASSERT_EQ (::chmod (folder.getFolder().getFullPathName().toRawUTF8(), 0700), 0);
    }

    std::unique_ptr<VLInstanceServer> listeningServer (uid_t acceptedUser = ::geteuid())
    {
        auto server = std::make_unique<VLInstanceServer> (folder.getFolder(), received.pathsCallback(),
                                                          received.refusalCallback(), acceptedUser);
        juce::String error;
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ (server->claim (error), VLInstanceServer::Claim::listening) << error;
        return server;
    }

    VLInstanceClient::Result send (const juce::StringArray& paths, juce::String& error)
    {
        const auto message = VLInstanceMessage::encode (paths, error);
        EXPECT_TRUE (message) << error;
        return VLInstanceClient::send (VLInstanceServer::getSocketFile (folder.getFolder()), *message, error);
    }

    /** Writes raw bytes to the socket, closes the writing side and returns the answer
        byte (0 when the connection closed without one). */
    char sendRaw (const std::string& bytes)
    {
        sockaddr_un address {};
        juce::String error;
        EXPECT_TRUE (VLSocketAddress::make (VLInstanceServer::getSocketFile (folder.getFolder()), address, error));
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        // The server may refuse and close before everything is written; MSG_NOSIGNAL makes that an
        // error result instead of a SIGPIPE, which would end the test program.
        [[maybe_unused]] const auto sent = ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown (fd, SHUT_WR);
        // Stays zero when nothing is received. The shutdown above tells the server that no more
        // bytes follow, so it can recognise a message that was cut off.
        char answer = 0;
        [[maybe_unused]] const auto got = ::recv (fd, &answer, 1, 0);
        ::close (fd);
        return answer;
    }

    static std::string header (const char* magic, uint32_t size)
    {
        std::string bytes (magic, 4);
        // The shifts put the lowest byte first on any machine: 258 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((char) ((size >> (8 * i)) & 0xff));
        return bytes;
    }

    vltest::ScopedTempFolder folder;
    Received received;
};

TEST_F (InstanceServerTest, OneProcessHoldsTheLockAndTakesTheOthersPaths)
{
    auto server = listeningServer();

    // This one does not get to listen, so empty callbacks will do.
    VLInstanceServer other (folder.getFolder(), {}, {});
    juce::String error;
    EXPECT_EQ (other.claim (error), VLInstanceServer::Claim::heldElsewhere);

    const juce::StringArray paths { "/a/X.vlpreset", "/b/Y.vlbundle" };
    EXPECT_EQ (send (paths, error), VLInstanceClient::Result::delivered) << error;

    server.reset(); // joins the thread: everything received has been handed on
    ASSERT_EQ (received.messages.size(), 1u);
    EXPECT_EQ (received.messages[0], paths);
    EXPECT_TRUE (received.refusals.isEmpty());
}

TEST_F (InstanceServerTest, MalformedMessagesAreRefusedAndTheServerGoesOn)
{
    auto server = listeningServer();

    // The third row announces 100 bytes and sends 6, and the last stops after two bytes of the
    // header. Both depend on sendRaw closing its writing side, as the server would otherwise have
    // to wait for the rest.
    const struct { std::string bytes; const char* why; } cases[] = {
        { "GET / HTTP/1.0\r\n\r\n", "another protocol" },
        { header ("VLH1", VLInstanceMessage::maxPayloadBytes + 1), "oversized" },
        { header ("VLH1", 100) + "/short", "shorter than announced" },
        { header ("VLH1", 12) + std::string ("relative.zip\0", 12), "relative path" },
        { "VL", "header cut off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sendRaw (c.bytes), VLInstanceMessage::refusedReply) << c.why;

    // The answer byte does not tell whether the callback has run yet, so the reasons are waited
    // for separately.
    ASSERT_TRUE (received.waitForRefusals ((int) std::size (cases)));

    juce::String error;
    EXPECT_EQ (send ({ "/after/X.vlpreset" }, error), VLInstanceClient::Result::delivered) << error;

    server.reset();
    // A single message shows that none of the refused ones reached the paths callback.
    ASSERT_EQ (received.messages.size(), 1u);
    EXPECT_EQ (received.messages[0], juce::StringArray ("/after/X.vlpreset"));
}

TEST_F (InstanceServerTest, MessagesFromAnotherUserAreRefused)
{
    // The test cannot send as somebody else, so it makes the server accept a different user, which
    // turns its own user into the stranger.
    auto server = listeningServer (::geteuid() + 1);

    juce::String error;
    EXPECT_EQ (send ({ "/a/X.vlpreset" }, error), VLInstanceClient::Result::refused);

    // With the server's thread joined, the lists can be read without the mutex.
    server.reset();
    EXPECT_TRUE (received.messages.empty());
    ASSERT_EQ (received.refusals.size(), 1);
    EXPECT_TRUE (received.refusals[0].contains ("user")) << received.refusals[0];
}

TEST_F (InstanceServerTest, ASocketLeftByAnEndedCopyIsReplaced)
{
    // An ended copy's socket: bound, then closed without being removed.
    sockaddr_un address {};
    juce::String error;
    ASSERT_TRUE (VLSocketAddress::make (VLInstanceServer::getSocketFile (folder.getFolder()), address, error));
    const int stale = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (::bind (stale, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ::close (stale);
    // The socket file exists but nobody listens on it, and the client reports that differently
    // from a refusal.
    EXPECT_EQ (send ({ "/a/X.vlpreset" }, error), VLInstanceClient::Result::noListener);

    // The claim has to succeed although the name is taken on disk, where a plain bind would fail
    // with "address in use".
    auto server = listeningServer();
    EXPECT_EQ (send ({ "/a/X.vlpreset" }, error), VLInstanceClient::Result::delivered) << error;

    // Ending cleanly removes the socket and frees the lock for the next copy.
    server.reset();
    EXPECT_FALSE (VLInstanceServer::getSocketFile (folder.getFolder()).exists());
    // The returned server ends at once; what counts is the check of its claim inside
    // listeningServer.
    listeningServer();
}

TEST_F (InstanceServerTest, ALaterCopyHandsOverOrWaitsForTheRunningOne)
{
    VLSingleInstance first (folder.getFolder(), received.pathsCallback(), received.refusalCallback());
    juce::String error;
    // With nobody else in the folder, no waiting time is needed to become the primary.
    ASSERT_EQ (first.start ({ "/first/A.vlpreset" }, 0, error), VLSingleInstance::Role::primary) << error;

    VLSingleInstance second (folder.getFolder(), {}, {});
    EXPECT_EQ (second.start ({ "/second/B.vlpreset", "/second/C.zip" }, 1000, error), VLSingleInstance::Role::handedOver) << error;

    VLSingleInstance withoutFiles (folder.getFolder(), {}, {});
    EXPECT_EQ (withoutFiles.start ({}, 1000, error), VLSingleInstance::Role::handedOver) << error;

    // The first copy is still serving, so the lock is held from the wait through the comparison.
    std::unique_lock<std::mutex> l (received.lock);
    ASSERT_TRUE (received.changed.wait_for (l, std::chrono::seconds (5), [this] { return ! received.messages.empty(); }));
    // Only one list is expected: the first copy's own path does not pass through the callback, and
    // the copy started without files leaves no empty list behind.
    EXPECT_EQ (received.messages, std::vector<juce::StringArray> { juce::StringArray ("/second/B.vlpreset", "/second/C.zip") });
}

TEST_F (InstanceServerTest, ALockHeldWithoutAListenerIsWaitedForThenTaken)
{
    // A copy that is still starting: it holds the lock but does not listen yet.
    const int starting = ::open (VLInstanceServer::getLockFile (folder.getFolder()).getFullPathName().toRawUTF8(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock ties the lock to this one opening of the file, so another opening conflicts with it
    // even within the same process, and closing the descriptor frees it.
    ASSERT_EQ (::flock (starting, LOCK_EX), 0);

    VLSingleInstance waiting (folder.getFolder(), {}, {});
    juce::String error;
    // The lock stays held for the whole 100 ms allowed and nobody listens, so this copy can
    // neither take over nor hand its path on.
    EXPECT_EQ (waiting.start ({ "/a/X.vlpreset" }, 100, error), VLSingleInstance::Role::failed);

    // It ends before listening: the waiting copy becomes the running one.
    std::thread ending ([starting] { juce::Thread::sleep (100); ::close (starting); });
    VLSingleInstance next (folder.getFolder(), {}, {});
    // The lock comes free after about 100 ms, well within the 5000 allowed.
    EXPECT_EQ (next.start ({ "/a/X.vlpreset" }, 5000, error), VLSingleInstance::Role::primary) << error;
    // Destroying a std::thread that is still joinable would end the program.
    ending.join();
}
} // namespace
