// Opening a sample library of 2 000 presets for the first time: every preset gets its row
// in the library database. "batched" is the way the file manager writes them now: the
// opened preset's row at once, the others as one write batch on the database's worker,
// while the message thread keeps calling the database as a browser's refresh would.
// "oneStatementEach" is the former way kept as the reference: every row looked up by a
// scan of the table and written in a transaction of its own, on the message thread.
// longestStallMs is the longest the message thread waited inside one database call
// (for the reference, the whole open); rowsMs is how long until every row was there
// (the worst of the runs for both).

#include <database/access/VLDatabase.h>

#include <benchmark/benchmark.h>

#include <atomic>

namespace
{
constexpr int presetCount = 2000;

juce::File benchFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("library-open-bench");
}

juce::Array<juce::URL> presetUrls (const juce::File& library)
{
    juce::Array<juce::URL> urls;

    for (int i = 0; i < presetCount; ++i)
        urls.add (juce::URL (library.getChildFile ("Preset " + juce::String (i) + ".vlpreset")));

    return urls;
}

void writeRows (VLDatabase& database, const juce::Array<juce::URL>& urls, int sampleLibraryId)
{
    for (const auto& url : urls)
        if (database.addOrUpdatePreset (url.getLocalFile().getFileNameWithoutExtension(), url, sampleLibraryId, {}, {});
            ! database.continueWriteBatch())
            return;
}

/** A fresh database file with one library row; returns the row's key. */
int freshDatabase (std::unique_ptr<VLDatabase>& database, const juce::File& library)
{
    database.reset();
    benchFolder().deleteRecursively();
    library.createDirectory();
    database = std::make_unique<VLDatabase> (VLDatabase::SampleLibraryFolderSource(), benchFolder().getChildFile ("SampleLibrary.db"));
    return database->insertOrUpdateSampleLibraryRow ("Big Library", juce::URL (library), {}, {}, {}, {});
}
} // namespace

static void BM_LibraryOpen_oneStatementEach (benchmark::State& state)
{
    const auto library = benchFolder().getChildFile ("Big Library.vlbundle");
    const auto urls = presetUrls (library);
    std::unique_ptr<VLDatabase> database;
    double stallMs = 0.0;
    int libraryId = -1;

    for (auto _ : state)
    {
        state.PauseTiming();
        libraryId = freshDatabase (database, library);
        database->setWritesBatched (false);
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        writeRows (*database, urls, libraryId);
        stallMs = juce::Time::getMillisecondCounterHiRes() - start;
        state.SetIterationTime (stallMs / 1000.0);
    }

    state.counters["longestStallMs"] = stallMs;
    state.counters["rowsMs"] = stallMs;
    state.counters["rows"] = (double) database->getPresetsOfSampleLibrary (libraryId).size();
    database.reset();
}
BENCHMARK (BM_LibraryOpen_oneStatementEach)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

static void BM_LibraryOpen_batched (benchmark::State& state)
{
    const auto library = benchFolder().getChildFile ("Big Library.vlbundle");
    const auto urls = presetUrls (library);
    std::unique_ptr<VLDatabase> database;
    double longestStallMs = 0.0, rowsMs = 0.0;
    int libraryId = -1;

    for (auto _ : state)
    {
        state.PauseTiming();
        libraryId = freshDatabase (database, library);
        state.ResumeTiming();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::atomic<bool> finished { false };

        // The opened preset's own row, at once.
        database->addOrUpdatePreset ("Preset 0", urls.getFirst(), libraryId, {}, {});
        database->runOnWorker ([&database, &urls, &finished, id = libraryId]
        {
            database->runWriteBatch ([&] { writeRows (*database, urls, id); });
            finished = true;
        });

        // The message thread meanwhile reads single rows, as a browser refreshing its list would.
        while (! finished.load())
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            benchmark::DoNotOptimize (database->getPreset (1));
            longestStallMs = std::max (longestStallMs, juce::Time::getMillisecondCounterHiRes() - before);
            juce::Thread::sleep (2);
        }

        rowsMs = std::max (rowsMs, juce::Time::getMillisecondCounterHiRes() - start);
        state.SetIterationTime (rowsMs / 1000.0);
    }

    state.counters["longestStallMs"] = longestStallMs;
    state.counters["rowsMs"] = rowsMs;
    state.counters["rows"] = (double) database->getPresetsOfSampleLibrary (libraryId).size();
    database.reset();
}
BENCHMARK (BM_LibraryOpen_batched)->Iterations (3)->UseManualTime()->Unit (benchmark::kMillisecond);
