#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** One place where the store token can be kept between runs. */
class VLCredentialBackend
{
public:
    /** What a read found. */
    struct ReadResult
    {
        bool ok = false;                    // false: the place could not be read, or what it holds is refused
        std::optional<juce::String> token;  // none when nothing is stored
        juce::String problem;               // why not ok; never holds the token
    };

    virtual ~VLCredentialBackend() = default;

    /** A readable name for log lines ("secret service", "file ..."). */
    virtual juce::String describe() const = 0;

    virtual ReadResult read() = 0;

    /** Replaces the stored token; false with the reason in problem when it could not. */
    virtual bool write (const juce::String& token, juce::String& problem) = 0;

    /** Deletes the stored token; true also when none was stored. */
    virtual bool remove (juce::String& problem) = 0;
};

/** A token the store can have handed out: printable ASCII without spaces, within a
    size that no real token reaches. Anything else read back was not written by us. */
bool isPlausibleStoreToken (const juce::String& token);
