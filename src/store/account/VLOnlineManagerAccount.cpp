/*
 * Signs the user in from a password, a registration or a stored token, and keeps the copy in
 * memory (loggedIn, accessToken, tokenExpiry, loginEmail) in step with the settings file and the
 * credential store. Login and registration send a request whose handler lets parseTokenResponse
 * judge the body before a login is announced. loadStoredAccount opens the credential store that
 * the other methods use, so it has to run ahead of them. restoreLoginSession then trusts the
 * stored token by its expiry or takes the start-up turn and refreshes it, ending in
 * handleStartupRefreshResponse.
 */
#include "store/client/VLOnlineManager.h"

#include "foundation/logging/VLLogger.h"
#include "foundation/settings/VLSettingsFile.h"
#include "store/account/VLAccountSettings.h"
#include "store/account/VLStartupRefreshTurn.h"
#include "store/account/VLStoreAccountHost.h"
#include "store/client/VLNamedLock.h"
#include "store/client/VLStoreReply.h"
#include "store/client/VLStoreRequest.h"
#include "store/credentials/VLCredentialStore.h"

#include <juce_events/juce_events.h>

/*  The account: the stored login, signing in, registration, the login restored after
    start-up, signing out and the push-notification token. Passwords, tokens and the
    bodies of these requests never go into a log line. */

namespace
{
constexpr float trustedTokenSeconds = 3600.0f;
const juce::String blacklistedMessage { "The token has been blacklisted" };
} // namespace

// Null means "store nothing": callers skip their writes once the processor has begun to go.
// loadStoredAccount and restoreLoginSession ask accountHost directly instead.
VLSettingsFile* VLOnlineManager::getWritableAccountSettings() const
{
    if (accountHost == nullptr || accountHost->isBeingDestroyed())
        return nullptr;

    return accountHost->getAccountSettings();
}

void VLOnlineManager::loadStoredAccount()
{
    auto* settings = accountHost != nullptr ? accountHost->getAccountSettings() : nullptr;
    credentials = VLCredentialStore::open (settings != nullptr ? settings->getValue (VLCredentialStore::backendSettingKey)
                                                               : juce::String());

    if (settings == nullptr)
        return;

    loginEmail = settings->getValue (VLAccountSettings::emailKey);

    // Older versions kept the token in the settings file: it moves, once, to the credential store.
    if (settings->containsKey (VLAccountSettings::legacyTokenKey))
    {
        const auto legacyToken = settings->getValue (VLAccountSettings::legacyTokenKey).trim();

        // A token already in the credential store wins over the one from the settings file.
        // Whichever branch runs, the old key is removed below.
        if (! isPlausibleStoreToken (legacyToken))
            VLLogger::getInstance()->logError ("The settings held a store token that is not one; it was removed.");
        else if (! credentials->holdsToken())
            credentials->write (legacyToken);

        settings->removeValue (VLAccountSettings::legacyTokenKey);
        // Saved at once rather than by the delayed save, so that the old token does not linger in
        // the file and the move is not repeated at the next start.
        settings->saveChanges();
    }

    // Read after the move above, so a token that has just been moved is picked up too. loggedIn is
    // not touched here; restoreLoginSession decides whether this token still counts.
    accessToken = credentials->read();

    // Text that cannot be parsed comes back as 0 and is skipped together with negative values,
    // leaving tokenExpiry as it was.
    if (const auto expiry = VLAccountSettings::parseExpiry (settings->getValue (VLAccountSettings::expiryKey)); expiry > 0)
        tokenExpiry = expiry;
}

// Stores what accessToken and tokenExpiry hold now, so both must be set before the call. The file
// is saved at once because restoreLoginSession, perhaps in another instance, reads the expiry from
// disk.
void VLOnlineManager::storeAcceptedToken()
{
    auto* settings = getWritableAccountSettings();

    if (settings == nullptr || credentials == nullptr)
        return;

    credentials->write (accessToken);
    settings->setValue (VLAccountSettings::expiryKey, juce::String (tokenExpiry));
    settings->saveChanges();
}

//==============================================================================
void VLOnlineManager::login (const juce::String& email, const juce::String& password)
{
    if (isShuttingDown())
        return;

    loginEmail = email;

    const auto url = makeStoreUrl ("/api/auth/login").withParameter ("email", email).withParameter ("password", password);

    makeRequest (url, true, false,
                 [this, email] (bool success, int status, juce::String body, juce::String error, juce::StringPairArray)
                 {
                     handleLoginResponse (success, status, body, error, email);
                 });
}

