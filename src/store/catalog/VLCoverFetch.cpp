/*
 * Downloads cover pictures, checks them by decoding, and keeps the received bytes in the cache.
 * download decodes before it writes, and readCached decodes again on the way back, so a file
 * damaged later is noticed as well.
 */
#include "store/catalog/VLCoverFetch.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/images/VLImageDecoder.h"
#include "foundation/logging/VLLogger.h"
#include "store/client/VLStoreReply.h"
#include "store/client/VLStoreRequest.h"

#include <mutex>
#include <set>

namespace
{
// An address whose bytes never decode would otherwise be logged at every tile refresh.
bool isFirstRefusalOf (const juce::String& address)
{
    // Shared by the whole process and guarded by the mutex, since downloads may run on several
    // threads. The set is kept until exit, so an address is reported once per run.
    static std::mutex lock;
    static std::set<juce::String> refused;

    const std::lock_guard<std::mutex> hold (lock);
    return refused.insert (address).second;
}

bool writeThroughTemporary (const juce::File& cacheFile, const juce::MemoryBlock& bytes)
{
    // Its destructor deletes the temporary file, so the early returns below leave no partial file
    // behind.
    const juce::TemporaryFile partial (cacheFile);

    {
        // The inner block closes the stream before the rename; Windows does not replace a file
        // from one that is still open.
        juce::FileOutputStream out (partial.getFile(), 32768);

        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        // Checked after the flush because up to 32768 bytes wait in the buffer, and a full disk
        // may show only when they are written.
        if (out.getStatus().failed())
            return false;
    }

    return partial.overwriteTargetFileWithTemporary();
}
} // namespace

juce::Image VLCoverFetch::readCached (const juce::File& cacheFile)
{
    juce::MemoryBlock bytes;
    juce::String error;

    // No cover written here is larger than a store reply may be; anything else is no cover
    // of ours, and the next download replaces it.
    if (cacheFile == juce::File() || ! cacheFile.existsAsFile()
         || ! VLGuardedFileReader::readBinary (cacheFile, bytes, error, VLStoreReply::maxBodyBytes))
        return {};

    auto picture = VLImageDecoder::decode (bytes);

    if (picture.isNull())
        cacheFile.deleteFile();

    return picture;
}

juce::Image VLCoverFetch::download (const juce::String& address, const juce::File& cacheFile, int timeoutSeconds,
                                    int totalTimeoutMs, VLStoreChannel& channel)
{
    VLStoreRequest request;
    request.url = juce::URL (address);
    request.timeoutSeconds = timeoutSeconds;
    request.totalTimeoutMs = totalTimeoutMs;
    request.keepBytes = true;

    const auto reply = performStoreRequest (request, channel);

    // The channel is looked at again after the transfer, so a client that began to go meanwhile
    // writes nothing to the cache.
    if (channel.shuttingDown || ! reply.connected || reply.errorText.isNotEmpty()
         || reply.statusCode < 200 || reply.statusCode >= 300)
        return {};

    auto picture = VLImageDecoder::decode (reply.bytes);

    if (picture.isNull())
    {
        if (isFirstRefusalOf (address))
            VLLogger::getInstance()->log (VLLogger::infoLevel,
                                          "Store cover not cached, it is no readable PNG or JPEG picture: " + address);
        return {};
    }

    // The bytes are stored as received, not encoded anew. An empty cacheFile skips the cache and
    // still returns the picture.
    if (cacheFile != juce::File() && ! writeThroughTemporary (cacheFile, reply.bytes))
        VLLogger::getInstance()->log (VLLogger::errorLevel, "Unable to write image to cache: " + cacheFile.getFullPathName());

    return picture;
}
