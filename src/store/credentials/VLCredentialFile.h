#pragma once

#include "store/credentials/VLCredentialBackend.h"

/** The token in a file of the user's own: the folder is made 0700, the file is written
    0600 under a temporary name, synced and renamed over the old one. It is read only
    when it is a regular file (no symbolic link), owned by the user, without group or
    other permission bits; anything else is refused and left where it is until the next
    write replaces it. */
class VLCredentialFile : public VLCredentialBackend
{
public:
    explicit VLCredentialFile (juce::File fileToUse);

    juce::String describe() const override;
    ReadResult read() override;
    bool write (const juce::String& token, juce::String& problem) override;
    bool remove (juce::String& problem) override;

    const juce::File& getFile() const noexcept { return file; }

    /** Larger files are refused unread. */
    static constexpr int maxFileBytes = 16 * 1024;

private:
    bool prepareFolder (juce::String& problem) const;

    juce::File file;
};
