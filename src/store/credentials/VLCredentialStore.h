#pragma once

#include "store/credentials/VLCredentialBackend.h"

#include <memory>

/** Where the store token is kept between runs: the desktop's secret service when one
    answers on the session bus, otherwise a file of the user's own in the user-data
    folder. The choice is made once, when the store client starts; the environment
    variable, else the setting, can name it ("secret-service", "file" or "memory").

    When the chosen place cannot be written, the token is kept in memory for the rest of
    the run (shared by the clients that use the same place) and the failure is logged
    once. A token that is refused on reading (a file with loose permissions, another
    owner, a symbolic link, text that is no token) counts as none, with one error line;
    it is replaced by the next write only. Nothing here ever writes the token into a
    log line. Message thread, or the thread that constructs the processor. */
class VLCredentialStore
{
public:
    static constexpr const char* backendVariable = "VL_CREDENTIAL_STORE";
    static constexpr const char* backendSettingKey = "credentialStore";

    /** Makes the store that the choice names; an empty or unknown choice picks the
        secret service when it answers, else the file. */
    static std::unique_ptr<VLCredentialStore> open (const juce::String& settingChoice);

    /** The file the file store uses: "Credentials/StoreToken" in the user-data folder. */
    static juce::File getDefaultFile();

    /** Uses this place; none keeps the token in memory only. */
    explicit VLCredentialStore (std::unique_ptr<VLCredentialBackend> backend);

    /** The stored token; empty when none is stored or what is stored is refused. */
    juce::String read();

    /** Whether reading found a stored token that could be used. */
    bool holdsToken()                   { return read().isNotEmpty(); }

    void write (const juce::String& token);
    void remove();

    juce::String describe() const;

private:
    juce::String memoryKey() const;
    void logOnce (const juce::String& problem);

    std::unique_ptr<VLCredentialBackend> backend;
    juce::StringArray problemsLogged;
    bool memoryFallbackLogged = false;

    JUCE_DECLARE_NON_COPYABLE (VLCredentialStore)
};
