// VLStoreProduct's cover picture: the tiles' load job and the detail view's load.

#include "store/client/VLStoreProduct.h"

#include "foundation/threads/TaskRunner.h"
#include "store/catalog/VLCoverCacheFile.h"
#include "store/catalog/VLCoverFetch.h"
#include "store/catalog/VLLoadingPlaceholder.h"
#include "store/client/VLStoreAddresses.h"
#include "store/client/VLStoreRequest.h"

#include <juce_events/juce_events.h>

namespace
{
bool isLoaded (const juce::Image& picture)
{
    return picture.isValid() && picture.getWidth() > 0;
}

// The cached picture, else the downloaded one. Only an address that names a cache file
// (http or https) is ever read.
juce::Image loadCover (const juce::String& address, const juce::File& cacheFile, int timeoutSeconds, int totalTimeoutMs)
{
    if (cacheFile == juce::File())
        return {};

    auto picture = VLCoverFetch::readCached (cacheFile);

    if (picture.isNull() && ! juce::Thread::currentThreadShouldExit())
    {
        // The worker's own stop request (the client going) ends the transfer.
        VLStoreChannel channel;
        picture = VLCoverFetch::download (address, cacheFile, timeoutSeconds, totalTimeoutMs, channel);
    }

    return picture;
}
} // namespace

juce::Image VLStoreProduct::getThumbnailImage() const
{
    const std::lock_guard<std::mutex> hold (thumbnailLock);
    return thumbnailImage;
}

void VLStoreProduct::releaseThumbnail()
{
    ++thumbnailGeneration;
    juce::Image released;

    {
        const std::lock_guard<std::mutex> hold (thumbnailLock);
        std::swap (released, thumbnailImage);
    }

    thumbnailLoading.exchange (0);
}

juce::Image VLStoreProduct::getThumbnail (TaskRunner& runner, std::function<void()> onLoaded)
{
    if (auto loaded = getThumbnailImage(); isLoaded (loaded))
        return loaded;

    auto self = weak_from_this().lock();

    if (self != nullptr && thumbnail.isNotEmpty() && thumbnailLoading.exchange (1) == 0)
    {
        const auto cacheFile = getCoverCacheFile (thumbnail);
        const int generation = thumbnailGeneration.load();
        const int timeoutSeconds = VLStoreAddresses::fromEnvironment().timeoutSeconds;

        runner.addTask ([self, address = thumbnail, cacheFile, generation, timeoutSeconds, onLoaded = std::move (onLoaded)]
        {
            auto picture = loadCover (address, cacheFile, timeoutSeconds, 0);

            // A raised generation means the views let go meanwhile: they have cleared the
            // flag themselves, and a newer job may hold it by now. It is checked under the
            // lock, so a release cannot slip in between the check and the store.
            {
                const std::lock_guard<std::mutex> hold (self->thumbnailLock);

                if (self->thumbnailGeneration.load() != generation)
                    return;

                if (picture.isValid())
                    self->thumbnailImage = picture;
            }

            self->thumbnailLoading.exchange (0);

            if (picture.isValid() && onLoaded != nullptr)
                juce::MessageManager::callAsync (onLoaded);
        });
    }

    return getLoadingPlaceholderImage();
}

juce::Image VLStoreProduct::getThumbnailNow()
{
    auto current = getThumbnailImage();

    if (isLoaded (current) || thumbnail.isEmpty())
        return current;

    const auto timeoutSeconds = juce::jmin (VLStoreAddresses::fromEnvironment().timeoutSeconds, thumbnailNowBoundMs / 1000);
    auto picture = loadCover (thumbnail, getCoverCacheFile (thumbnail), timeoutSeconds, thumbnailNowBoundMs);

    if (picture.isNull())
        return current;

    const std::lock_guard<std::mutex> hold (thumbnailLock);
    thumbnailImage = picture;
    return picture;
}
