#include <database/access/VLDatabase.h>
#include <support/VLTestSupport.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct RecordingListener : VLDatabase::Listener
{
    RecordingListener (std::vector<std::string>& log, std::string listenerName) : calls (log), name (std::move (listenerName)) {}

    void entryAdded (int rowId) override { calls.push_back (name + " added " + std::to_string (rowId)); }
    void favoritesChanged() override     { calls.push_back (name + " favourites"); }

    std::vector<std::string>& calls;
    std::string name;
};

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
    database.reset();

    vltest::pumpMessagesFor (50);
    EXPECT_TRUE (calls.empty());
}
