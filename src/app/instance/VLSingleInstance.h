#pragma once

#include "app/instance/VLInstanceServer.h"

#include <memory>

/** One copy of the program per user.

    start() makes this process the running copy (it then listens for later copies) or
    hands its paths to the running copy. A copy that finds the lock held but nobody
    listening yet (the running copy is starting, or has just ended) tries again, both
    the lock and the socket, every few milliseconds until waitMs has passed. */
class VLSingleInstance
{
public:
    enum class Role
    {
        primary,     // this copy runs; later copies' paths arrive through the callbacks
        handedOver,  // the running copy took the paths: end this copy
        failed,      // the running copy could not be reached or refused; see the error
        unavailable  // no private folder or lock could be had: run without the hand-over
    };

    VLSingleInstance (const juce::File& folder, VLInstanceServer::PathsCallback onPaths,
                      VLInstanceServer::RefusalCallback onRefused);

    /** absolutePaths may be empty: a copy started without files only ends. */
    Role start (const juce::StringArray& absolutePaths, int waitMs, juce::String& error);

private:
    const juce::File folder;
    VLInstanceServer::PathsCallback onPaths;
    VLInstanceServer::RefusalCallback onRefused;
    std::unique_ptr<VLInstanceServer> server;

    JUCE_DECLARE_NON_COPYABLE (VLSingleInstance)
};
