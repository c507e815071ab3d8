/*
 * Fetches the address of a product's archive, downloads it and passes it on to be installed,
 * telling the listeners how it ended. Each request gets a serial that its reply must still find in
 * awaitedDownloadUrls; startDownload then lists a record owning the task and a temp folder. The
 * task's reports find that record under downloadLock and hop to the message thread, where it is
 * looked up again. Whoever takes a record out of the list owns it and ends it through
 * discardDownload, so a cancelled download is not also handled as a finished one.
 */
#include "store/client/VLOnlineManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolders.h"
#include "foundation/files/VLWebPageOpener.h"
#include "foundation/logging/VLLogger.h"
#include "store/client/VLStoreReply.h"
#include "store/client/VLStoreRequest.h"
#include "store/download/VLDownloadRecord.h"
#include "store/download/VLLibraryInstallHost.h"

#include <juce_events/juce_events.h>

/*  A library download from the request for its address to its outcome: the record, the
    download thread's reports and the handling of its end on the message thread. */

namespace
{
const juce::String noAddressText { "Unable to find a download URL for this sample library. " };
const juce::String unparsableAddressText { "Unable to parse a download URL for this sample library. " };
const juce::String downloadFailedText { "Unable to download the file. Status code: " };
const juce::String emptyArchiveText { "Zip file was empty: " };
const juce::String cancelledText { "The download was cancelled." };
const juce::String noRecordText { "Unable to find information about the download that just finished." };

// Unpacking an archive costs one and stepping to a child of its folder another. Archives nested
// directly in one another are therefore unpacked at depths 10, 8, 6, 4 and 2, and a sixth arrives
// with 0 and is left alone.
constexpr int unpackingDepth = 10;

VLLogger& log()
{
    return *VLLogger::getInstance();
}

juce::File libraryFileNamedAfter (const juce::File& libraryFolder, const juce::URL& source)
{
    // Unescaped first, then made legal as a file name: an address ending in "My%20Pads.zip" gives
    // "My Pads.zip".
    const auto name = juce::URL::removeEscapeChars (source.getFileName());
    return libraryFolder.getChildFile (juce::File::createLegalFileName (name));
}
} // namespace

//==============================================================================
void VLOnlineManager::requestDownloadUrl (const juce::String& productId, bool isUpdate)
{
    if (isShuttingDown())
        return;

    // The serial stands for this one request and not for the product, so two requests for the same
    // product are told apart when their replies come in.
    const auto serial = ++lastDownloadSerial;
    // Must be listed before the request is made, because a reply whose serial is not found here is
    // dropped.
    awaitedDownloadUrls.add ({ serial, productId });

    auto url = makeStoreUrl ("/api/products/" + productId + "/download-url").withParameter ("k", makeDownloadKey());

    makeRequest (url, false, false,
                 [this, serial, productId, isUpdate] (bool success, int status, juce::String body, juce::String error,
                                                      juce::StringPairArray)
                 {
                     handleDownloadUrlResponse (serial, productId, isUpdate, success, status, body, error);
                 });
}

void VLOnlineManager::handleDownloadUrlResponse (juce::uint32 serial, const juce::String& productId, bool isUpdate,
                                                 bool success, int statusCode, const juce::String& body,
                                                 const juce::String& errorMessage)
{
    const auto awaited = std::find_if (awaitedDownloadUrls.begin(), awaitedDownloadUrls.end(),
                                       [serial] (const auto& entry) { return entry.first == serial; });

    // Cancelled while its address was on the way: the listeners have been told already.
    if (awaited == awaitedDownloadUrls.end())
        return;

    // Removed before any outcome is reported. A listener that cancels the product from its
    // callback would otherwise have this request counted and reported a second time.
    awaitedDownloadUrls.removeRange ((int) std::distance (awaitedDownloadUrls.begin(), awaited), 1);

    if (! success || statusCode != 200)
    {
        notifyDownloadFinished (false, productId, noAddressText + errorMessage);
        return;
    }

    const auto document = VLStoreReply::parseJsonBody (body);

    // A reply that is no JSON object, such as a bare number or a list, has no "url" property to
    // read.
    if (document.getDynamicObject() == nullptr || document.isArray())
    {
        notifyDownloadFinished (false, productId, unparsableAddressText);
        return;
    }

    const auto address = document.getProperty ("url", {}).toString();

    // installHost is tested here because startDownload and the installation steps use it without
    // asking again.
    if (address.isEmpty() || getWebAddressHost (address).isEmpty() || installHost == nullptr)
    {
        notifyDownloadFinished (false, productId, noAddressText);
        return;
    }

    startDownload (productId, isUpdate, juce::URL (address));
}

