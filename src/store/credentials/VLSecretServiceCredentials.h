#pragma once

#include "store/credentials/VLCredentialBackend.h"

/** The token as one item of the desktop's secret service (libsecret over the session
    bus), under a fixed schema with a readable label. Every call gives up after a few
    seconds, so a bus or keyring that does not answer (or waits for the user to unlock
    it) never holds up the caller for long. */
class VLSecretServiceCredentials : public VLCredentialBackend
{
public:
    /** Whether a session bus can be reached without starting one, and a secret service
        answers on it. Bounded like every other call. */
    static bool isAvailable();

    juce::String describe() const override;
    ReadResult read() override;
    bool write (const juce::String& token, juce::String& problem) override;
    bool remove (juce::String& problem) override;

    /** How long one call to the secret service may take. */
    static constexpr int callTimeoutMs = 3000;

    /** The item's label, as the desktop's password manager shows it. */
    static constexpr const char* itemLabel = "Vellichordium store sign-in";
};
