/*
 * Holds the state of one sample-loading run as it moves from reset() through sampleLoaded() to
 * markComplete(), which makes the preset due for verification. Messages wait in a queue under
 * their own lock until popMessages() takes them.
 */
#include "processor/loading/VLLoadingProgress.h"

#include "foundation/logging/VLLogger.h"

void VLLoadingProgress::reset()
{
    presetReady = juce::var();
    sampleLibraryFolderStatus = 0;
    status = statusNone;
    totalSamples = 0;
    loadedSamples = 0;
    verified = false;
    missingSamplesHandled = false;
    versionDialogShown = false;
    libraryMissing = false;
    cancelRequested = false;
    loading = false;
    clearMessages();
    fraction = 0.0;
    loadOrigin = originNone;
}

void VLLoadingProgress::clearMessages()
{
    // Declared before the lock, so the old messages are destroyed only after the lock is released.
    std::deque<VLLoadingMessage> old;
    const juce::ScopedLock sl (messagesLock);
    messages.swap (old);
}

void VLLoadingProgress::addMessage (const VLLoadingMessage& message)
{
    const juce::ScopedLock sl (messagesLock);
    messages.push_back (message);
}

void VLLoadingProgress::sampleLoaded (const juce::String& fileName)
{
    VLLogger::getInstance()->logDetail ("Sample loaded: " + fileName);
    ++loadedSamples;
    // Needs a non-zero totalSamples; 3 of 4 gives 0.75. Failed sounds aren't counted, so only
    // markComplete() surely reaches 1.0.
    fraction = (double) loadedSamples / (double) totalSamples;
    addMessage ({ fileName + ": OK", false });
}

void VLLoadingProgress::markComplete()
{
    status = statusComplete;
    fraction = 1.0;
    loading = false;
    // Cleared so that isVerificationDue() can turn true again.
    verified = false;
    missingSamplesHandled = false;
    VLLogger::getInstance()->logDetail ("Initial sampling loading complete.");
}

bool VLLoadingProgress::isVerificationDue() const
{
    return (bool) presetReady.getValue() && ! verified && ! loading;
}

std::vector<VLLoadingMessage> VLLoadingProgress::popMessages()
{
    const juce::ScopedLock sl (messagesLock);
    std::vector<VLLoadingMessage> taken (messages.begin(), messages.end());
    messages.clear();
    return taken;
}
