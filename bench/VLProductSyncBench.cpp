// The store client's mirror of its product list into the library database's products
// table, for a catalog of 1 000 products: the first sync inserts every row, each later
// one updates them all and reads the table back for the removal check. Every row is its
// own write (the store sends a catalog about once an hour).

#include "processor/core/VLAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int productCount = 1000;

juce::Array<juce::var> makeCatalog()
{
    juce::Array<juce::var> catalog;

    for (int id = 1; id <= productCount; ++id)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("id", id);
        object->setProperty ("title", "Product " + juce::String (id));
        object->setProperty ("price", "$12.50");
        object->setProperty ("thumbnail", "https://example.test/covers/" + juce::String (id) + ".png");
        object->setProperty ("version", "1.2.3");
        object->setProperty ("release_date", 1700000000);
        catalog.add (juce::var (object.release()));
    }

    return catalog;
}

void syncProducts (benchmark::State& state)
{
    auto processor = std::make_unique<VLAudioProcessor>();
    auto& client = processor->onlineManager;
    client.mergeCatalogIntoProductList (makeCatalog());

    for (auto _ : state)
        client.syncProductsToDatabase();

    state.counters["rows"] = (double) processor->database.getAllProducts().size();
}
} // namespace

BENCHMARK (syncProducts)->Name ("Store/syncProductsToDatabase/1000products")->Iterations (5)->UseRealTime()
    ->Unit (benchmark::kMillisecond);
