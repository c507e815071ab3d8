/*
 * Checks on which thread and in what order VLDatabase calls its listeners. Added entries and
 * changed favourites reach listeners directly when told on the message thread, and as posted
 * messages when told from another; the removal of a library is told on the removing thread itself.
 * The tests run on the message thread, so a posted message arrives only while a test pumps the
 * loop.
 */
#include <database/access/VLDatabase.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Several listeners can write into one shared list under their names, so the order between
// listeners can be checked too. The list is held by reference and has to be there for as long as
// they are called.
struct RecordingListener : VLDatabase::Listener
{
    RecordingListener (std::vector<std::string>& log, std::string listenerName) : calls (log), name (std::move (listenerName)) {}

    void entryAdded (int rowId) override { calls.push_back (name + " added " + std::to_string (rowId)); }
    void favoritesChanged() override     { calls.push_back (name + " favourites"); }

    std::vector<std::string>& calls;
    std::string name;
};

// On the heap, so that a test can destroy the database while the test itself goes on.
std::unique_ptr<VLDatabase> makeDatabase (const vltest::ScopedTempFolder& folder)
{
    return std::make_unique<VLDatabase> (VLDatabase::SampleLibraryFolderSource(), folder.getChildFile ("SampleLibrary.db"));
}
} // namespace

TEST (VLDatabaseNotifications, OnTheMessageThreadListenersAreCalledAtOnceInTheOrderAdded)
{
    vltest::ScopedTempFolder folder;
    auto database = makeDatabase (folder);
    std::vector<std::string> calls;
    RecordingListener first (calls, "first"), second (calls, "second");

    database->addListener (&first);
    database->addListener (&second);
    database->addListener (&first); // kept once

    database->notifyEntryAdded (7);
    database->notifyFavoritesChanged();
    EXPECT_EQ (calls, (std::vector<std::string> { "first added 7", "second added 7", "first favourites", "second favourites" }));

    // One removal is enough although the listener was added twice, since the second adding was
    // ignored.
    database->removeListener (&first);
    calls.clear();
    database->notifyFavoritesChanged();
    EXPECT_EQ (calls, std::vector<std::string> { "second favourites" });
}

TEST (VLDatabaseNotifications, FromAnotherThreadTheyArePostedToTheMessageThread)
{
    vltest::ScopedTempFolder folder;
    auto database = makeDatabase (folder);
    std::vector<std::string> calls;
    RecordingListener listener (calls, "l");
    database->addListener (&listener);

    std::thread worker ([&database] { database->notifyEntryAdded (3); database->notifyFavoritesChanged(); });
    worker.join();

    EXPECT_TRUE (calls.empty()); // the worker did not wait for delivery
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&calls] { return calls.size() == 2; }));
    EXPECT_EQ (calls, (std::vector<std::string> { "l added 3", "l favourites" }));
}

TEST (VLDatabaseNotifications, APostedNotificationNeverReachesADestroyedDatabase)
{
    vltest::ScopedTempFolder folder;
    auto database = makeDatabase (folder);
    std::vector<std::string> calls;
    RecordingListener listener (calls, "l");
    database->addListener (&listener);

    std::thread worker ([&database] { database->notifyEntryAdded (1); });
    worker.join();
    // The message is posted but not yet delivered when the database goes. The listener is still
    // alive, so a wrong delivery would show up in calls.
    database.reset();

    vltest::pumpMessagesFor (50);
    EXPECT_TRUE (calls.empty());
}

// Listeners come and go on the message thread while another thread removes rows and tells
// sampleLibraryRemoved there (as the database's worker does in a batch): once removeListener has returned the listener is not
// called again, so it may be destroyed at once.
TEST (VLDatabaseNotifications, ListenersMayComeAndGoWhileAnotherThreadNotifies)
{
    vltest::ScopedTempFolder folder;
    auto database = makeDatabase (folder);
    std::atomic<bool> stop { false };

    struct CountingListener : VLDatabase::Listener
    {
        void sampleLibraryRemoved (int) override { ++calls; }
        // Atomic, because the remover thread counts up while the test thread reads.
        std::atomic<int> calls { 0 };
    };

    std::thread remover ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // A new URL in each pass, so that each pass inserts a row and the removal has one to
            // tell of.
            const auto id = database->insertOrUpdateSampleLibraryRow ("L", juce::URL (folder.getChildFile ("L" + juce::String (i))),
                                                                      {}, {}, {}, {});
            database->removeSampleLibrary (id);
        }
    });

    int totalCalls = 0;

    for (int round = 0; round < 200; ++round)
    {
        auto listener = std::make_unique<CountingListener>();
        database->addListener (listener.get());
        juce::Thread::sleep (1);
        database->removeListener (listener.get());
        // Read after removeListener has returned; the sleep that follows gives the remover time
        // for more removals, and none may reach this listener.
        const auto callsAtRemoval = listener->calls.load();
        juce::Thread::sleep (1);
        EXPECT_EQ (listener->calls.load(), callsAtRemoval);
        totalCalls += callsAtRemoval;
    }

    stop = true;
    remover.join();
    vltest::pumpMessagesFor (50); // the entryAdded messages the remover posted
    // Without at least one call while registered, the rounds would prove nothing.
    EXPECT_GT (totalCalls, 0);
}