void VLOnlineManager::handleLoginResponse (bool success, int statusCode, const juce::String& body,
                                           const juce::String& errorMessage, const juce::String& email)
{
    auto error = statusCode == 401 ? VLStoreReply::loginRefusedText : errorMessage;

    // From here on an empty error means "go on", so a failure that came without a text must be
    // given one.
    if (! success && error.isEmpty())
        error = VLStoreReply::unknownLoginErrorText;

    // The body is parsed only while there is no error. parseTokenResponse may supply its own text;
    // if it fails without one, the general text stands in, so past the next test the token has
    // been accepted.
    if (error.isEmpty() && ! parseTokenResponse (body, error) && error.isEmpty())
        error = VLStoreReply::unparsableText;

    if (error.isNotEmpty())
    {
        listeners.call ([&] (Listener& l) { l.loginFailed (error); });
        return;
    }

    loginEmail = email;

    if (auto* settings = getWritableAccountSettings())
        settings->setValue (VLAccountSettings::emailKey, email);   // left to the file's delayed save

    listeners.call ([] (Listener& l) { l.userLoggedIn(); });
    // Fetched directly, not through refreshCatalog, whose age test would skip both requests when
    // the catalog was fetched less than an hour ago by a signed-out user.
    fetchProductCatalog();
    fetchPurchasedProducts();
}

//==============================================================================
void VLOnlineManager::registerAccount (const juce::String& email, const juce::String& firstName, const juce::String& lastName,
                                       const juce::String& password, ResponseCallback callback)
{
    if (isShuttingDown())
        return;

    const auto url = makeStoreUrl ("/api/auth/register")
                         .withParameter ("email", email)
                         .withParameter ("password", password)
                         .withParameter ("first_name", firstName)
                         .withParameter ("last_name", lastName);

    makeRequest (url, true, false,
                 [this, email, callback] (bool success, int status, juce::String body, juce::String error,
                                          juce::StringPairArray headers)
                 {
                     handleRegisterResponse (success, status, body, error, headers, email, callback);
                 });
}

void VLOnlineManager::handleRegisterResponse (bool success, int statusCode, const juce::String& body,
                                              const juce::String& errorMessage, const juce::StringPairArray& headers,
                                              const juce::String& email, const ResponseCallback& callback)
{
    if (success && statusCode == 200)
    {
        juce::String tokenError;
        const auto accepted = parseTokenResponse (body, tokenError);

        if (accepted)
        {
            // The new account is the one signed in now: the store page and the menu name it.
            loginEmail = email;

            if (auto* settings = getWritableAccountSettings())
            {
                settings->setValue (VLAccountSettings::emailKey, email);
                settings->saveChanges();
            }
        }

        // A 200 reply whose token was not accepted arrives as false with status 200 and the
        // parser's text, so the callback has to judge by the flag and not by the status.
        if (callback != nullptr)
            callback (accepted, 200, body, tokenError, headers);

        if (accepted)
            postUserLoggedIn();

        return;
    }

    // Any other status (a 201 too) created no usable login.
    if (callback != nullptr)
        callback (false, statusCode, body, VLStoreReply::describeRegistrationErrors (body, errorMessage), headers);
}

void VLOnlineManager::postUserLoggedIn()
{
    // Posted, so that the registration panel that called back has closed its dialog first.
    juce::MessageManager::callAsync ([this, sharedChannel = channel]
    {
        // Time passes before this runs. The captured channel is tested first because loggedIn is a
        // member and may be read only while the client lives; a logout in between cancels the
        // announcement.
        if (! sharedChannel->clientAlive || sharedChannel->shuttingDown || ! loggedIn)
            return;

        listeners.call ([] (Listener& l) { l.userLoggedIn(); });
    });
}

