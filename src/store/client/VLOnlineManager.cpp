#include "store/client/VLOnlineManager.h"

#include "foundation/logging/VLLogger.h"

VLOnlineManager::VLOnlineManager (VLAudioProcessor& ownerToUse)
    : owner (&ownerToUse)
{
}

VLOnlineManager::~VLOnlineManager()
{
    detach();
}

void VLOnlineManager::initialise (VLAudioProcessor& processor)
{
    owner = &processor;
    VLLogger::getInstance()->logDebug ("VLOnlineManager::initialise(): no store service to reach yet.");
}

void VLOnlineManager::restoreLoginSession()
{
    if (shuttingDown)
        return;

    VLLogger::getInstance()->logDebug ("restoreLoginSession(): no stored login to restore.");
}

void VLOnlineManager::registerDeviceToken (const juce::String& token)
{
    if (shuttingDown || token.isEmpty())
        return;

    VLLogger::getInstance()->logDebug ("registerDeviceToken(): no store service to register with.");
}

void VLOnlineManager::logout()
{
    loggedIn = false;
    loginEmail.clear();
    listeners.call ([] (Listener& l) { l.userLoggedOut(); });
}

void VLOnlineManager::detach()
{
    shuttingDown = true;
    owner = nullptr;
}
