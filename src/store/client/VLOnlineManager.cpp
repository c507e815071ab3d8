/*
 * Takes the store client from construction to shutdown and each request along one path:
 * sendRequest builds it, the worker performs it, and deliverResponse turns the raw reply into
 * success or an error text on the message thread. A 401 to an authenticated request goes through
 * refreshToken instead, whose reply is handled before the first caller's callback hears the
 * outcome. The shared channel holds the flags that jobs and posted replies test before they touch
 * the client.
 */
#include "store/client/VLOnlineManager.h"

#include "foundation/logging/VLLogger.h"
#include "store/client/VLNamedLock.h"
#include "store/client/VLStoreReply.h"
#include "store/client/VLStoreRequest.h"
#include "store/download/VLDownloadRecord.h"

#include <juce_events/juce_events.h>

// The owner is set here already, because deliverResponse drops replies while it is null. The
// addresses are read once and stay fixed for the client's life.
VLOnlineManager::VLOnlineManager (VLAudioProcessor& ownerToUse, VLDatabase& databaseToUse)
    : owner (&ownerToUse),
      channel (std::make_shared<VLStoreChannel>()),
      addresses (VLStoreAddresses::fromEnvironment()),
      database (databaseToUse)
{
}

VLOnlineManager::~VLOnlineManager()
{
    // This only sets two values, so repeating it after the processor's own call changes nothing.
    prepareForShutdown();

    // Download threads report to this client: they end before anything they reach goes.
    juce::OwnedArray<DownloadRecord> running;
    {
        // The lock covers only the swap; the records are destroyed after it is released, as
        // discardDownload must not run under downloadLock.
        const juce::ScopedLock lock (downloadLock);
        running.swapWith (downloads);
    }

    while (! running.isEmpty())
        discardDownload (std::unique_ptr<DownloadRecord> (running.removeAndReturn (0)));

    // Replies still in the message queue find the client gone when they arrive.
    channel->clientAlive = false;
    // A cover job holds its own shared pointer to its product, so clearing the list does not pull
    // one from under a running job.
    products.clear();
    taskRunner.stopAndClear (5000);
}

void VLOnlineManager::initialise (VLAudioProcessor& processor)
{
    owner = &processor;

    // Clients of other instances in this process share the stored login: one at a time.
    const VLScopedNamedLock apiLock (getNamedMutexRegistry(), "api");
    // The build appends without looking for ids already listed, so it relies on the list being
    // empty and on initialise running once.
    buildProductListFromDatabase();
    VLLogger::getInstance()->logDebug ("VLOnlineManager::initialise(): no stored account to load yet.");
}

void VLOnlineManager::restoreLoginSession()
{
    if (isShuttingDown())
        return;

    VLLogger::getInstance()->logDebug ("restoreLoginSession(): no stored login to restore.");
}

void VLOnlineManager::registerDeviceToken (const juce::String& token)
{
    if (isShuttingDown() || token.isEmpty())
        return;

    VLLogger::getInstance()->logDebug ("registerDeviceToken(): no store service to register with.");
}

void VLOnlineManager::logout()
{
    // The fields are cleared before the listeners are told, so one that asks isLoggedIn or
    // getAccessToken from its callback sees the finished logout.
    loggedIn = false;
    accessToken.clear();
    tokenExpiry = 0;
    loginEmail.clear();
    listeners.call ([] (Listener& l) { l.userLoggedOut(); });
}

void VLOnlineManager::prepareForShutdown()
{
    owner = nullptr;
    channel->shuttingDown = true;   // also ends the request in flight
}

bool VLOnlineManager::isShuttingDown() const noexcept
{
    return channel->shuttingDown;
}

std::shared_ptr<VLStoreProduct> VLOnlineManager::getProductById (const juce::String& id) const
{
    for (const auto& product : products)
        if (product != nullptr && product->id == id)
            return product;

    return {};
}

juce::URL VLOnlineManager::makeStoreUrl (const juce::String& endpointPath) const
{
    return juce::URL (addresses.storeBase + endpointPath);
}

juce::URL VLOnlineManager::makeWebSiteUrl (const juce::String& path) const
{
    // The two parts are joined as they stand; no slash is put between them.
    return juce::URL (addresses.webSiteBase + path);
}

//==============================================================================
void VLOnlineManager::makeRequest (const juce::URL& url, bool post, bool requiresAuthentication, ResponseCallback callback)
{
    // The true allows a 401 to start a token refresh; refreshToken passes false for its own
    // request.
    sendRequest (url, post, requiresAuthentication, true, std::move (callback));
}

