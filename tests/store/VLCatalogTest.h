#pragma once

#include "VLStoreClientTest.h"

#include "database/access/VLDatabase.h"

/** What the catalog tests need beside a store client: the events it announces, in order,
    canned catalog and purchases replies, and the rows of the products table. */
namespace vltest
{
struct CatalogEvents : VLOnlineManager::Listener
{
    void productListUpdated() override                          { events.add ("updated"); }
    void productListDownloadFailed (const juce::String& e) override { events.add ("failed: " + e); }
    void userLoggedOut() override                               { events.add ("logged out"); }

    juce::StringArray events;
};

class CatalogTest : public StoreClientTest
{
protected:
    CatalogEvents record;
    juce::int64 now = 1'000'000'000'000;

    CatalogTest() { attach(); }
    ~CatalogTest() override { client().removeListener (&record); }

    /** Listens to the current processor's client and gives it the test's clock. */
    void attach()
    {
        client().addListener (&record);
        VLOnlineManagerTestAccess::setClock (client(), [this] { return now; });
    }

    /** A new processor over the same user folders, as at the next start. */
    void restart()
    {
        client().removeListener (&record);
        processor.reset();
        processor = std::make_unique<VLAudioProcessor>();
        attach();
    }

    VLDatabase& database() { return processor->database; }

    void serveCatalog (const std::string& body, std::vector<std::pair<std::string, std::string>> headers = {})
    {
        auto reply = json (200, body);
        reply.headers.insert (reply.headers.end(), headers.begin(), headers.end());
        route ("GET", "/product_catalog.json", reply);
    }

    void servePurchases (const std::string& body, std::vector<std::pair<std::string, std::string>> headers = {})
    {
        auto reply = json (200, body);
        reply.headers.insert (reply.headers.end(), headers.begin(), headers.end());
        route ("GET", "/api/products/purchased", reply);
    }

    /** Pumps until this many events have been announced in all. */
    bool waitForEvents (int count)
    {
        return pumpMessagesUntil ([&] { return record.events.size() >= count; }, 10000);
    }

    /** Asks for the catalog and waits for its outcome. */
    juce::String fetchCatalog()
    {
        const auto before = record.events.size();
        client().fetchProductCatalog();
        return waitForEvents (before + 1) ? record.events[before] : juce::String ("nothing");
    }

    juce::String fetchPurchases()
    {
        const auto before = record.events.size();
        client().fetchPurchasedProducts();
        return waitForEvents (before + 1) ? record.events[before] : juce::String ("nothing");
    }

    void addRow (int productId, const juce::String& name)
    {
        database().addOrUpdateProduct (productId, name, {}, {}, {}, {}, {}, 1.0f, {}, -1, 0, {}, {}, false, 0);
    }

    juce::Array<int> rowIds()
    {
        juce::Array<int> ids;

        for (const auto& row : database().getAllProducts())
            ids.add (row.productId);

        ids.sort();
        return ids;
    }

    juce::StringArray listIds()
    {
        juce::StringArray ids;

        for (const auto& product : client().getProducts())
            ids.add (product->id);

        return ids;
    }

    /** A catalog of titled products with these ids. */
    static std::string catalogOf (std::initializer_list<int> ids)
    {
        std::string body = "[";

        for (auto id : ids)
            body += (body.size() > 1 ? "," : "") + std::string ("{\"id\":") + std::to_string (id)
                    + ",\"title\":\"Product " + std::to_string (id) + "\",\"price\":\"$1.00\"}";

        return body + "]";
    }
};
} // namespace vltest
