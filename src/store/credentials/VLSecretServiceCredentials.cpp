/*
 * Stores, looks up and deletes one item through libsecret's blocking calls. Each call gets its
 * cancellable from a BoundedCall on the stack, whose watchdog thread cancels it after
 * callTimeoutMs; the call then returns with an error, which read, write and remove turn into the
 * problem text. These three pass the same schema and attribute pair, which is how they reach the
 * same item. isAvailable looks for a running bus before it lets libsecret connect.
 */
#include "store/credentials/VLSecretServiceCredentials.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace
{
// Items are found by this pair, so changing either text would leave tokens stored earlier unfound;
// storing again under it replaces the item.
constexpr const char* serviceAttribute = "service";
constexpr const char* serviceValue = "store";

const SecretSchema* getTokenSchema()
{
    static const SecretSchema schema = { "com.hartwynne.Vellichordium.StoreToken",
                                         SECRET_SCHEMA_NONE,
                                         { { serviceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
                                           { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
                                         0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

/** A cancellable that cancels itself when the call has not ended within the bound: the
    session bus and the keyring may stall, or wait for a prompt nobody answers. */
class BoundedCall
{
public:
    BoundedCall()
        : watchdog ([this]
          {
              std::unique_lock<std::mutex> lock (mutex);

              // The predicate is tested before waiting and after each wake-up, so neither a call
              // that has already ended nor a stray wake-up leads to a cancel.
              if (! ended.wait_for (lock, std::chrono::milliseconds (VLSecretServiceCredentials::callTimeoutMs),
                                    [this] { return finished; }))
                  g_cancellable_cancel (cancellable);
          })
    {
    }

    ~BoundedCall()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Set under the lock, so the change cannot fall between the watchdog's test and its
            // wait; the notification would then be missed and the join would last the full 3
            // seconds.
            finished = true;
        }

        ended.notify_one();
        // Joined before the unref, since the watchdog may still be about to cancel the object.
        watchdog.join();
        g_object_unref (cancellable);
    }

    GCancellable* get() const noexcept { return cancellable; }

private:
    GCancellable* const cancellable = g_cancellable_new();
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread watchdog;       // last: it starts once everything it reads exists

    JUCE_DECLARE_NON_COPYABLE (BoundedCall)
};

/** Takes the error's message and frees it. */
juce::String takeMessage (GError* error, const char* whatFailed)
{
    juce::String text (whatFailed);

    if (error != nullptr)
    {
        text << ": " << juce::String::fromUTF8 (error->message);
        g_error_free (error);
    }

    return text;
}

/** Only a bus that is already running is used: GLib would otherwise try to start one. */
bool sessionBusIsKnown()
{
    if (const auto* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;

    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
    {
        // With XDG_RUNTIME_DIR as /run/user/1000 this looks for a socket at /run/user/1000/bus; an
        // ordinary file there does not count.
        struct stat status {};
        const auto socket = std::string (runtime) + "/bus";
        return ::stat (socket.c_str(), &status) == 0 && S_ISSOCK (status.st_mode);
    }

    return false;
}
} // namespace

bool VLSecretServiceCredentials::isAvailable()
{
    if (! sessionBusIsKnown())
        return false;

    const BoundedCall call;
    GError* error = nullptr;
    // Opening a session makes libsecret really talk to the service, so a non-null result means
    // that it answered.
    auto* service = secret_service_get_sync (SECRET_SERVICE_OPEN_SESSION, call.get(), &error);

    if (service == nullptr)
    {
        if (error != nullptr)
            g_error_free (error);

        return false;
    }

    g_object_unref (service);
    return true;
}

juce::String VLSecretServiceCredentials::describe() const
{
    return "the desktop's secret service";
}

VLCredentialBackend::ReadResult VLSecretServiceCredentials::read()
{
    ReadResult result;
    const BoundedCall call;
    GError* error = nullptr;
    auto* secret = secret_password_lookup_sync (getTokenSchema(), call.get(), &error, serviceAttribute, serviceValue, nullptr);

    // The error decides, not the pointer: null without an error means that no item is stored.
    if (error != nullptr)
    {
        result.problem = takeMessage (error, "the secret service could not be read");
        return result;
    }

    result.ok = true;

    if (secret != nullptr)
    {
        const auto token = juce::String::fromUTF8 (secret);
        // token holds its own copy by now, as this call wipes and frees libsecret's.
        secret_password_free (secret);

        if (! isPlausibleStoreToken (token))
        {
            result.ok = false;
            result.problem = "the secret service's item does not hold a token";
            return result;
        }

        result.token = token;
    }

    return result;
}

bool VLSecretServiceCredentials::write (const juce::String& token, juce::String& problem)
{
    const BoundedCall call;
    GError* error = nullptr;

    // The default collection lasts beyond the login session; the final null ends the list of
    // attribute pairs and has to stay.
    if (secret_password_store_sync (getTokenSchema(), SECRET_COLLECTION_DEFAULT, itemLabel, token.toRawUTF8(),
                                    call.get(), &error, serviceAttribute, serviceValue, nullptr))
        return true;

    problem = takeMessage (error, "the secret service could not store the token");
    return false;
}

bool VLSecretServiceCredentials::remove (juce::String& problem)
{
    const BoundedCall call;
    GError* error = nullptr;

    // False without an error only means that nothing was stored.
    secret_password_clear_sync (getTokenSchema(), call.get(), &error, serviceAttribute, serviceValue, nullptr);

    if (error == nullptr)
        return true;

    problem = takeMessage (error, "the secret service could not delete the token");
    return false;
}