//==============================================================================
void VLOnlineManager::restoreLoginSession()
{
    if (isShuttingDown())
        return;

    // Held until the function returns, so that the token, its expiry and the decision drawn from
    // them fall under one lock.
    const VLScopedNamedLock apiLock (getNamedMutexRegistry(), "api");

    // Another instance may have refreshed, or ended, the stored login since this one started.
    if (credentials != nullptr && accountHost != nullptr)
        accessToken = credentials->read();

    if (accessToken.isNotEmpty() && accountHost != nullptr)
    {
        if (auto* settings = accountHost->getAccountSettings())
        {
            const auto storedExpiry = VLAccountSettings::parseExpiry (VLAccountSettings::readFromDisk (*settings, VLAccountSettings::expiryKey));

            if (storedExpiry > 0)
            {
                tokenExpiry = storedExpiry;

                // A token with at least an hour left is accepted without asking the server. An
                // expiry 7,200,000 ms ahead gives 7200 s and restores the login here; one 600,000
                // ms ahead gives 600 s and goes on to the refresh, as does a missing or unreadable
                // expiry.
                if ((float) ((double) (tokenExpiry - clock()) / 1000.0) >= trustedTokenSeconds)
                {
                    loggedIn = true;
                    listeners.call ([] (Listener& l) { l.userLoggedIn(); });
                    refreshCatalog();
                    return;
                }
            }
        }
    }

    if (accessToken.isEmpty())
        VLLogger::getInstance()->logDebug ("restoreLoginSession(): no stored login to restore.");

    // While another client renews the same stored token, this one waits and reads the result.
    if (accessToken.isNotEmpty())
    {
        // A client that has to wait runs this whole function again later. It then reads the
        // credential store and the expiry anew, so a token renewed meanwhile can pass the test
        // above without a second request.
        const auto mayRefresh = VLStartupRefreshTurn::take (this, [this, sharedChannel = channel]
        {
            // The waiter may outlive this client, so the channel is checked before a member is
            // called.
            if (sharedChannel->clientAlive && ! sharedChannel->shuttingDown)
                restoreLoginSession();
        });

        if (! mayRefresh)
            return;
    }

    // Without a stored token no turn is taken, but the call is still made: its handler leads on to
    // refreshCatalog, which a signed-out user needs as well.
    refreshToken ([this] (bool, int status, juce::String body, juce::String error, juce::StringPairArray)
                  {
                      handleStartupRefreshResponse (status, body, error);
                  });
}

void VLOnlineManager::handleStartupRefreshResponse (int statusCode, const juce::String& body, const juce::String& errorMessage)
{
    // Comes before the branches because one of them returns early; a turn left unreturned would
    // keep the other clients waiting. It does nothing when no turn was taken.
    VLStartupRefreshTurn::finish (this);

    // The reply's success flag was dropped on the way here. loggedIn decides, so a reply that left
    // it false is no login, whatever its status.
    if (loggedIn)
    {
        listeners.call ([] (Listener& l) { l.userLoggedIn(); });
    }
    else if (statusCode == 500 && VLStoreReply::parseJsonBody (body).getProperty ("message", {}).toString() == blacklistedMessage)
    {
        // The reply's body stands for itself here: it is known to say nothing but this.
        VLLogger::getInstance()->logInfo ("Not logged in. Status code: " + juce::String (statusCode) + "\nResponse: "
                                          + "{\"message\": \"" + blacklistedMessage + "\"}\n" + errorMessage);
        // This outcome ends without refreshCatalog; the others go on to it below.
        return;
    }

    refreshCatalog();
}

//==============================================================================
void VLOnlineManager::logout()
{
    // The login in memory is cleared even when nothing may be stored. While the processor is being
    // destroyed the stored login therefore stays, and a later start can restore it.
    loggedIn = false;
    accessToken.clear();
    tokenExpiry = 0;
    loginEmail.clear();

    if (auto* settings = getWritableAccountSettings())
    {
        settings->removeValue (VLAccountSettings::emailKey);
        settings->removeValue (VLAccountSettings::legacyTokenKey);
        settings->removeValue (VLAccountSettings::expiryKey);

        if (credentials != nullptr)
            credentials->remove();

        // Saved at once, so that another instance reading the expiry from disk finds it gone.
        settings->saveChanges();
    }

    // Told last, so listeners that look at the account see it signed out.
    listeners.call ([] (Listener& l) { l.userLoggedOut(); });
}

//==============================================================================
void VLOnlineManager::registerDeviceToken (const juce::String& token)
{
    if (isShuttingDown())
        return;

    // Trimming serves this test alone; the token is sent as it was given.
    if (token.trim().isEmpty())
    {
        VLLogger::getInstance()->logError ("registerDeviceToken() called with blank token.");
        return;
    }

    const auto url = makeStoreUrl ("/api/push-notifications/save-token")
                         .withParameter ("token", token)
                         .withParameter ("k", makeDownloadKey());

    makeRequest (url, true, false, [this] (bool success, int status, juce::String, juce::String error, juce::StringPairArray)
                 {
                     handleDeviceTokenResponse (success, status, error);
                 });
}

void VLOnlineManager::handleDeviceTokenResponse (bool success, int statusCode, const juce::String& errorMessage)
{
    // Success needs no answer. A failure is logged and goes no further: no listener is told and no
    // new attempt is made here.
    if (success && statusCode == 200)
        return;

    VLLogger::getInstance()->logInfo ("Unable to send device token to VL servers. HTTP Status: " + juce::String (statusCode)
                                      + " Error message: " + errorMessage);
}
