/*
 * Checks a library download while it is under way: the key sent with the address request, the
 * progress values, cancelling, and destroying the client in the middle. The server is told to send
 * slowly or late, the test pumps messages until the wanted state is reached, and then it acts.
 * Listener events gathered in `record` show what was reported and in which order. Tests that could
 * block on a worker thread hold a Watchdog, which ends the process after its time limit.
 */
#include "VLDownloadTest.h"

#include "store/download/VLDownloadKey.h"

#include <juce_cryptography/juce_cryptography.h>

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

using namespace vltest;

namespace
{
/** Ends the process when the test has not finished in time: a deadlock fails loudly
    instead of hanging the run. */
class Watchdog
{
public:
    explicit Watchdog (int seconds)
        : thread ([this, seconds]
          {
              std::unique_lock<std::mutex> hold (lock);

              // The predicate covers both a spurious wake-up and a destructor that ran before this
              // thread began to wait; in the latter case wait_for returns at once.
              if (! released.wait_for (hold, std::chrono::seconds (seconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "Watchdog: the test did not finish; a deadlock?\n");
                  // Leaves without running destructors or exit handlers, since those could wait
                  // for the very threads that are stuck.
                  std::_Exit (3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            // Set under the lock so that the change cannot fall between the thread's check of
            // `done` and its going to sleep, where the notification would be lost.
            const std::lock_guard<std::mutex> hold (lock);
            done = true;
        }

        released.notify_all();
        // The thread uses this object's members, so it has to end before they are destroyed.
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable released;
    bool done = false;
    // Declared last because members are initialised in this order: the thread starts in the
    // constructor and uses the lock, the condition and the flag at once.
    std::thread thread;
};

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const char* zone)
    {
        if (const auto* old = std::getenv ("TZ"))
            previous = old;

        ::setenv ("TZ", zone, 1);
        ::tzset();
    }

    ~ScopedTimeZone()
    {
        if (previous.has_value())
            ::setenv ("TZ", previous->c_str(), 1);
        else
            ::unsetenv ("TZ");

        ::tzset();
    }

private:
    // Empty when TZ was unset, which differs from a TZ set to an empty string; the destructor
    // removes the variable only in the first case.
    std::optional<std::string> previous;
};
} // namespace

class LibraryDownloadTransfer : public DownloadTest
{
protected:
    // Keeps the order in which the values were reported, which the sorted check relies on, and
    // filters by product so that two parallel downloads can be told apart.
    std::vector<double> progressOf (const juce::String& id)
    {
        std::vector<double> values;

        for (const auto& e : record.events)
            if (! e.finished && e.productId == id)
                values.push_back (e.progress);

        return values;
    }

    std::string largeArchive()
    {
        // Noise, so that the archive stays large enough to arrive in many pieces.
        juce::Random random (42);
        // The fixed seed gives the same archive on each run. Random letters out of 26 carry about
        // 4.7 bits each, so 60000 of them need some 35 KB however well they are packed, or about
        // nine pieces of 4096 bytes.
        juce::String noise;

        for (int i = 0; i < 60000; ++i)
            noise << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (26)));

        return zipOf ({ { "Strings/VLLibraryInfo.xml", "<VLLibraryInfo/>" }, { "Strings/a.wav", noise } });
    }
};

TEST_F (LibraryDownloadTransfer, TheAddressRequestCarriesTheHourlyKeyTheServiceComputes)
{
    const ScopedTimeZone zone ("CET-1CEST,M3.5.0,M10.5.0/3");

    std::tm local {};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 14;
    local.tm_hour = 14;
    local.tm_isdst = -1;
    const auto hourStart = (juce::int64) std::mktime (&local);

    // The clock counts milliseconds and stands at 14:37:12, so a key made from the moment itself
    // instead of the hour's start would not match.
    VLOnlineManagerTestAccess::setClock (client(), [&] { return (hourStart + 37 * 60 + 12) * 1000; });
    serveArchive (zipOf ({ { "Strings/VLLibraryInfo.xml", "<VLLibraryInfo/>" } }));
    ASSERT_TRUE (download().success);

    // The service's side: the MD5 of the decimal start of its local hour.
    const auto expected = juce::MD5 (juce::String (hourStart).toUTF8()).toHexString();
    const auto requests = server.getRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].path, "/store/api/products/7/download-url");
    EXPECT_EQ (requests[0].query, "k=" + expected.toStdString());
    // Asked directly, the client derives the same key from the replaced clock as it sent in the
    // query.
    EXPECT_EQ (client().makeDownloadKey(), expected);
}