void VLOnlineManager::sendRequest (const juce::URL& url, bool post, bool requiresAuthentication, bool refreshOnUnauthorised,
                                   ResponseCallback callback)
{
    if (isShuttingDown())
        return;

    if (requiresAuthentication && accessToken.isEmpty())
    {
        // Status -1 is no HTTP status, so a caller can tell this answer from a store's reply.
        if (callback != nullptr)
            callback (false, -1, {}, VLStoreReply::authenticationNeededText, {});

        return;
    }

    VLStoreRequest request;
    request.url = url;
    request.post = post;
    request.timeoutSeconds = addresses.timeoutSeconds;
    request.headers = "Accept: application/json";

    // Taken now: a later change of the token does not reach a queued request.
    if (accessToken.isNotEmpty())
        request.headers << "\nAuthorization: Bearer " << accessToken;

    // The job works on its own copy of the request and a share of the channel. It hands the client
    // pointer on unused, and the posted lambda uses it only after testing the channel.
    taskRunner.addTask ([this, request, sharedChannel = channel, requiresAuthentication, refreshOnUnauthorised,
                         callback = std::move (callback)]
    {
        // Jobs still queued when shutdown begins end here without a transfer.
        if (sharedChannel->shuttingDown)
            return;

        // Held by shared pointer, so copying the posted lambda does not copy the reply's body and
        // headers.
        auto reply = std::make_shared<VLStoreRawReply> (performStoreRequest (request, *sharedChannel));

        if (sharedChannel->shuttingDown)
            return;

        // The client is also destroyed on the message thread, so it cannot go between the test of
        // the flags and the delivery.
        juce::MessageManager::callAsync ([this, sharedChannel, reply, requiresAuthentication, refreshOnUnauthorised, callback]
        {
            // The channel, not the client, says whether the client is still there.
            if (! sharedChannel->clientAlive || sharedChannel->shuttingDown)
                return;

            deliverResponse (*reply, requiresAuthentication, refreshOnUnauthorised, callback);
        });
    });
}

void VLOnlineManager::deliverResponse (const VLStoreRawReply& reply, bool requiresAuthentication, bool refreshOnUnauthorised,
                                       const ResponseCallback& callback)
{
    bool success = false;
    juce::String error;

    // The order matters: a reply with its own error text fails even with status 200, and only then
    // does the status decide. A 304 counts as success, while a 404 has its text taken from the
    // body.
    if (! reply.connected)
        error = VLStoreReply::connectionFailedText;
    else if (reply.errorText.isNotEmpty())
        error = reply.errorText;
    else if (reply.statusCode < 400)
        success = true;
    else
        error = VLStoreReply::describeErrorReply (reply.body);

    // The reply check: nothing reaches a client that is going.
    if (isShuttingDown() || owner == nullptr)
        return;

    // The request that got the 401 is not sent again. After a good refresh the callback hears
    // success with the refresh reply's body, so a caller that wants its data has to ask once more.
    if (requiresAuthentication && refreshOnUnauthorised && ! success && reply.connected && reply.statusCode == 401)
    {
        refreshToken (callback);
        return;
    }

    if (callback != nullptr)
        callback (success, reply.statusCode, reply.body, error, reply.headers);
}

//==============================================================================
void VLOnlineManager::refreshToken (ResponseCallback callback)
{
    if (accessToken.isEmpty())
    {
        if (callback != nullptr)
            callback (false, 0, {}, VLStoreReply::noTokenToRefreshText, {});

        return;
    }

    // Its own 401 goes to its handler, so one 401 starts at most one refresh.
    sendRequest (makeStoreUrl ("/api/auth/refresh"), true, true, false,
                 [this, callback] (bool success, int status, juce::String body, juce::String error, juce::StringPairArray headers)
                 {
                     handleRefreshResponse (success, status, body, error, headers, callback);
                 });
}

void VLOnlineManager::handleRefreshResponse (bool success, int statusCode, const juce::String& body,
                                             const juce::String& errorMessage, const juce::StringPairArray& headers,
                                             const ResponseCallback& callback)
{
    if (owner == nullptr || isShuttingDown())
        return;

    // Any status from 400 up ends the login, a 503 as much as a 401. A failure with a lower status
    // keeps the token, so a later request can still use it.
    if (statusCode >= 400)
    {
        // Only the token in memory goes; the stored token and expiry stay for the next start.
        loggedIn = false;
        accessToken.clear();
    }

    // A refusal, and a reply that never arrived whole (no connection, too large), carry
    // no token reply to read.
    if (statusCode >= 400 || ! success)
    {
        if (callback != nullptr)
            callback (false, statusCode, body, errorMessage, headers);

        return;
    }

    juce::String tokenError;
    // A good HTTP status is not enough: with a 200 whose body holds no usable token, the callback
    // gets false, 200 and the parser's reason.
    const auto accepted = parseTokenResponse (body, tokenError);

    if (callback != nullptr)
        callback (accepted, statusCode, body, tokenError, headers);
}

bool VLOnlineManager::parseTokenResponse (const juce::String& body, juce::String& error)
{
    const auto reply = VLStoreReply::parseTokenReply (body);
    error = reply.error;

    // Returning before the assignments leaves the held token, its expiry and the logged-in flag as
    // they were.
    if (! reply.accepted)
        return false;

    accessToken = reply.accessToken;
    // The lifetime comes in seconds and the clock is in milliseconds: 3600 gives an expiry
    // 3,600,000 ms from now.
    tokenExpiry = juce::Time::currentTimeMillis() + reply.expiresInSeconds * 1000;
    loggedIn = true;
    return true;
}
