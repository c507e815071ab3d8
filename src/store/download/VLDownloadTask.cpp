/*
 * Runs one libcurl transfer on the task's own thread and judges it at the end. run calls transfer,
 * where libcurl calls back on the same thread: write puts the body into the target file, and
 * progress passes the counts to the listener. Either callback can end the transfer, write on a bad
 * status or a failed disk write, progress when the thread is asked to stop. transfer fills in the
 * status and sizes before run reports the end.
 */
#include "store/download/VLDownloadTask.h"

#include "store/client/VLCurlTransfer.h"

namespace
{
bool isSuccessStatus (long status)
{
    return status >= 200 && status < 300;
}
} // namespace

/** What libcurl's callbacks share with the task while it runs. */
struct VLDownloadTransfer
{
    VLDownloadTask& task;
    CURL* curl;
    juce::FileOutputStream& out;
    juce::int64 received = 0;
    juce::int64 announced = -1;
    double lastProgressMs = 0.0;
    bool writeFailed = false;
    bool refused = false;       // a status outside 2xx: nothing of its body is kept

    static size_t write (char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<VLDownloadTransfer*> (user);
        const auto bytes = size * count;

        // The status is known once body data arrives, so it is checked with the first piece;
        // returning 0 for a non-empty piece makes libcurl stop, and a 404 page does not reach the
        // file.
        if (self.received == 0)
        {
            long code = 0;
            curl_easy_getinfo (self.curl, CURLINFO_RESPONSE_CODE, &code);

            if (! isSuccessStatus (code))
            {
                self.refused = true;
                return 0;
            }
        }

        if (! self.out.write (data, bytes))
        {
            self.writeFailed = true;
            return 0;
        }

        self.received += (juce::int64) bytes;
        return bytes;
    }

    static int progress (void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
    {
        auto& self = *static_cast<VLDownloadTransfer*> (user);

        if (self.task.threadShouldExit())
            return 1;   // ends the transfer

        if (total > 0)
            self.announced = (juce::int64) total;

        const auto nowMs = juce::Time::getMillisecondCounterHiRes();

        // With an interval of 100 and a last report at 5000, a call at 5060 is passed over and one
        // at 5100 is reported.
        if (now > 0 && nowMs - self.lastProgressMs >= self.task.options.progressIntervalMs)
        {
            self.lastProgressMs = nowMs;
            self.task.listener.progress (&self.task, (juce::int64) now, self.announced);
        }

        return 0;
    }
};

VLDownloadTask::VLDownloadTask (const juce::URL& sourceToUse, const juce::File& target,
                                juce::URL::DownloadTaskListener& listenerToUse, Options optionsToUse)
    : juce::Thread ("Library download"),
      source (sourceToUse),
      listener (listenerToUse),
      options (optionsToUse)
{
    targetLocation = target;
}

VLDownloadTask::~VLDownloadTask()
{
    // libcurl asks the progress callback at least once a second, which then ends the transfer.
    stopThread (-1);
}

void VLDownloadTask::start()
{
    startThread();
}

void VLDownloadTask::run()
{
    const auto succeeded = transfer();

    if (threadShouldExit())
        return;

    // The throttle may have skipped the last bytes, so the end is reported once more; without an
    // announced length the received count stands for both.
    if (succeeded)
        listener.progress (this, downloaded, contentLength > 0 ? contentLength : downloaded);

    error = ! succeeded;
    finished = true;
    listener.finished (this, succeeded);
}

bool VLDownloadTask::transfer()
{
    initialiseCurlOnce();

    // FileOutputStream appends to an existing file, so an old one has to go first.
    targetLocation.deleteFile();
    juce::FileOutputStream out (targetLocation);

    if (out.failedToOpen())
        return false;

    auto* curl = curl_easy_init();

    if (curl == nullptr)
        return false;

    VLDownloadTransfer state { *this, curl, out };
    const auto address = source.toString (true).toStdString();
    // Zero would switch the low-speed check off, so 1 second is the least.
    const auto timeout = (long) juce::jmax (1, options.timeoutSeconds);

    curl_easy_setopt (curl, CURLOPT_URL, address.c_str());
    setCommonTransferOptions (curl, timeout);
    // Less than 1 byte per second for the length of the time-out ends the transfer; with the
    // default, that is 10 silent seconds.
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, VLDownloadTransfer::write);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &state);
    // libcurl calls the progress callback only with this at 0, and stopping the thread depends on
    // that callback.
    curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, VLDownloadTransfer::progress);
    curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &state);

    const auto result = curl_easy_perform (curl);

    long code = 0;
    curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &code);

    curl_off_t length = -1;
    curl_easy_getinfo (curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_cleanup (curl);

    // Pushes out what is still buffered, so that a late write error shows in getStatus below.
    out.flush();

    status = (int) code;
    httpCode = (int) code;
    downloaded = state.received;
    contentLength = length >= 0 ? (juce::int64) length : -1;

    // A reply cut short (libcurl checks the announced length too), one outside 2xx, or a
    // file the disk did not take whole is no download.
    return result == CURLE_OK && isSuccessStatus (code) && ! state.refused && ! state.writeFailed
        && out.getStatus().wasOk() && (contentLength < 0 || downloaded == contentLength);
}
