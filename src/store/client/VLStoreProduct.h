#pragma once

#include "database/rows/VLLibraryRecords.h"
#include "foundation/library/VLVersionNumber.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TaskRunner;

/** One product of the maker's store as the client knows it: what the store views show,
    the version on offer and the one installed, how its library is installed, and its
    installed sample libraries. Always held by std::shared_ptr: a view may keep a product
    after it has left the client's list, and every change is made on the shared object. */
struct VLStoreProduct : public std::enable_shared_from_this<VLStoreProduct>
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

    /** The cover picture at once: the loaded one, else the shared "Loading..." placeholder
        while one load job on the runner brings it from the cover cache or the network.
        onLoaded is posted to the message thread when that job stored a picture, and
        dropped when the picture is returned at once, when a job is already under way, or
        when thumbnailGeneration was raised meanwhile. Message thread only; the product
        must be held by a std::shared_ptr (the job keeps it alive). */
    juce::Image getThumbnail (TaskRunner& runner, std::function<void()> onLoaded);

    /** The cover picture, read from the cache or fetched on the calling thread, which
        waits at most about thumbnailNowBoundMs for the network. A null image when there
        is none. Neither reads nor changes thumbnailLoading and thumbnailGeneration. */
    juce::Image getThumbnailNow();

    /** Forgets the cover picture (freeing it unless a view still shows it) and makes a
        load under way keep what it finds to itself. */
    void releaseThumbnail();

    /** thumbnailImage, read under thumbnailLock. */
    juce::Image getThumbnailImage() const;

    static constexpr int thumbnailNowBoundMs = 2000;

    // The store views' cover loading; the client only creates them empty. thumbnailImage is
    // written by the load job on the client's worker: read and write it under thumbnailLock.
    std::atomic<int> thumbnailLoading { 0 };
    std::atomic<int> thumbnailGeneration { 0 };
    juce::Image thumbnailImage;
    mutable std::mutex thumbnailLock;

    JUCE_DECLARE_NON_COPYABLE (VLStoreProduct)
};
