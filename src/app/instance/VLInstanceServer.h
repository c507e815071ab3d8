#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

/** The running copy's side of the single-instance hand-over.

    claim() takes the per-user lock ("Vellichordium.lock" in the instance folder)
    without waiting. The kernel drops the lock with its process, however it ends, so a
    socket left behind by a killed copy is stale whenever the lock is free: the new
    holder removes it and listens on "Vellichordium.socket".

    A thread of its own accepts one connection at a time. It takes a message only from
    a process of the accepted user (SO_PEERCRED), reads it within a time limit and
    checks it (VLInstanceMessage); it answers accepted and hands the paths to
    onPaths, or answers refused and tells onRefused why. Both callbacks run on that
    thread. */
class VLInstanceServer
{
public:
    using PathsCallback = std::function<void (const juce::StringArray& paths)>;
    using RefusalCallback = std::function<void (const juce::String& reason)>;

    enum class Claim
    {
        listening,    // this process holds the lock and listens
        heldElsewhere,// another process holds the lock
        failed        // the lock or the socket could not be set up; see the error
    };

    VLInstanceServer (const juce::File& folder, PathsCallback onPaths, RefusalCallback onRefused,
                      uid_t acceptedUser = ::geteuid());

    /** Stops listening, removes the socket and gives up the lock. */
    ~VLInstanceServer();

    Claim claim (juce::String& error);

    static juce::File getLockFile (const juce::File& folder)    { return folder.getChildFile ("Vellichordium.lock"); }
    static juce::File getSocketFile (const juce::File& folder)  { return folder.getChildFile ("Vellichordium.socket"); }

    /** How long a connected peer may take to send its message. */
    static constexpr int receiveTimeoutMs = 2000;

private:
    void run();
    void serve (int connection);
    void refuse (int connection, const juce::String& reason);
    void closeAll();

    const juce::File folder;
    const PathsCallback onPaths;
    const RefusalCallback onRefused;
    const uid_t acceptedUser;

    int lockFd = -1;
    int listenFd = -1;
    int wakeFds[2] { -1, -1 };
    bool listening = false;
    std::thread listener;

    JUCE_DECLARE_NON_COPYABLE (VLInstanceServer)
};
