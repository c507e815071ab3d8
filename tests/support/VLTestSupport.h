#pragma once

#include <juce_events/juce_events.h>
#include <functional>

namespace vltest
{
/** Runs the JUCE message loop on the calling (message) thread until the
    condition holds or the timeout passes. Returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the message loop for the given time, dispatching whatever arrives. */
void pumpMessagesFor (int milliseconds);

/** The running test's own folder, which HOME, XDG_CONFIG_HOME and TMPDIR point into. */
juce::File getTestRoot();

/** A fresh, empty folder below the test root, deleted with the object. */
class ScopedTempFolder
{
public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getChildFile (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
};
} // namespace vltest
