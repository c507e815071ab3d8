/*
 * Checks where a login token ends up: in a private credential file after a login, unused when that
 * file fails the client's checks, and in memory when it cannot be written. The tests script the
 * server's replies through the fixture, log in or restart the client, then compare the file, the
 * login state and the log. Each log capture has to start before the step whose lines it counts.
 */
#include "VLAccountTest.h"

#include "support/VLLogCapture.h"

#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using vltest::AccountTest;

namespace
{
// Uses lstat, so a symbolic link is judged itself and not by its target. The mask drops the file
// type and keeps the permission bits; a missing file gives -1, which equals no mode.
int modeOf (const juce::File& file)
{
    struct stat status {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (int) (status.st_mode & 07777) : -1;
}

bool writeRaw (const juce::File& file, const std::string& bytes, int mode)
{
    file.getParentDirectory().createDirectory();
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), (std::streamsize) bytes.size());

        if (! out.good())
            return false;
    }

    // The mode is set after the stream has closed and by chmod, which the umask does not affect. A
    // umask of 022 would otherwise take the group's write bit out of 0620 and spoil that case.
    return ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
}
} // namespace

TEST_F (AccountTest, afterALoginOnlyTheCredentialFileHoldsTheToken)
{
    const vltest::LogCapture log;
    const juce::String token = "tok-7f3a9c-secret";
    route ("POST", "/api/auth/login", json (200, tokenReply (token.toStdString())));
    serveCatalog (catalogOf ({ 1 }));
    servePurchases (R"({"purchases": []})");

    client().login ("me@example.com", "pw-secret-42");
    ASSERT_TRUE (waitForEvents (3));
    // Forces the settings to disk, so that both settingsOnDisk and the folder search below see
    // what the login stored.
    ASSERT_TRUE (settings().saveChanges());

    EXPECT_TRUE (settingsOnDisk().contains ("loginEmail"));
    EXPECT_TRUE (settingsOnDisk().contains ("loginJwtExpiresAt"));
    EXPECT_EQ (storedToken(), token);
    EXPECT_EQ (modeOf (credentialFile()), 0600);
    EXPECT_EQ (modeOf (credentialFile().getParentDirectory()), 0700);

    // Nothing else in the user's folders, the log files among them, holds the token or the password.
    VLLogger::getInstance()->getRecentLines();  // writes what is queued
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    int searched = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        if (file == credentialFile() || file.getSize() > 4 * 1024 * 1024)
            continue;

        ++searched;
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto text = data.toString();
        EXPECT_FALSE (text.contains (token)) << file.getFullPathName();
        EXPECT_FALSE (text.contains ("pw-secret-42")) << file.getFullPathName();
    }

    // Guards against an empty search: with a wrong home folder the loop would check nothing and
    // still pass.
    EXPECT_GT (searched, 1);

    for (const auto& line : log.getNewMessages())
        EXPECT_FALSE (line.contains (token) || line.contains ("pw-secret")) << line;
}

