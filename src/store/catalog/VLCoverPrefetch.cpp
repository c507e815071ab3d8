#include "store/catalog/VLCoverPrefetch.h"

#include "foundation/images/VLImageDecoder.h"
#include "foundation/logging/VLLogger.h"
#include "store/catalog/VLCoverCacheFile.h"
#include "store/client/VLStoreRequest.h"

#include <juce_graphics/juce_graphics.h>

VLCoverPrefetch::VLCoverPrefetch (juce::String pictureAddress, int timeoutSecondsToUse, juce::File cacheFolderToUse)
    : address (std::move (pictureAddress)), timeoutSeconds (timeoutSecondsToUse), cacheFolder (std::move (cacheFolderToUse))
{
}

void VLCoverPrefetch::run (VLStoreChannel& channel) const
{
    if (channel.shuttingDown || address.isEmpty())
        return;

    // The tiles keep decoded covers under the address's hash.
    if (juce::ImageCache::getFromHashCode (address.hashCode64()).isValid())
        return;

    const auto cacheFile = cacheFolder == juce::File() ? getCoverCacheFile (address)
                                                       : getCoverCacheFile (address, cacheFolder);

    if (cacheFile == juce::File() || cacheFile.exists())
        return;

    VLStoreRequest request;
    request.url = juce::URL (address);
    request.timeoutSeconds = timeoutSeconds;
    request.keepBytes = true;

    const auto reply = performStoreRequest (request, channel);

    if (channel.shuttingDown || ! reply.connected || reply.errorText.isNotEmpty()
         || reply.statusCode < 200 || reply.statusCode >= 300)
        return;

    if (VLImageDecoder::decode (reply.bytes).isNull())
    {
        VLLogger::getInstance()->log (VLLogger::infoLevel,
                                      "Store cover not cached, it is no readable PNG or JPEG picture: " + address);
        return;
    }

    const juce::TemporaryFile partial (cacheFile);

    {
        juce::FileOutputStream out (partial.getFile(), 32768);

        if (! out.openedOk() || ! out.write (reply.bytes.getData(), reply.bytes.getSize()))
            return;

        out.flush();

        if (out.getStatus().failed())
            return;
    }

    partial.overwriteTargetFileWithTemporary();
}
