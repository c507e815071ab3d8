/*
 * Decides between running and handing over by trying the lock first and the socket second, in a
 * loop. Only a held lock with no listener behind it leads to another round, until the deadline;
 * the other outcomes return a role at once. A server that got the lock is kept in a member, so it
 * listens for as long as this object lives.
 */
#include "app/instance/VLSingleInstance.h"
#include "app/instance/VLInstanceClient.h"
#include "app/instance/VLInstanceMessage.h"

VLSingleInstance::VLSingleInstance (const juce::File& f, VLInstanceServer::PathsCallback paths,
                                    VLInstanceServer::RefusalCallback refused)
    : folder (f), onPaths (std::move (paths)), onRefused (std::move (refused))
{
}

VLSingleInstance::Role VLSingleInstance::start (const juce::StringArray& absolutePaths, int waitMs, juce::String& error)
{
    jassert (server == nullptr);

    std::optional<juce::MemoryBlock> message;

    // Encoded before the lock is tried, so a bad path fails the start even when no other copy
    // runs.
    if (! absolutePaths.isEmpty())
    {
        message = VLInstanceMessage::encode (absolutePaths, error);

        if (! message)
            return Role::failed;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

    for (;;)
    {
        auto candidate = std::make_unique<VLInstanceServer> (folder, onPaths, onRefused);

        switch (candidate->claim (error))
        {
            case VLInstanceServer::Claim::listening:
                // Moving the pointer leaves the server at its address, which its running thread
                // has captured.
                server = std::move (candidate);
                return Role::primary;

            case VLInstanceServer::Claim::failed:
                return Role::unavailable;

            case VLInstanceServer::Claim::heldElsewhere:
                break;
        }

        if (! message)
        {
            // Nothing to hand over; the running copy only needs to exist.
            return Role::handedOver;
        }

        switch (VLInstanceClient::send (VLInstanceServer::getSocketFile (folder), *message, error))
        {
            case VLInstanceClient::Result::delivered:  return Role::handedOver;
            case VLInstanceClient::Result::refused:    return Role::failed;
            case VLInstanceClient::Result::failed:     return Role::failed;
            case VLInstanceClient::Result::noListener: break;
        }

        // Tested after an attempt, so a waitMs of 0 still gets one.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return Role::failed;

        juce::Thread::sleep (20);
    }
}