void VLOnlineManager::startDownload (const juce::String& productId, bool isUpdate, const juce::URL& source)
{
    auto record = std::make_unique<DownloadRecord>();
    // This path only names the library in the message about an empty archive; the bytes go to the
    // target in the work folder.
    record->libraryFile = libraryFileNamedAfter (installHost->getSampleLibraryFolder(), source);
    record->productId = productId;
    record->isUpdate = isUpdate;
    record->serial = ++lastDownloadSerial;

    // Copied into the record now, so the installation works with these values even if the product
    // leaves the list while the download runs. For a product that is not listed the record keeps
    // its defaults.
    if (const auto product = getProductById (productId))
    {
        record->title = product->title;
        record->version = product->version;
        record->installationDirectory = product->installationDirectory;
        record->preserveArchiveHierarchy = product->preserveArchiveHierarchy;
    }

    record->workFolder = createUniqueTempFolder();
    // The folder and its database row belong together from here on; discardDownload removes both.
    database.addTempDirectory (record->workFolder.getFullPathName());
    record->target = record->workFolder.getNonexistentChildFile ("temp_download", ".zip", false);

    VLDownloadTask::Options options;
    options.timeoutSeconds = addresses.timeoutSeconds;
    auto& listener = static_cast<juce::URL::DownloadTaskListener&> (*this);
    record->task = std::make_unique<VLDownloadTask> (source, record->target, listener, options);

    // Fetched before release() empties the pointer. From then on the list owns the record, and the
    // task with it.
    auto* task = record->task.get();
    {
        const juce::ScopedLock lock (downloadLock);
        downloads.add (record.release());
    }

    // Started once its record is listed, so its first report finds it.
    task->start();
}

// Covers both stages of a download. A request still waiting for its address loses its entry, so
// its reply is ignored; a listed record is taken out and discarded. Each of them gets its own
// message: one waiting and two running give three.
void VLOnlineManager::cancelDownload (const juce::String& productId)
{
    int cancelled = 0;

    // Backwards, so that a removal does not shift the entries still to be looked at.
    for (int i = awaitedDownloadUrls.size(); --i >= 0;)
    {
        if (awaitedDownloadUrls.getReference (i).second == productId)
        {
            awaitedDownloadUrls.remove (i);
            ++cancelled;
        }
    }

    std::vector<std::unique_ptr<DownloadRecord>> records;
    {
        const juce::ScopedLock lock (downloadLock);

        for (int i = downloads.size(); --i >= 0;)
            if (downloads.getUnchecked (i)->productId == productId)
                records.emplace_back (downloads.removeAndReturn (i));
    }

    // Out of the lock: a download thread may be waiting for it in progress.
    for (auto& record : records)
    {
        discardDownload (std::move (record));
        ++cancelled;
    }

    // The listeners are called after both lists have been dealt with, so a new download of this
    // product started from a callback is not caught by this cancellation.
    for (int i = 0; i < cancelled; ++i)
        notifyDownloadFinished (false, productId, cancelledText);
}

//==============================================================================
void VLOnlineManager::progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    // Download thread. Without a length the value stays 0 until the end.
    const auto value = totalLength > 0 ? juce::jlimit (0.0, 1.0, (double) bytesDownloaded / (double) totalLength) : 0.0;

    // Held while the record's fields are read, since the message thread may take the record out
    // and destroy it at any moment otherwise.
    const juce::ScopedLock lock (downloadLock);

    for (auto* record : downloads)
    {
        if (record->task.get() != task)
            continue;

        // The message carries copies of the serial and the product id, not the record, which may
        // be gone when it runs.
        juce::MessageManager::callAsync ([this, sharedChannel = channel, serial = record->serial,
                                          productId = record->productId, value]
        {
            // Asked before any member is touched: the client itself may no longer exist, while the
            // captured channel does.
            if (! sharedChannel->clientAlive || sharedChannel->shuttingDown)
                return;

            bool stillRunning = false;
            {
                const juce::ScopedLock listLock (downloadLock);

                for (auto* r : downloads)
                    stillRunning = stillRunning || r->serial == serial;
            }

            // A cancelled download reports nothing after its end.
            if (stillRunning)
                listeners.call ([&] (Listener& l) { l.downloadProgressChanged (productId, value); });
        });
    }
}

