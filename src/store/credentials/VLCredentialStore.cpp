/*
 * Picks one place for the token and puts an in-memory fallback in front of it. A token that the
 * place did not take goes into a map shared by the whole process, and reading looks there first,
 * so the newest token wins over what the place still holds. A later successful write, or a
 * removal, clears that entry. The map's lock is not held while the backend reads, writes or
 * deletes, as that may take seconds.
 */
#include "store/credentials/VLCredentialStore.h"

#include "foundation/files/VLFolders.h"
#include "foundation/logging/VLLogger.h"
#include "store/credentials/VLCredentialFile.h"
#include "store/credentials/VLSecretServiceCredentials.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace
{
/** Tokens that could not be stored, by the place they were meant for: the clients of
    one process that share a place also share what it could not keep. */
struct MemoryFallback
{
    std::mutex lock;
    std::map<juce::String, juce::String> tokens;
};

MemoryFallback& getMemoryFallback()
{
    static MemoryFallback fallback;
    return fallback;
}

juce::String readChoice (const juce::String& settingChoice)
{
    // A variable that is set and not empty outranks the setting; case and outer spaces do not
    // matter, so " File " reads as "file".
    if (const auto* value = std::getenv (VLCredentialStore::backendVariable); value != nullptr && *value != 0)
        return juce::String::fromUTF8 (value).trim().toLowerCase();

    return settingChoice.trim().toLowerCase();
}
} // namespace

std::unique_ptr<VLCredentialStore> VLCredentialStore::open (const juce::String& settingChoice)
{
    const auto choice = readChoice (settingChoice);

    if (choice == "memory")
        return std::make_unique<VLCredentialStore> (nullptr);

    if (choice == "file")
        return std::make_unique<VLCredentialStore> (std::make_unique<VLCredentialFile> (getDefaultFile()));

    if (choice == "secret-service")
        return std::make_unique<VLCredentialStore> (std::make_unique<VLSecretServiceCredentials>());

    if (choice.isNotEmpty())
        VLLogger::getInstance()->logError ("Credential store: \"" + choice + "\" names no store; choosing one.");

    // Reached for an empty or unknown choice only; a service that does not answer can hold this up
    // for about callTimeoutMs.
    if (VLSecretServiceCredentials::isAvailable())
        return std::make_unique<VLCredentialStore> (std::make_unique<VLSecretServiceCredentials>());

    return std::make_unique<VLCredentialStore> (std::make_unique<VLCredentialFile> (getDefaultFile()));
}

juce::File VLCredentialStore::getDefaultFile()
{
    return getUserDataFolder().getChildFile ("Credentials").getChildFile ("StoreToken");
}

VLCredentialStore::VLCredentialStore (std::unique_ptr<VLCredentialBackend> backendToUse)
    : backend (std::move (backendToUse))
{
    VLLogger::getInstance()->logDetail ("Credential store: the store token is kept in " + describe() + ".");
}

juce::String VLCredentialStore::describe() const
{
    return backend != nullptr ? backend->describe() : juce::String ("memory for this run");
}

// The place's description is the key, so two file stores with one path share an entry, and all
// stores without a backend share another.
juce::String VLCredentialStore::memoryKey() const
{
    return describe();
}

juce::String VLCredentialStore::read()
{
    {
        auto& fallback = getMemoryFallback();
        const std::lock_guard<std::mutex> lock (fallback.lock);

        if (const auto found = fallback.tokens.find (memoryKey()); found != fallback.tokens.end())
            return found->second;
    }

    if (backend == nullptr)
        return {};

    const auto result = backend->read();

    if (! result.ok)
    {
        logOnce ("Credential store: " + result.problem + "; the stored login is not used.");
        return {};
    }

    return result.token.value_or (juce::String());
}

void VLCredentialStore::write (const juce::String& token)
{
    juce::String problem;
    // Without a backend this is false and problem stays empty, so the token goes to the map
    // without an error line.
    const auto written = backend != nullptr && backend->write (token, problem);

    auto& fallback = getMemoryFallback();
    const std::lock_guard<std::mutex> lock (fallback.lock);

    if (written)
    {
        // An entry left by an earlier failed write would otherwise hide the token just stored.
        fallback.tokens.erase (memoryKey());
        return;
    }

    fallback.tokens[memoryKey()] = token;

    // The flag is never cleared, so later failed writes of this store add no more lines, even for
    // another reason.
    if (backend != nullptr && ! memoryFallbackLogged)
    {
        memoryFallbackLogged = true;
        VLLogger::getInstance()->logError ("Credential store: " + problem + "; the login is kept for this run only.");
    }
}

void VLCredentialStore::remove()
{
    {
        auto& fallback = getMemoryFallback();
        const std::lock_guard<std::mutex> lock (fallback.lock);
        fallback.tokens.erase (memoryKey());
    }

    juce::String problem;

    if (backend != nullptr && ! backend->remove (problem))
        logOnce ("Credential store: " + problem + ".");
}

void VLCredentialStore::logOnce (const juce::String& problem)
{
    // Compares the whole text, so each different problem gets one line per store, however often
    // the token is read.
    if (problemsLogged.contains (problem))
        return;

    problemsLogged.add (problem);
    VLLogger::getInstance()->logError (problem);
}
