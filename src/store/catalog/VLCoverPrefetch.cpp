/*
 * Works out the cache file for one address and downloads the cover if nothing is there yet.
 */
#include "store/catalog/VLCoverPrefetch.h"

#include "store/catalog/VLCoverCacheFile.h"
#include "store/catalog/VLCoverFetch.h"
#include "store/client/VLStoreRequest.h"

VLCoverPrefetch::VLCoverPrefetch (juce::String pictureAddress, int timeoutSecondsToUse, juce::File cacheFolderToUse)
    : address (std::move (pictureAddress)), timeoutSeconds (timeoutSecondsToUse), cacheFolder (std::move (cacheFolderToUse))
{
}

void VLCoverPrefetch::run (VLStoreChannel& channel) const
{
    if (channel.shuttingDown || address.isEmpty())
        return;

    const auto cacheFile = cacheFolder == juce::File() ? getCoverCacheFile (address)
                                                       : getCoverCacheFile (address, cacheFolder);

    // Presence is enough here; a damaged file is left to readCached, which deletes it so that a
    // later run can fetch it.
    if (cacheFile == juce::File() || cacheFile.exists())
        return;

    // The 0 sets no bound on the whole request; timeoutSeconds still ends a stalled one.
    VLCoverFetch::download (address, cacheFile, timeoutSeconds, 0, channel);
}
