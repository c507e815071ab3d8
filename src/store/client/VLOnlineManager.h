#pragma once

#include "foundation/threads/TaskRunner.h"

#include <atomic>

class VLAudioProcessor;

/** The client of the maker's online store: account, catalog, downloads and the
    push-notification token. One exists per processor.

    For now it holds only the lifecycle the processor drives (initialise, the delayed
    login restore, the device token, detach); the store service itself is not reached
    yet, so each of these calls is logged and changes nothing. */
class VLOnlineManager
{
public:
    /** Told on the message thread when the login changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void userLoggedIn() {}
        virtual void loginFailed() {}
        virtual void userLoggedOut() {}
    };

    explicit VLOnlineManager (VLAudioProcessor& owner);
    ~VLOnlineManager();

    /** Called once at the end of the processor's construction. */
    void initialise (VLAudioProcessor& processor);

    /** Re-establishes the stored login; the processor calls it once, some seconds after start-up. */
    void restoreLoginSession();

    /** Registers a push-notification device token with the store service. */
    void registerDeviceToken (const juce::String& token);

    /** Lets go of the processor and stops answering: called first when the processor goes. */
    void detach();

    /** Whether a user is logged in; never yet, while the store cannot be reached. */
    bool isLoggedIn() const noexcept                { return loggedIn; }

    /** The logged-in user's e-mail address; empty while nobody is logged in. */
    juce::String getLoginEmail() const              { return loginEmail; }

    /** Forgets the login and tells the listeners. Message thread. */
    void logout();

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    bool isShuttingDown() const noexcept            { return shuttingDown; }
    VLAudioProcessor* getProcessor() const noexcept { return owner; }

private:
    std::atomic<VLAudioProcessor*> owner;
    std::atomic<bool> shuttingDown { false };
    std::atomic<bool> loggedIn { false };
    juce::String loginEmail;
    juce::ListenerList<Listener> listeners;

    // The store's requests run here, one at a time; it starts with its first job.
    TaskRunner taskRunner { "OnlineManager TaskRunner" };

    JUCE_DECLARE_NON_COPYABLE (VLOnlineManager)
};
