#pragma once

#include <juce_events/juce_events.h>
#include <functional>

namespace vltest
{
/** How long a wait for something that is bound to happen may take before the test gives
    up on it: long enough for a machine that builds and tests many trees at once, and no
    cost to a passing test, whose wait ends as soon as its condition holds. */
constexpr int conditionTimeoutMs = 30000;

/** Runs the JUCE message loop on the calling (message) thread until the
    condition holds or the timeout passes. Returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = conditionTimeoutMs);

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