TEST_F (AccountTest, aCredentialFileThatIsNotSafelyOursIsNotUsedUntilTheNextLoginReplacesIt)
{
    const auto file = credentialFile();
    // Lies beside the credentials folder, not in it, and serves as the target of the symbolic
    // link.
    const auto elsewhere = file.getParentDirectory().getSiblingFile ("elsewhere-token");

    // Each make returns false when this machine cannot make the case (a file of another owner needs root).
    const struct { const char* name; std::function<bool()> make; } cases[] = {
        { "group may read",    [&] { return writeRaw (file, "tok-a", 0640); } },
        { "others may read",   [&] { return writeRaw (file, "tok-a", 0604); } },
        { "group may write",   [&] { return writeRaw (file, "tok-a", 0620); } },
        { "symbolic link",     [&] { return writeRaw (elsewhere, "tok-a", 0600) && elsewhere.createSymbolicLink (file, true); } },
        { "a folder",          [&] { return file.createDirectory().wasOk(); } },
        { "another owner",     [&] { return writeRaw (file, "tok-a", 0600) && ::geteuid() == 0
                                            && ::chown (file.getFullPathName().toRawUTF8(), 12345, 12345) == 0; } },
        { "space in it",       [&] { return writeRaw (file, "tok a", 0600); } },
        { "line break in it",  [&] { return writeRaw (file, "tok-a\n", 0600); } },
        { "empty",             [&] { return writeRaw (file, "", 0600); } },
        { "NUL in it",         [&] { return writeRaw (file, std::string ("tok\0a", 5), 0600); } },
        { "too large",         [&] { return writeRaw (file, std::string (VLCredentialFile::maxFileBytes + 1, 'a'), 0600); } },
    };

    route ("POST", "/api/auth/login", json (200, tokenReply ("tok-fresh")));
    serveCatalog (catalogOf ({ 1 }));
    servePurchases (R"({"purchases": []})");

    for (const auto& c : cases)
    {
        client().logout();
        // The previous case may have left a folder or a link here, so the path is emptied before
        // the next one is made.
        file.deleteRecursively();
        elsewhere.deleteFile();
        if (! c.make())
        {
            std::cout << "Not tried here: " << c.name << std::endl;
            continue;
        }

        // The expiry is two hours ahead (7,200,000 ms), so the stored login has not lapsed and
        // only the file can be the reason for refusing it.
        settings().setValue ("loginJwtExpiresAt", juce::String (now + 7200 * 1000));
        ASSERT_TRUE (settings().saveChanges());

        const vltest::LogCapture log (400);
        restartClient();
        client().restoreLoginSession();
        vltest::pumpMessagesFor (20);

        EXPECT_TRUE (client().getAccessToken().isEmpty()) << c.name;
        EXPECT_FALSE (client().isLoggedIn()) << c.name;

        // Exactly one line is expected per case, so restarting and restoring together must not
        // report the same refusal twice.
        int refusals = 0;
        for (const auto& line : log.getNewMessages())
            refusals += line.startsWith ("Credential store: ") && line.endsWith ("the stored login is not used.") ? 1 : 0;

        EXPECT_EQ (refusals, 1) << c.name;

        // The folder case stops here; the others go on to show that a login puts a proper file in
        // place of the bad one.
        if (! file.isDirectory())
        {
            record.events.clear();
            client().login ("me@example.com", "pw");
            ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return record.events.contains ("logged in"); })) << c.name;
            EXPECT_EQ (storedToken(), "tok-fresh") << c.name;
            EXPECT_FALSE (file.isSymbolicLink()) << c.name;
            EXPECT_EQ (modeOf (file), 0600) << c.name;
            // Lets the rest of this login's events arrive before the next case logs out and
            // changes the file.
            waitForEvents (3);
        }

        if (elsewhere.existsAsFile())
        {
            EXPECT_EQ (elsewhere.loadFileAsString(), "tok-a") << c.name;   // a link is replaced, never written through
        }
    }
}

TEST_F (AccountTest, whenTheTokenCannotBeStoredItIsKeptForThisRunAndTheFailureLoggedOnce)
{
    // A plain file where the credentials folder should be: nothing can be written below it.
    client().logout();
    ASSERT_TRUE (credentialFile().getParentDirectory().replaceWithText ("in the way"));
    restartClient();

    route ("POST", "/api/auth/login", json (200, tokenReply ("tok-memory")));
    serveCatalog (catalogOf ({ 1 }));
    servePurchases (R"({"purchases": []})");

    const vltest::LogCapture log (400);

    // Both logins fail to store the token, yet the count below is 1: the failure is reported once,
    // not per attempt.
    for (int i = 0; i < 2; ++i)
    {
        record.events.clear();
        client().login ("me@example.com", "pw");
        ASSERT_TRUE (waitForEvents (3));
        EXPECT_TRUE (client().isLoggedIn());
    }

    int failures = 0;
    for (const auto& line : log.getNewMessages())
        failures += line.endsWith ("the login is kept for this run only.") ? 1 : 0;

    EXPECT_EQ (failures, 1);

    // Another instance of this run finds it; a logout forgets it.
    VLAudioProcessor second;
    // The token kept in memory belongs to the whole process and not to one client, so a processor
    // created later starts with it.
    EXPECT_EQ (second.onlineManager.getAccessToken(), "tok-memory");
    client().logout();

    // A new instance is needed here: it shows that the shared copy is gone, whatever the second
    // one still holds.
    VLAudioProcessor third;
    EXPECT_TRUE (third.onlineManager.getAccessToken().isEmpty());
}
