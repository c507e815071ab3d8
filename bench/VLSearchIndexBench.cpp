// The library database's search index over generated sample-library folders of 20
// presets per library: full rebuilds and searches of the finished index.
// "batched" rebuilds the way the index does now (one write batch: chunked transactions on
// one open connection, look-ups by URL from memory), over 500 and 1 000 libraries, so that
// the CPU of 10 000 and 20 000 presets can be set side by side. "oneStatementEach" is the
// former way kept as the reference (every row and entry its own transaction, every look-up
// a scan), over 50 libraries only: over 1 000 it took about 11 minutes. cpuS is the
// process's CPU time during the rebuild (the worker's, almost all of it).

#include "database/VLLibraryTreeFixture.h"

#include <database/access/VLDatabase.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

namespace
{
constexpr int presetsPerLibrary = 20;
constexpr int searchedLibraryCount = 1000;

juce::File benchFolder (int libraryCount)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("search-index-bench-" + juce::String (libraryCount));
}

juce::File libraryFolder (int libraryCount)
{
    return benchFolder (libraryCount).getChildFile ("Sample Libraries");
}

double processCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec / 1.0e9;
}

struct RebuildFigures
{
    double wallSeconds = 0.0, cpuSeconds = 0.0;
};

/** One database over a generated tree of that many libraries, rebuilt once and kept for the searches. */
VLDatabase& indexedDatabase (int libraryCount, bool batched, RebuildFigures* figures = nullptr)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<VLDatabase>> databases;
    auto& database = databases[{ libraryCount, batched }];

    if (database == nullptr)
    {
        const auto folder = benchFolder (libraryCount).getChildFile (batched ? "batched" : "reference");
        benchFolder (libraryCount).deleteRecursively();
        folder.createDirectory();
        vltest::writeLibraryTree (libraryFolder (libraryCount), libraryCount, presetsPerLibrary);
        database = std::make_unique<VLDatabase> ([libraryCount] { return libraryFolder (libraryCount); },
                                                 folder.getChildFile ("SampleLibrary.db"));
        database->setWritesBatched (batched);

        const auto before = database->getCurrentSearchIndex();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = processCpuSeconds();
        database->rebuildSearchIndexAsync();

        // Waiting on the rebuild lock, not the storage: a thread waiting for the storage
        // makes a batch commit its chunks early.
        for (;;)
        {
            juce::Thread::sleep (20);
            const juce::ScopedTryLock running (database->getRebuildLock());

            if (running.isLocked() && database->getCurrentSearchIndex() != before)
                break;
        }

        if (figures != nullptr)
            *figures = { (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0, processCpuSeconds() - cpuStart };
    }

    return *database;
}

void rebuild (benchmark::State& state, bool batched)
{
    const auto libraryCount = (int) state.range (0);
    RebuildFigures figures;

    for (auto _ : state)
    {
        indexedDatabase (libraryCount, batched, &figures);
        state.SetIterationTime (figures.wallSeconds);
    }

    const auto entries = indexedDatabase (libraryCount, batched).search ("", 2, libraryFolder (libraryCount)).size();
    state.counters["presets"] = (double) entries;
    state.counters["presets/s"] = benchmark::Counter ((double) entries, benchmark::Counter::kIsRate);
    state.counters["cpuS"] = figures.cpuSeconds;
}
} // namespace

static void BM_SearchIndexRebuild_oneStatementEach (benchmark::State& state)
{
    rebuild (state, false);
}
BENCHMARK (BM_SearchIndexRebuild_oneStatementEach)->Arg (50)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void BM_SearchIndexRebuild_batched (benchmark::State& state)
{
    rebuild (state, true);
}
BENCHMARK (BM_SearchIndexRebuild_batched)->Arg (500)->Arg (1000)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

static void BM_SearchIndexSearch (benchmark::State& state)
{
    auto& database = indexedDatabase (searchedLibraryCount, true);
    int found = 0;

    for (auto _ : state)
        found = database.search ("Preset 1", 2, libraryFolder (searchedLibraryCount)).size();

    state.counters["found"] = found;
}
BENCHMARK (BM_SearchIndexSearch)->Unit (benchmark::kMillisecond);
