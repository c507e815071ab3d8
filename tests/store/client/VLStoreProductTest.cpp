#include "store/client/VLStoreProduct.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
std::shared_ptr<VLStoreProduct> fromJson (const juce::String& text)
{
    const auto parsed = juce::JSON::parse (text);
    return VLStoreProduct::fromJson (*parsed.getDynamicObject());
}
} // namespace

TEST (StoreProduct, isReadFromACatalogObject)
{
    const auto product = fromJson (R"({"id": 123, "title": "Strings", "price": "$12.50", "price_raw": 12.5,
        "thumbnail": "https://example.test/a.png", "short_description": "s", "long_description": "l",
        "url": "https://example.test/p", "version": "1.2", "purchased": true, "publisher_name": "Maker",
        "publisher_id": 9, "release_date": 86400, "installation_directory": "Strings", "preserve_archive_hierarchy": true,
        "sort_order": 4})");

    EXPECT_EQ (product->id, "123");
    EXPECT_EQ (product->title, "Strings");
    EXPECT_EQ (product->price, "$12.50");
    EXPECT_FLOAT_EQ (product->priceRaw, 12.5f);
    EXPECT_EQ (product->thumbnail, "https://example.test/a.png");
    EXPECT_EQ (product->shortDescription, "s");
    EXPECT_EQ (product->longDescription, "l");
    EXPECT_EQ (product->url, "https://example.test/p");
    EXPECT_EQ (product->version, (VLVersionNumber { 1, 2, 0 }));
    EXPECT_TRUE (product->downloadedVersion.isZero());
    EXPECT_TRUE (product->purchased);
    EXPECT_EQ (product->publisherName, "Maker");
    EXPECT_EQ (product->publisherId, "9");
    EXPECT_EQ (product->releaseDate, 86400000);
    EXPECT_EQ (product->installationDirectory, "Strings");
    EXPECT_TRUE (product->preserveArchiveHierarchy);
    EXPECT_EQ (product->sortOrder, 4);
    EXPECT_TRUE (product->sampleLibraries.isEmpty());
    EXPECT_TRUE (product->thumbnailImage.isNull());
    EXPECT_EQ (product->thumbnailLoading.load(), 0);
}

TEST (StoreProduct, missingKeysGiveEmptyValues)
{
    const auto product = fromJson ("{}");

    EXPECT_EQ (product->id, "");
    EXPECT_EQ (product->title, "");
    EXPECT_EQ (product->price, "");
    EXPECT_EQ (product->priceRaw, 0.0f);
    EXPECT_TRUE (product->version.isZero());
    EXPECT_FALSE (product->purchased);
    EXPECT_EQ (product->releaseDate, 0);
    EXPECT_EQ (product->installationDirectory, "");
    EXPECT_FALSE (product->preserveArchiveHierarchy);
    EXPECT_EQ (product->sortOrder, 0);
}

TEST (StoreProduct, releaseDatesOfAnyKindGiveMillisecondsWithoutOverflow)
{
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 1000;

    const struct { const char* json; juce::int64 expected; } cases[] = {
        { R"({"release_date": 86400})",                86400000 },
        { R"({"release_date": "soon"})",               0 },
        { R"({"release_date": -5})",                   -5000 },
        { R"({"release_date": 9000000000000000000})",  limit * 1000 },
        { R"({"release_date": -9000000000000000000})", -limit * 1000 },
        { R"({"release_date": 1e300})",                9'000'000'000'000'000'000 },
        { R"({"release_date": 1.5})",                  1000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fromJson (c.json)->releaseDate, c.expected) << c.json;
}

TEST (StoreProduct, anUpdateIsOfferedOnlyOverAnInstalledReleasedVersion)
{
    const struct { VLVersionNumber installed, offered; bool hasLibrary, expected; } cases[] = {
        { { 0, 9, 0 }, { 1, 0, 0 }, true,  false },
        { { 1, 0, 0 }, { 1, 0, 1 }, true,  true },
        { { 1, 0, 1 }, { 1, 0, 1 }, true,  false },
        { { 2, 0, 0 }, { 1, 9, 9 }, true,  false },
        { { 1, 0, 0 }, { 1, 0, 1 }, false, false },
    };

    for (const auto& c : cases)
    {
        VLStoreProduct product;
        product.downloadedVersion = c.installed;
        product.version = c.offered;

        if (c.hasLibrary)
            product.sampleLibraries.add ({});

        EXPECT_EQ (product.isUpdateAvailable(), c.expected) << c.installed.toString() << " against " << c.offered.toString();
    }
}
