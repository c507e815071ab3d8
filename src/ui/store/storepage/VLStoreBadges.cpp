/*
 * Picks a product's badge from its installed libraries first and its purchase second, with the
 * pictures shared through JUCE's ImageCache.
 */
#include "ui/store/storepage/VLStoreBadges.h"

#include <VLResources.h>

juce::Image VLStoreBadges::getUpdateBadge()
{
    return juce::ImageCache::getFromMemory (VLResources::StoreBadgeUpdate_png, VLResources::StoreBadgeUpdate_pngSize);
}

juce::Image VLStoreBadges::getInstalledBadge()
{
    return juce::ImageCache::getFromMemory (VLResources::StoreBadgeInstalled_png, VLResources::StoreBadgeInstalled_pngSize);
}

juce::Image VLStoreBadges::getDownloadBadge()
{
    return juce::ImageCache::getFromMemory (VLResources::StoreBadgeDownload_png, VLResources::StoreBadgeDownload_pngSize);
}

juce::Image VLStoreBadges::forProduct (const VLStoreProduct& product)
{
    // Installation outranks purchase, so a bought and installed product never shows the download
    // badge; one neither bought nor installed, free ones included, gets none.
    if (! product.sampleLibraries.isEmpty())
        return product.isUpdateAvailable() ? getUpdateBadge() : getInstalledBadge();

    return product.purchased ? getDownloadBadge() : juce::Image();
}
