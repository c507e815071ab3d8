// The library database's search index over a generated sample-library folder of 1 000
// libraries and 20 000 presets: one full rebuild (every library, preset and entry written
// one statement at a time, as the index does), then searches of the finished index.

#include "database/VLLibraryTreeFixture.h"

#include <database/access/VLDatabase.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int libraryCount = 1000;
constexpr int presetsPerLibrary = 20;

juce::File benchFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("search-index-bench");
}

juce::File libraryFolder()
{
    return benchFolder().getChildFile ("Sample Libraries");
}

/** One database over the generated tree, rebuilt once and kept for the searches. */
VLDatabase& indexedDatabase (benchmark::State* rebuildState)
{
    static std::unique_ptr<VLDatabase> database;

    if (database == nullptr)
    {
        benchFolder().deleteRecursively();
        vltest::writeLibraryTree (libraryFolder(), libraryCount, presetsPerLibrary);
        database = std::make_unique<VLDatabase> ([] { return libraryFolder(); }, benchFolder().getChildFile ("SampleLibrary.db"));

        const auto before = database->getCurrentSearchIndex();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        database->rebuildSearchIndexAsync();

        while (database->getCurrentSearchIndex() == before)
            juce::Thread::sleep (20);

        const juce::ScopedLock finished (database->getRebuildLock());

        if (rebuildState != nullptr)
            rebuildState->SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }

    return *database;
}
} // namespace

static void BM_SearchIndexRebuild (benchmark::State& state)
{
    for (auto _ : state)
        indexedDatabase (&state);

    const auto entries = indexedDatabase (nullptr).search ("", 2, libraryFolder()).size();
    state.counters["presets"] = (double) entries;
    state.counters["presets/s"] = benchmark::Counter ((double) entries, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_SearchIndexRebuild)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void BM_SearchIndexSearch (benchmark::State& state)
{
    auto& database = indexedDatabase (nullptr);
    int found = 0;

    for (auto _ : state)
        found = database.search ("Preset 1", 2, libraryFolder()).size();

    state.counters["found"] = found;
}
BENCHMARK (BM_SearchIndexSearch)->Unit (benchmark::kMillisecond);
