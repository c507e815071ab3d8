// The store client's download and installation of a library archive served over
// loopback: about 1 GB in 10 000 files by default (VL_BENCH_INSTALL_MB and
// VL_BENCH_INSTALL_FILES make it smaller for a quick run). The installation runs on the
// message thread, so besides the total time the longest single stall of that thread
// is reported.

#include "processor/core/VLAudioProcessor.h"
#include "support/VLLoopbackStoreServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
int environmentValue (const char* name, int fallback)
{
    const auto* text = std::getenv (name);
    return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : fallback;
}

/** An archive of one library: an info file and files of noise, stored as audio mostly
    is (deflate gains little on it). */
std::string makeLibraryArchive (int files, juce::int64 totalBytes)
{
    const auto fileBytes = (size_t) juce::jmax ((juce::int64) 1, totalBytes / files);
    juce::MemoryBlock noise (fileBytes);
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream ("<VLLibraryInfo/>", 16, false), 0, "Bench/VLLibraryInfo.xml", juce::Time());

    for (int i = 0; i < files; ++i)
        builder.addEntry (new juce::MemoryInputStream (noise, false), 0,
                          "Bench/Samples/" + juce::String (i / 100) + "/sample" + juce::String (i) + ".wav", juce::Time());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

struct Outcome : VLOnlineManager::Listener
{
    void downloadFinished (bool succeeded, const juce::String&, const juce::String& message) override
    {
        done = true;
        success = succeeded;
        error = message;
    }

    bool done = false, success = false;
    juce::String error;
};

void installLibrary (benchmark::State& state)
{
    const auto files = environmentValue ("VL_BENCH_INSTALL_FILES", 10000);
    const auto megabytes = environmentValue ("VL_BENCH_INSTALL_MB", 1024);

    vltest::LoopbackStoreServer server;
    setenv ("VL_STORE_BASE_ADDRESS", server.address ("/store").toRawUTF8(), 1);

    {
        vltest::LoopbackStoreServer::Reply archive;
        archive.body = makeLibraryArchive (files, (juce::int64) megabytes << 20);
        server.setRoute ("GET", "/files/bench.zip", std::move (archive));
    }

    vltest::LoopbackStoreServer::Reply address;
    address.body = "{\"url\":\"" + server.address ("/files/bench.zip").toStdString() + "\"}";
    server.setRoute ("GET", "/store/api/products/9/download-url", address);

    double longestStallMs = 0.0;

    for (auto _ : state)
    {
        auto processor = std::make_unique<VLAudioProcessor>();
        const auto libraryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Bench Libraries");
        libraryFolder.deleteRecursively();
        libraryFolder.createDirectory();
        processor->fileManager.sampleLibraryFolder = libraryFolder;

        Outcome outcome;
        processor->onlineManager.addListener (&outcome);
        processor->onlineManager.requestDownloadUrl ("9", false);

        // Each dispatch of the message loop in turn: the longest is the longest stall.
        while (! outcome.done)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            longestStallMs = juce::jmax (longestStallMs, juce::Time::getMillisecondCounterHiRes() - start);
        }

        processor->onlineManager.removeListener (&outcome);

        if (! outcome.success)
            state.SkipWithError (outcome.error.toRawUTF8());

        state.PauseTiming();
        processor.reset();
        libraryFolder.deleteRecursively();
        state.ResumeTiming();
    }

    unsetenv ("VL_STORE_BASE_ADDRESS");
    state.counters["files"] = files;
    state.counters["MB"] = megabytes;
    state.counters["longestStallMs"] = longestStallMs;
}
} // namespace

BENCHMARK (installLibrary)->Name ("Store/downloadAndInstallLibrary")->Iterations (1)->UseRealTime()
    ->Unit (benchmark::kMillisecond);
