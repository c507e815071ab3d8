#include "VLStoreClientTest.h"

using vltest::StoreClientTest;

namespace
{
/** Writes its name into a shared record on each logout; can run an action in it. */
struct RecordingListener : VLOnlineManager::Listener
{
    RecordingListener (juce::StringArray& recordToUse, juce::String nameToUse)
        : record (recordToUse), name (std::move (nameToUse)) {}

    void userLoggedOut() override
    {
        record.add (name);

        if (action != nullptr)
            action();
    }

    juce::StringArray& record;
    juce::String name;
    std::function<void()> action;
};
} // namespace

TEST_F (StoreClientTest, listenersAreToldFirstAddedFirst)
{
    juce::StringArray record;
    RecordingListener a (record, "A"), b (record, "B"), c (record, "C");
    client().addListener (&a);
    client().addListener (&b);
    client().addListener (&c);

    client().logout();
    EXPECT_EQ (record.joinIntoString (","), "A,B,C");

    client().removeListener (&a);
    client().removeListener (&b);
    client().removeListener (&c);
}

TEST_F (StoreClientTest, aListenerThatLeavesDuringANotificationIsNotToldAgain)
{
    juce::StringArray record;
    RecordingListener a (record, "A"), b (record, "B");
    a.action = [&] { client().removeListener (&a); };
    client().addListener (&a);
    client().addListener (&b);

    client().logout();
    client().logout();
    EXPECT_EQ (record.joinIntoString (","), "A,B,B");

    client().removeListener (&b);
}

TEST_F (StoreClientTest, aListenerAddedDuringANotificationIsToldFromTheNextOne)
{
    juce::StringArray record;
    RecordingListener a (record, "A"), late (record, "late");
    a.action = [&] { client().addListener (&late); };
    client().addListener (&a);

    client().logout();
    EXPECT_EQ (record.joinIntoString (","), "A");

    client().logout();
    EXPECT_EQ (record.joinIntoString (","), "A,A,late");

    client().removeListener (&a);
    client().removeListener (&late);
}

TEST_F (StoreClientTest, logoutForgetsTheAccountInMemory)
{
    holdToken ("token-abc");
    client().logout();

    EXPECT_FALSE (client().isLoggedIn());
    EXPECT_EQ (client().getAccessToken(), "");
    EXPECT_EQ (client().getLoginEmail(), "");
    EXPECT_EQ (VLOnlineManagerTestAccess::getTokenExpiry (client()), 0);
}

TEST_F (StoreClientTest, productsAreFoundByTheirExactId)
{
    VLOnlineManagerTestAccess::addProduct (client(), "abc");
    VLOnlineManagerTestAccess::addProduct (client(), "ABC");
    VLOnlineManagerTestAccess::addProduct (client(), "abc");

    ASSERT_EQ (client().getProducts().size(), 3);
    EXPECT_EQ (client().getProductById ("abc"), client().getProducts()[0]);
    EXPECT_EQ (client().getProductById ("ABC"), client().getProducts()[1]);
    EXPECT_EQ (client().getProductById ("Abc"), nullptr);
    EXPECT_EQ (client().getProductById (""), nullptr);
}

TEST (OnlineManager, theDownloadErrorKeepsItsMessage)
{
    const VLOnlineManager::DownloadHandlingError error (juce::String::fromUTF8 ("Disque plein \xc3\xa0 moiti\xc3\xa9"));
    const auto copy = error;

    EXPECT_EQ (copy.getMessage(), error.getMessage());
    EXPECT_STREQ (copy.what(), "Disque plein \xc3\xa0 moiti\xc3\xa9");

    try
    {
        throw VLOnlineManager::DownloadHandlingError ("No space left");
    }
    catch (const std::exception& caught)
    {
        EXPECT_STREQ (caught.what(), "No space left");
    }
}