// Notes the serial while the record is listed and leaves the rest to the message thread. The task
// pointer is only compared there until a listed record has confirmed that the task still exists.
void VLOnlineManager::finished (juce::URL::DownloadTask* task, bool success)
{
    // Download thread: the serial tells this task from a later one at the same address.
    juce::uint32 serial = 0;
    {
        const juce::ScopedLock lock (downloadLock);

        for (auto* record : downloads)
            if (record->task.get() == task)
                serial = record->serial;
    }

    juce::MessageManager::callAsync ([this, sharedChannel = channel, task, serial, success]
    {
        if (! sharedChannel->clientAlive || sharedChannel->shuttingDown)
            return;

        bool listed = false;
        {
            const juce::ScopedLock lock (downloadLock);

            for (auto* record : downloads)
                listed = listed || (record->task.get() == task && record->serial == serial);
        }

        // A download cancelled between the two threads had a serial but is no longer listed, and
        // ends here without a word. Only a task that had no record when it finished is logged.
        if (listed)
            handleDownloadFinished (task, success);
        else if (serial == 0)
            log().logError (noRecordText);
    });
}

void VLOnlineManager::notifyDownloadFinished (bool success, const juce::String& productId, const juce::String& errorMessage)
{
    if (isShuttingDown())
        return;

    listeners.call ([&] (Listener& l) { l.downloadFinished (success, productId, errorMessage); });
}

void VLOnlineManager::discardDownload (std::unique_ptr<DownloadRecord> record)
{
    if (record == nullptr)
        return;

    // The path is copied out because the record is destroyed before its folder is deleted; the
    // task that writes into the folder goes with the record.
    const auto workFolder = record->workFolder;
    record.reset();

    // Only the folder this download made for itself, not following links.
    if (workFolder.getParentDirectory() == getProductTempFolder() && workFolder.getFileName().startsWith ("temp_"))
    {
        workFolder.deleteRecursively (false);

        // An id of -1 means that no row was found for this path, so there is nothing to remove.
        if (const auto row = database.findTempDirectory (workFolder.getFullPathName()); row.tempDirectoryId != -1)
            database.removeTempDirectory (row.tempDirectoryId);
    }
}

//==============================================================================
void VLOnlineManager::handleDownloadFinished (juce::URL::DownloadTask* task, bool success)
{
    // Taken out of the list first: the download threads never wait on the installation.
    std::unique_ptr<DownloadRecord> record;
    {
        const juce::ScopedLock lock (downloadLock);

        for (int i = 0; i < downloads.size(); ++i)
        {
            auto* candidate = downloads.getUnchecked (i);

            if (candidate->task.get() == task || candidate->target == task->getTargetLocation())
            {
                record.reset (downloads.removeAndReturn (i));
                break;
            }
        }
    }

    if (record == nullptr)
    {
        log().logError (noRecordText);
        return;
    }

    // Copied, because the record is gone by the time the listeners are told.
    const auto productId = record->productId;

    if (! success)
    {
        // Read before discardDownload, which destroys the task holding the status.
        const auto status = record->task->getStatusCode();
        discardDownload (std::move (record));
        notifyDownloadFinished (false, productId, downloadFailedText + juce::String (status));
        return;
    }

    // The installation raises count once for each library put in place. bundlesInstalled collects
    // the made and wanted paths that removeOutdatedLibraries reads, so it has to start empty for
    // each download.
    int count = 0;
    juce::String failure;
    bundlesInstalled.clearQuick();

    try
    {
        if (record->preserveArchiveHierarchy)
            installDownloadedLibrary (record->target, record->title, productId, count, record->installationDirectory);
        else
            unzipToTempDirectory (record->target, record->title, productId, record->version, count, unpackingDepth,
                                  record->installationDirectory);
    }
    catch (const DownloadHandlingError& e)
    {
        failure = e.getMessage();
        log().logError (failure);
    }

    // Getting through without an exception is not enough: an archive in which no library was found
    // leaves count at 0 and is reported as empty.
    if (failure.isEmpty() && count < 1)
        failure = emptyArchiveText + record->libraryFile.getFullPathName();

    // Old versions are removed only after the new one is installed; a failed installation does not
    // get this far. The record is still needed here for its version.
    if (failure.isEmpty() && record->isUpdate)
    {
        removeOutdatedLibraries (productId, record->version);
        fetchLibraryDetails (productId.getIntValue());
    }

    bundlesInstalled.clearQuick();

    // Everything of the download goes before the listeners hear of its end.
    discardDownload (std::move (record));
    notifyDownloadFinished (failure.isEmpty(), productId, failure);
}
