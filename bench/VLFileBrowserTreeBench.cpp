// Opening a sample library of 2 000 presets in the file browser's tree, over a library
// database that already holds 50 000 other preset rows: cold (the library's presets have
// no rows yet, so the database's worker adds them and the items follow as the rows arrive)
// and warm (every row is found, the items are made at once). The time is until every
// preset shows; longestStallMs is the longest the message thread was held, by the opening
// itself or while rows arrive. "Reference" expands cold with batches off.

#include "database/access/VLDatabase.h"
#include "database/rows/VLColumnText.h"
#include "ui/browser/tree/VLFileBrowserTreeViewItem.h"

#include <benchmark/benchmark.h>
#include <atomic>
#include <memory>
#include <thread>
#include <sqlite3.h>

namespace
{
constexpr int libraryPresets = 2000;
constexpr int otherPresetRows = 50000;

juce::File benchFolder()       { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("file-browser-tree-bench"); }
juce::File libraryFolder()     { return benchFolder().getChildFile ("Sample Libraries/Big Library.vlbundle"); }
juce::File templateDatabase()  { return benchFolder().getChildFile ("Template.db"); }
juce::File workingDatabase()   { return benchFolder().getChildFile ("SampleLibrary.db"); }

void execute (sqlite3* db, const char* sql)
{
    if (sqlite3_exec (db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error (sqlite3_errmsg (db));
}

/** Writes the library's preset files (empty: listing reads names only) and a database
    file with the library's row and 50 000 rows of presets elsewhere. Once per process. */
int prepareFixture()
{
    static int libraryId = -1;

    if (libraryId != -1)
        return libraryId;

    benchFolder().deleteRecursively();

    for (int i = 0; i < libraryPresets; ++i)
        libraryFolder().getChildFile ((i % 2 == 0 ? "" : "Sub/") + juce::String ("Preset ") + juce::String (i).paddedLeft ('0', 4) + ".vlpreset").create();

    {
        VLDatabase database ({}, templateDatabase());
        database.openDatabase();
        juce::String name ("Big Library"), productId;
        libraryId = database.addOrUpdateSampleLibrary (libraryFolder(), name, productId, {});
    }

    sqlite3* db = nullptr;
    sqlite3_open (templateDatabase().getFullPathName().toRawUTF8(), &db);
    execute (db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2 (db, "INSERT INTO presets (sample_library_id, name, file_url, product_id, cover_art_url, is_favorite) "
                            "VALUES (-1, ?1, ?2, '', '', 0)", -1, &insert, nullptr);

    for (int i = 0; i < otherPresetRows; ++i)
    {
        const auto name = "Other " + juce::String (i);
        const auto url = toColumnText (juce::URL (benchFolder().getChildFile ("Elsewhere/Library " + juce::String (i / 100)
                                                                              + "/" + name + ".vlpreset")));
        sqlite3_bind_text (insert, 1, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text (insert, 2, url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step (insert);
        sqlite3_reset (insert);
    }

    sqlite3_finalize (insert);
    execute (db, "COMMIT");
    sqlite3_close (db);
    return libraryId;
}

VLSampleLibraryRecord libraryRecord (VLDatabase& database, int libraryId)
{
    return database.getSampleLibrary (libraryId);
}

struct Expansion
{
    int shown = 0;
    double longestStallMs = 0.0;
};

/** Opens the library's item and waits until every preset shows. A probe thread meanwhile
    posts a message every 2 ms; how late the message thread handles one is how long it was
    held. The opening itself counts too. */
Expansion expandLibrary (VLDatabase& database, const VLSampleLibraryRecord& record)
{
    VLFileBrowserTreeViewItem item (nullptr, &database, libraryFolder().getFullPathName(), record, {},
                                    VLFileBrowserItemType::SampleLibrary, record.sampleLibraryId, record.name, {},
                                    nullptr, nullptr);
    auto longestLateness = std::make_shared<std::atomic<double>> (0.0);
    std::atomic<bool> probing { true };

    std::thread probe ([&probing, longestLateness]
    {
        while (probing)
        {
            juce::MessageManager::callAsync ([longestLateness, posted = juce::Time::getMillisecondCounterHiRes()]
            {
                const auto lateness = juce::Time::getMillisecondCounterHiRes() - posted;

                if (lateness > longestLateness->load())
                    longestLateness->store (lateness);
            });

            juce::Thread::sleep (2);
        }
    });

    Expansion expansion;
    const auto before = juce::Time::getMillisecondCounterHiRes();
    item.setOpen (true);
    expansion.longestStallMs = juce::Time::getMillisecondCounterHiRes() - before;

    while (item.isFillingIn())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    probing = false;
    probe.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    expansion.longestStallMs = std::max (expansion.longestStallMs, longestLateness->load());
    expansion.shown = item.getNumSubItems();
    return expansion;
}
} // namespace

static void expandCold (benchmark::State& state, bool batched)
{
    const auto libraryId = prepareFixture();
    Expansion expansion;

    for (auto _ : state)
    {
        workingDatabase().deleteFile();
        templateDatabase().copyFileTo (workingDatabase());
        VLDatabase database ({}, workingDatabase());
        database.openDatabase();
        database.setWritesBatched (batched);
        const auto record = libraryRecord (database, libraryId);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        expansion = expandLibrary (database, record);
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }

    state.counters["presets"] = expansion.shown;
    state.counters["presets/s"] = benchmark::Counter ((double) expansion.shown * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["longestStallMs"] = expansion.longestStallMs;
}

static void BM_FileBrowserTreeExpandLibraryCold (benchmark::State& state)
{
    expandCold (state, true);
}
BENCHMARK (BM_FileBrowserTreeExpandLibraryCold)->Iterations (2)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_FileBrowserTreeExpandLibraryColdReference (benchmark::State& state)
{
    expandCold (state, false);
}
BENCHMARK (BM_FileBrowserTreeExpandLibraryColdReference)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_FileBrowserTreeExpandLibraryWarm (benchmark::State& state)
{
    const auto libraryId = prepareFixture();
    workingDatabase().deleteFile();
    templateDatabase().copyFileTo (workingDatabase());
    VLDatabase database ({}, workingDatabase());
    database.openDatabase();
    const auto record = libraryRecord (database, libraryId);
    expandLibrary (database, record);   // every preset now has its row
    Expansion expansion;

    for (auto _ : state)
        expansion = expandLibrary (database, record);

    state.counters["presets"] = expansion.shown;
    state.counters["presets/s"] = benchmark::Counter ((double) expansion.shown, benchmark::Counter::kIsRate);
    state.counters["longestStallMs"] = expansion.longestStallMs;
}
BENCHMARK (BM_FileBrowserTreeExpandLibraryWarm)->Unit (benchmark::kMillisecond);
