#pragma once

#include "VLCatalogTest.h"

#include "foundation/settings/VLSettingsFile.h"
#include "store/credentials/VLCredentialFile.h"
#include "store/credentials/VLCredentialStore.h"

/** What the account tests need beside a store client and its catalog: the account
    events in order, canned token replies, and the stored state (settings file on disk,
    credential file). */
namespace vltest
{
struct AccountEvents : VLOnlineManager::Listener
{
    explicit AccountEvents (juce::StringArray& eventsToUse) : events (eventsToUse) {}

    void userLoggedIn() override                       { events.add ("logged in"); if (onLoggedIn) onLoggedIn(); }
    void loginFailed (const juce::String& m) override  { events.add ("login failed: " + m); }

    juce::StringArray& events;
    std::function<void()> onLoggedIn;
};

class AccountTest : public CatalogTest
{
protected:
    AccountEvents account { record.events };

    AccountTest()           { client().addListener (&account); }
    ~AccountTest() override { client().removeListener (&account); }

    void restartClient()
    {
        client().removeListener (&account);
        restart();
        client().addListener (&account);
    }

    static std::string tokenReply (const std::string& token, int expiresIn = 7200)
    {
        return "{\"access_token\":\"" + token + "\",\"expires_in\":" + std::to_string (expiresIn) + "}";
    }

    VLSettingsFile& settings() { return *processor->pluginSettings.getUserSettings(); }

    /** The settings file as it is on disk now. */
    juce::String settingsOnDisk() { return processor->pluginSettings.getSettingsFile().loadFileAsString(); }

    juce::String storedValueOnDisk (const juce::String& key)
    {
        VLSettingsFile onDisk (processor->pluginSettings.getSettingsFile(), VLSettings::makeDefaultOptions());
        return onDisk.getValue (key);
    }

    static juce::File credentialFile() { return VLCredentialStore::getDefaultFile(); }

    /** The token stored in the credential file, empty when none. */
    static juce::String storedToken() { return VLCredentialFile (credentialFile()).read().token.value_or (juce::String()); }

    static void storeToken (const juce::String& token)
    {
        juce::String problem;
        ASSERT_TRUE (VLCredentialFile (credentialFile()).write (token, problem)) << problem;
    }

    /** A stored login as another run left it: token, e-mail and expiry. */
    void storeLogin (const juce::String& token, juce::int64 expiry)
    {
        storeToken (token);
        settings().setValue ("loginEmail", "me@example.com");
        settings().setValue ("loginJwtExpiresAt", juce::String (expiry));
        ASSERT_TRUE (settings().saveChanges());
    }

    int hits (const std::string& endpoint) const { return server.getHits ("/store" + endpoint); }
};
} // namespace vltest