TEST_F (LibraryDownloadTransfer, ProgressStaysWithinZeroToOneAndComesBeforeTheOutcome)
{
    struct ProgressCase
    {
        const char* name;
        Delivery delivery;
        bool lengthAnnounced;
    };

    const ProgressCase cases[] = {
        { "announced length", Delivery::trickled, true },
        { "no length", Delivery::chunked, false },
    };

    const auto bytes = largeArchive();

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        record.events.clear();
        // The first case installed this folder; left in place, it would make the second case
        // install under another name.
        libraryFolder().getChildFile ("Strings.vlbundle").deleteRecursively();

        Reply file;
        file.body = bytes;
        file.delivery = testCase.delivery;
        file.chunkBytes = 4096;
        file.pauseMs = 30;
        serveDownload (file);

        const auto outcome = download();
        ASSERT_TRUE (outcome.success) << outcome.message;
        expectOneOutcomeLast();

        const auto values = progressOf (productId);
        ASSERT_FALSE (values.empty());
        // Even without a known length the last value is 1, so a listener can rely on seeing
        // completion before the outcome.
        EXPECT_DOUBLE_EQ (values.back(), 1.0);
        EXPECT_TRUE (std::is_sorted (values.begin(), values.end()));

        // With a length there must be real steps in between. Without one no fraction can be
        // computed, so each value before the final 1 is 0; end() - 1 is valid because the list was
        // found not to be empty.
        if (testCase.lengthAnnounced)
            EXPECT_GT (std::count_if (values.begin(), values.end(), [] (double v) { return v > 0.0 && v < 1.0; }), 0);
        else
            EXPECT_TRUE (std::all_of (values.begin(), values.end() - 1, [] (double v) { return v == 0.0; }));
    }
}

TEST_F (LibraryDownloadTransfer, ACancelledDownloadEndsAloneAndTheOtherCompletes)
{
    const Watchdog watchdog (120);

    addProduct ("8", "Keys", "", false);
    const auto bytes = largeArchive();

    // Two slow downloads at once; the first is cancelled while it runs.
    Reply slow;
    slow.body = bytes;
    slow.delivery = Delivery::trickled;
    slow.chunkBytes = 1024;
    slow.pauseMs = 20;
    serveDownload (slow, productId, "/files/first.zip");
    serveDownload (slow, "8", "/files/second.zip");

    client().requestDownloadUrl (productId, false);
    client().requestDownloadUrl ("8", false);

    // Waits until both have reported progress, so the cancel hits a running transfer and not one
    // still asking for its address.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! progressOf (productId).empty() && ! progressOf ("8").empty(); }));
    client().cancelDownload (productId);

    // No messages are pumped after the cancel, so its outcome must have been reported from within
    // cancelDownload itself.
    ASSERT_EQ (record.countFinished (productId), 1);
    EXPECT_FALSE (record.events.back().success);
    EXPECT_EQ (record.events.back().message, "The download was cancelled.");

    const auto other = waitForOutcome ("8", 1);
    EXPECT_TRUE (other.success) << other.message;
    expectOneOutcomeLast (productId);
    expectOneOutcomeLast ("8");

    // The folder is named after the one in the archive, not after the product "Keys". It gets the
    // plain name because the cancelled download, with the same archive, installed nothing.
    EXPECT_EQ (libraryRows ("8").joinIntoString (" | "), "Strings.vlbundle");
    EXPECT_TRUE (libraryRows (productId).isEmpty());
    expectNoTemporaryLeftovers();
}

TEST_F (LibraryDownloadTransfer, ACancelWhileTheAddressIsOnItsWayStartsNothing)
{
    Reply address = json (200, "{\"url\":\"" + server.address (downloadPath).toStdString() + "\"}");
    address.delayMs = 300;
    route ("GET", "/api/products/7/download-url", address);
    serveArchive (zipOf ({ { "Strings/VLLibraryInfo.xml", "<VLLibraryInfo/>" } }));
    // serveArchive also sets up an address reply, so the delayed one is routed again after it.
    route ("GET", "/api/products/7/download-url", address);

    client().requestDownloadUrl (productId, false);
    client().cancelDownload (productId);
    ASSERT_EQ (record.countFinished (productId), 1);

    ASSERT_TRUE (server.waitForRequests (1));
    // The condition is never true, so this pumps for the full second. That is well past the 300 ms
    // delay, and a late address reply would have started the transfer by then.
    pumpMessagesUntil ([] { return false; }, 1000);

    EXPECT_EQ (record.countFinished (productId), 1);
    EXPECT_EQ (server.getHits (downloadPath), 0);
    EXPECT_TRUE (libraryRows().isEmpty());
}

TEST_F (LibraryDownloadTransfer, AClientDestroyedDuringADownloadEndsItAndItsFiles)
{
    const Watchdog watchdog (120);

    Reply slow;
    slow.body = largeArchive();
    slow.delivery = Delivery::trickled;
    slow.chunkBytes = 512;
    serveDownload (slow);

    client().requestDownloadUrl (productId, false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! progressOf (productId).empty(); }));

    // Taken off first because the client goes with the processor, and its end should not report to
    // the listener.
    client().removeListener (&record);
    processor.reset();

    // Checked straight after the reset without pumping messages: destruction itself has to stop
    // the transfer and remove its files.
    EXPECT_TRUE (getProductTempFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "temp_*").isEmpty());
    // A new processor has a new client, so the listener must be added again.
    processor = std::make_unique<VLAudioProcessor>();
    client().addListener (&record);
}
