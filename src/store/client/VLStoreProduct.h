#pragma once

#include "database/rows/VLLibraryRecords.h"
#include "foundation/library/VLVersionNumber.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>

/** One product of the maker's store as the client knows it: what the store views show,
    the version on offer and the one installed, how its library is installed, and its
    installed sample libraries. Always held by std::shared_ptr: a view may keep a product
    after it has left the client's list, and every change is made on the shared object. */
struct VLStoreProduct
{
    VLStoreProduct() = default;

    VLStoreProduct (juce::String id, juce::String title, juce::String shortDescription, juce::String longDescription,
                    juce::String price, float priceRaw, juce::String thumbnail, juce::String url, bool purchased,
                    juce::String publisherName, juce::String publisherId, juce::int64 releaseDate,
                    VLVersionNumber version, VLVersionNumber downloadedVersion, juce::String installationDirectory,
                    bool preserveArchiveHierarchy);

    /** A new product from one object of the catalog: missing keys give "", 0 or false;
        the installation folder, the hierarchy flag and the sort order only when present. */
    static std::shared_ptr<VLStoreProduct> fromJson (const juce::DynamicObject& object);

    /** True when a library of it is installed at a version 1.0.0 or later that is older
        than the one on offer; an installed 0.x.y never counts as outdated. */
    bool isUpdateAvailable() const;

    juce::String id { "0" };                ///< the store's product id as text
    juce::String title;
    juce::String price;                     ///< display text as the store sends it, currency sign first
    float priceRaw = 0.0f;
    juce::String thumbnail;                 ///< address of the cover picture
    juce::String shortDescription;
    juce::String longDescription;
    juce::String url;                       ///< address of the product's web page
    VLVersionNumber version;                ///< newest on offer
    VLVersionNumber downloadedVersion;      ///< installed
    bool purchased = false;                 ///< the signed-in user owns it
    juce::Array<VLSampleLibraryRecord> sampleLibraries;
    juce::String publisherName;
    juce::String publisherId;
    juce::int64 releaseDate = 0;            ///< ms since 1970-01-01
    juce::String installationDirectory;     ///< below the sample-library folder
    bool preserveArchiveHierarchy = false;
    int sortOrder = 0;

    // The store views' cover loading; the client only creates them empty.
    std::atomic<int> thumbnailLoading { 0 };
    std::atomic<int> thumbnailGeneration { 0 };
    juce::Image thumbnailImage;

    JUCE_DECLARE_NON_COPYABLE (VLStoreProduct)
};
