#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** One library download on a thread of its own, written straight into its target file.

    JUCE's own download task on Linux connects on the calling thread without a time-out,
    reports nothing when the connection fails and takes a 404 or 500 body for the file;
    this one goes through libcurl with time-outs, sends no headers of ours (the store's
    token never reaches the download host) and succeeds only when a 2xx reply arrived
    whole: as long as it announced, and written to the disk completely.

    The listener's progress is called at most every progressIntervalMs with the bytes so
    far and the announced length (-1 when none), once more at a successful end, and
    finished exactly once, both on the download's thread. A task destroyed before its
    end stops the transfer and calls neither again. */
class VLDownloadTask : public juce::URL::DownloadTask,
                       private juce::Thread
{
public:
    struct Options
    {
        int timeoutSeconds = 10;        // to connect, and the longest silence while receiving
        int progressIntervalMs = 100;
    };

    VLDownloadTask (const juce::URL& source, const juce::File& target, juce::URL::DownloadTaskListener& listener,
                    Options options);

    /** Stops the transfer and waits for the thread; never call it while holding a lock
        the listener takes. */
    ~VLDownloadTask() override;

    void start();

    /** The reply's status code, 0 when no reply arrived; valid once finished was called. */
    int getStatusCode() const noexcept      { return status.load(); }

private:
    void run() override;
    bool transfer();

    const juce::URL source;
    juce::URL::DownloadTaskListener& listener;
    const Options options;
    std::atomic<int> status { 0 };

    friend struct VLDownloadTransfer;
};
