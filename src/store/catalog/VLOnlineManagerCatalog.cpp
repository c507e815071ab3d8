/*
 * Requests the catalog and the purchases, works the replies into the product list and tells the
 * listeners. refreshCatalog starts both requests when the last catalog is too old. Both handlers
 * first follow the server's word on whether the user is signed in, then check the shape of the
 * JSON before they change products. A good reply ends in queueProductListUpdated, which goes
 * through the worker and back to the message thread; a bad one is reported to the listeners
 * directly.
 */
#include "store/client/VLOnlineManager.h"

#include "foundation/logging/VLLogger.h"
#include "store/catalog/VLCoverPrefetch.h"
#include "store/client/VLNamedLock.h"
#include "store/client/VLStoreReply.h"
#include "store/client/VLStoreRequest.h"

#include <juce_events/juce_events.h>

/*  Fetching the catalog and the purchased products, and announcing the product list. */

namespace
{
constexpr double catalogLifetimeSeconds = 3600.0;
const juce::String loggedInHeader { "X-User-Logged-In" };
} // namespace

void VLOnlineManager::refreshCatalog()
{
    // Held across the age test and the start of both requests.
    const VLScopedNamedLock refreshLock (getNamedMutexRegistry(), "refresh-catalog");

    if (isShuttingDown())
        return;

    // 0 means no catalog has arrived yet. With a fetch 1,800,000 ms ago the age is 1800 s and
    // nothing is sent; at 3,700,000 ms it is 3700 s and both lists are requested.
    if (lastCatalogFetch == 0 || (double) (clock() - lastCatalogFetch) * 0.001 > catalogLifetimeSeconds)
    {
        fetchProductCatalog();
        fetchPurchasedProducts();
    }
}

void VLOnlineManager::fetchProductCatalog()
{
    makeRequest (makeStoreUrl ("/product_catalog.json"), false, loggedIn,
                 [this] (bool success, int status, juce::String body, juce::String error, juce::StringPairArray headers)
                 {
                     handleProductCatalogResponse (success, status, body, error, headers);
                 });
}

void VLOnlineManager::fetchPurchasedProducts()
{
    makeRequest (makeStoreUrl ("/api/products/purchased"), false, loggedIn,
                 [this] (bool success, int status, juce::String body, juce::String error, juce::StringPairArray headers)
                 {
                     handlePurchasedProductsResponse (success, status, body, error, headers);
                 });
}

void VLOnlineManager::applyLoggedInHeader (const juce::StringPairArray& headers)
{
    const auto& names = headers.getAllKeys();

    for (int i = 0; i < names.size(); ++i)
    {
        // HTTP header names ignore case. A reply without this header leaves the login as it is.
        if (names[i].equalsIgnoreCase (loggedInHeader))
        {
            // The value is compared exactly, so anything but "true" signs the user out, even on a
            // reply that otherwise succeeded.
            if (headers.getAllValues()[i] != "true")
                logout();

            return;
        }
    }
}

void VLOnlineManager::handleProductCatalogResponse (bool success, int statusCode, const juce::String& body,
                                                    const juce::String& errorMessage, const juce::StringPairArray& headers)
{
    if (! success || statusCode != 200)
    {
        listeners.call ([&] (Listener& l) { l.productListDownloadFailed (errorMessage); });
        return;
    }

    // Done before the body is parsed, so a login the server has ended is dropped even when the
    // body turns out unusable.
    applyLoggedInHeader (headers);

    const auto document = VLStoreReply::parseJsonBody (body);

    if (! document.isArray())
    {
        listeners.call ([] (Listener& l) { l.productListDownloadFailed (VLStoreReply::unparsableText); });
        return;
    }

    // A reference into document, which must therefore stay in place until the calls below are
    // done.
    const auto& catalog = *document.getArray();
    mergeCatalogIntoProductList (catalog);
    removeProductsMissingFromCatalog (catalog);
    syncProductsToDatabase();

    // Set only once a catalog has been taken in. A failed or unreadable reply leaves the old time,
    // so an outdated list is requested again at the next refreshCatalog.
    lastCatalogFetch = clock();
    queueProductListUpdated();
}

void VLOnlineManager::handlePurchasedProductsResponse (bool success, int statusCode, const juce::String& body,
                                                       const juce::String& errorMessage,
                                                       const juce::StringPairArray& headers)
{
    if (! success || statusCode != 200)
    {
        listeners.call ([&] (Listener& l) { l.productListDownloadFailed (errorMessage); });
        return;
    }

    applyLoggedInHeader (headers);

    const auto document = VLStoreReply::parseJsonBody (body);
    // A reply that is no JSON object gives an empty var here, which the array test below turns
    // into the unparsable error.
    const auto purchases = document.getDynamicObject() != nullptr ? document["purchases"] : juce::var();

    if (! purchases.isArray())
    {
        listeners.call ([] (Listener& l) { l.productListDownloadFailed (VLStoreReply::unparsableText); });
        return;
    }

    applyPurchasedProducts (*purchases.getArray());

    // Goes through the whole product list, not just the purchases; covers already in the cache end
    // their job early.
    for (const auto& product : products)
        if (product != nullptr)
            queueThumbnailPrefetch (*product);

    queueProductListUpdated();
}

void VLOnlineManager::queueProductListUpdated()
{
    taskRunner.addTask ([this, sharedChannel = channel]
    {
        if (sharedChannel->shuttingDown)
            return;

        juce::MessageManager::callAsync ([this, sharedChannel]
        {
            // Checked a second time because the client may go between the worker's post and this
            // call; listeners belongs to the client, so the test must come first.
            if (! sharedChannel->clientAlive || sharedChannel->shuttingDown)
                return;

            listeners.call ([] (Listener& l) { l.productListUpdated(); });
        });
    });
}

void VLOnlineManager::queueThumbnailPrefetch (const VLStoreProduct& product)
{
    if (product.thumbnail.isEmpty())
        return;

    // The address is copied here: the job must not read a product the message thread may change.
    auto job = std::make_shared<VLCoverPrefetch> (product.thumbnail, addresses.timeoutSeconds);
    // The task holds the job and the channel but not this, so it does not touch the client's
    // members.
    taskRunner.addTask ([job, sharedChannel = channel] { job->run (*sharedChannel); });
}
