#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <deque>
#include <vector>

/** One line for the loading dialog: a sample's file name with ": OK" or ": ERROR", or an error sentence. */
struct VLLoadingMessage
{
    juce::String text;
    bool isError = false;
};

/** The record of the current load and its sample-loading run. The counters are
    written by the loading thread while a run is active and read for display;
    the messages have their own lock. */
struct VLLoadingProgress
{
    enum Status
    {
        statusNone = 0,
        statusBegun = 1,
        statusFailed = 5,
        statusSamplesLoading = 11,
        statusComplete = 12
    };

    enum LoadOrigin
    {
        originNone = 1,
        originRestore = 2,
        originUser = 3,
        originCommandLine = 4
    };

    void reset();
    void clearMessages();
    void addMessage (const VLLoadingMessage& message);

    /** Counts one sample as loaded and queues its ": OK" line. */
    void sampleLoaded (const juce::String& fileName);

    void markComplete();
    bool isVerificationDue() const;

    /** Takes every queued message, oldest first. */
    std::vector<VLLoadingMessage> popMessages();

    juce::Value presetReady;
    int sampleLibraryFolderStatus = 0;
    std::atomic<int> status { statusNone };
    // Reset by markComplete, which the loading thread and the message thread both call.
    std::atomic<bool> verified { false };
    std::atomic<bool> missingSamplesHandled { false };
    bool versionDialogShown = false;
    bool libraryMissing = false;
    std::atomic<bool> cancelRequested { false };
    std::atomic<int> totalSamples { 0 };
    std::atomic<int> loadedSamples { 0 };
    std::atomic<double> fraction { 0.0 };
    int loadOrigin = originNone;
    std::deque<VLLoadingMessage> messages;
    juce::CriticalSection messagesLock;
    std::atomic<bool> loading { false };
};
