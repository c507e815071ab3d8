#pragma once

#include "store/client/VLStoreProduct.h"

/** The small picture in a store tile's corner that says where a product stands. */
namespace VLStoreBadges
{
juce::Image getUpdateBadge();       ///< installed, and a newer version is on offer
juce::Image getInstalledBadge();    ///< installed and current
juce::Image getDownloadBadge();     ///< bought, not installed

/** The badge of this product, or a null image when it has none. */
juce::Image forProduct (const VLStoreProduct& product);
} // namespace VLStoreBadges
