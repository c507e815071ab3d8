#include "store/client/VLOnlineManager.h"

#include "database/access/VLDatabase.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"

#include <limits>

/*  The store client's product list and its mirror in the database's products table.
    A catalog reply runs merge, drop and mirror in that order; a purchases reply only sets
    flags. Message thread only, but for the build inside initialise. */

namespace
{
// The integer value of the leading decimal digits; 0 when there are none. A sign is no
// digit, and a run of digits too long for an int is held at the largest one.
int leadingInteger (const juce::String& text)
{
    const auto digits = text.initialSectionContainingOnly ("0123456789").substring (0, 12);
    return (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), digits.getLargeIntValue());
}

// The catalog's elements are objects; anything else is passed over.
const juce::DynamicObject* asCatalogObject (const juce::var& element)
{
    return element.getDynamicObject();
}

bool catalogNames (const juce::Array<juce::var>& catalog, const juce::String& id)
{
    for (const auto& element : catalog)
        if (const auto* object = asCatalogObject (element))
            if (object->getProperty ("id").toString() == id)
                return true;

    return false;
}

// Sets each member whose key the object carries, as fromJson reads it; the rest stay.
void mergeCatalogObject (VLStoreProduct& product, const juce::DynamicObject& object)
{
    const auto fresh = VLStoreProduct::fromJson (object);
    const auto has = [&] (const char* key) { return object.hasProperty (key); };

    if (has ("thumbnail"))                  product.thumbnail = fresh->thumbnail;
    if (has ("long_description"))           product.longDescription = fresh->longDescription;
    if (has ("title"))                      product.title = fresh->title;
    if (has ("price"))                      product.price = fresh->price;
    if (has ("price_raw"))                  product.priceRaw = fresh->priceRaw;
    if (has ("publisher_name"))             product.publisherName = fresh->publisherName;
    if (has ("publisher_id"))               product.publisherId = fresh->publisherId;
    if (has ("purchased"))                  product.purchased = fresh->purchased;
    if (has ("release_date"))               product.releaseDate = fresh->releaseDate;
    if (has ("short_description"))          product.shortDescription = fresh->shortDescription;
    if (has ("url"))                        product.url = fresh->url;
    if (has ("version"))                    product.version = fresh->version;
    if (has ("installation_directory"))     product.installationDirectory = fresh->installationDirectory;
    if (has ("preserve_archive_hierarchy")) product.preserveArchiveHierarchy = fresh->preserveArchiveHierarchy;
    if (has ("sort_order"))                 product.sortOrder = fresh->sortOrder;
}
} // namespace

void VLOnlineManager::buildProductListFromDatabase()
{
    for (const auto& row : database.getAllProducts())
    {
        auto product = std::make_shared<VLStoreProduct> (
            juce::String (row.productId), row.name, row.shortDescription, row.longDescription,
            "$" + juce::String (row.price, 2), row.price, row.coverArtUrl.toString (true), row.onlineUrl.toString (true),
            false, row.publisherName, juce::String (row.publisherId), row.releaseDate, row.latestVersion,
            row.downloadedVersion, row.installationDirectory, row.preserveArchiveHierarchy);
        product->sortOrder = row.sortOrder;
        products.add (std::move (product));
    }
}

void VLOnlineManager::mergeCatalogIntoProductList (const juce::Array<juce::var>& catalog)
{
    for (const auto& element : catalog)
    {
        const auto* object = asCatalogObject (element);

        if (object == nullptr)
        {
            VLLogger::getInstance()->log (VLLogger::infoLevel,
                                          "Store catalog: an entry that is not an object was skipped: " + element.toString());
            continue;
        }

        const auto id = object->getProperty ("id").toString();
        const auto libraries = database.getSampleLibrariesForProduct (id);
        bool matched = false;

        // Ids should be unique, but every product carrying this one is brought up to date.
        for (const auto& product : products)
        {
            if (product == nullptr || product->id != id)
                continue;

            mergeCatalogObject (*product, *object);
            product->sampleLibraries = libraries;
            matched = true;
        }

        if (! matched)
        {
            auto product = VLStoreProduct::fromJson (*object);
            product->sampleLibraries = libraries;
            products.add (std::move (product));
        }
    }
}

void VLOnlineManager::removeProductsMissingFromCatalog (const juce::Array<juce::var>& catalog)
{
    for (int i = 0; i < products.size();)
    {
        if (products[i] != nullptr && catalogNames (catalog, products[i]->id))
            ++i;
        else
            products.remove (i);
    }
}

void VLOnlineManager::syncProductsToDatabase()
{
    // One write batch: a transaction per chunk rather than an open, write and commit per
    // row, so a catalog of a thousand products does not hold the message thread for seconds.
    database.runWriteBatch ([this] { writeProductRows(); });
}

void VLOnlineManager::writeProductRows()
{
    juce::Array<int> writtenIds;

    for (const auto& product : products)
    {
        if (product == nullptr || product->title.isEmpty())
            continue;

        const auto productId = leadingInteger (product->id);

        // The price's first character is its currency sign.
        database.addOrUpdateProduct (productId, product->title, juce::URL (product->thumbnail), product->version,
                                     product->downloadedVersion, product->shortDescription, product->longDescription,
                                     (float) parseNumber (product->price.substring (1)), product->publisherName,
                                     leadingInteger (product->publisherId), product->releaseDate,
                                     juce::URL (product->url), product->installationDirectory,
                                     product->preserveArchiveHierarchy, product->sortOrder);
        writtenIds.addIfNotAlreadyThere (productId);
    }

    const auto rows = database.getAllProducts();
    juce::Array<int> missing;

    for (const auto& row : rows)
        if (! writtenIds.contains (row.productId))
            missing.add (row.productId);

    // A catalog that names only half the rows or fewer is more likely cut short than
    // true: nothing is removed then.
    if (writtenIds.isEmpty() || missing.size() * 2 >= rows.size())
        return;

    for (const auto productId : missing)
    {
        const auto row = database.getProductByProductId (productId);

        if (row.id != -1)
            database.removeProduct (row);
    }
}

void VLOnlineManager::applyPurchasedProducts (const juce::Array<juce::var>& purchases)
{
    for (const auto& product : products)
        if (product != nullptr)
            product->purchased = false;

    for (const auto& element : purchases)
    {
        const auto id = element.toString();

        if (auto product = getProductById (id))
        {
            product->purchased = true;
            continue;
        }

        // Not in the catalog (yet): a bare product, never mirrored, dropped by the next catalog.
        auto bare = std::make_shared<VLStoreProduct>();
        bare->id = id;
        bare->purchased = true;
        products.add (std::move (bare));
    }
}

void VLOnlineManager::fetchLibraryDetails (int productId)
{
    for (int i = 0; i < products.size(); ++i)
    {
        const auto product = products[i];

        if (product == nullptr || leadingInteger (product->id) != productId)
            continue;

        const auto row = database.getProductByProductId (productId);

        if (row.id == -1)
        {
            products.remove (i);
            return;
        }

        product->version = row.latestVersion;
        product->downloadedVersion = row.downloadedVersion;
        product->sampleLibraries.clearQuick();
        product->sampleLibraries.addArray (database.getSampleLibrariesForProduct (juce::String (productId)));
        return;
    }
}
