/*
 * Drives library downloads into failure and checks that each ends in a single failed outcome,
 * leaves no temporary files or new library rows, and does not touch a library installed earlier. A
 * test first sets what the local server answers, then runs download() and inspects the folder, the
 * database and the recorded events. The table of failures runs against one fixture, so events and
 * product are set up again for each case. A last test lets a download succeed in order to compare
 * the headers of its two requests.
 */
#include "VLDownloadTest.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace vltest;

namespace
{
const juce::String noAddress { "Unable to find a download URL for this sample library. " };
const juce::String unparsable { "Unable to parse a download URL for this sample library. " };
const juce::String downloadFailed { "Unable to download the file. Status code: " };
const juce::String unzipFailed { "Unable to unzip downloaded file to " };
const juce::String createFailed { "Unable to create installation directory: " };

// The brackets balance, so the text is well-formed JSON and only its depth can make a parser
// refuse it: nested (2) gives [[]].
std::string nested (int levels)
{
    return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']');
}

std::string deflateBomb()
{
    // 64 MiB of zeros: far beyond a hundred times its compressed size.
    juce::MemoryBlock zeros ((size_t) 64 << 20, true);
    juce::ZipFile::Builder builder;
    // The stream keeps its own copy of the zeros and the builder owns the stream, so neither needs
    // cleaning up here. Level 9 is the strongest compression, which brings deflate near its limit
    // of about 1000 to 1.
    builder.addEntry (new juce::MemoryInputStream (zeros, true), 9, "Bomb/zeros.wav", juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

/** Makes a folder refuse new entries while it lives: read-only for a user, immutable for
    root, whom permissions do not stop. */
class ScopedUnwritableFolder
{
public:
    explicit ScopedUnwritableFolder (const juce::File& folderToUse) : folder (folderToUse)
    {
        // Permissions change before the immutable flag is set, because an immutable folder refuses
        // a change of mode as well. The second argument keeps the change from reaching the
        // folder's contents.
        folder.setReadOnly (true, false);

        if (::geteuid() == 0)
            immutable = setImmutable (true);
    }

    ~ScopedUnwritableFolder()
    {
        // Undone in the reverse order: while the flag is set, the folder could not be made
        // writable again.
        if (immutable)
            setImmutable (false);

        folder.setReadOnly (false, false);
    }

    // Finds out by trying to create a file, since neither step of the constructor is certain to
    // work: the file system may not support the flag, or root may lack the right to set it.
    bool refusesWrites() const
    {
        const auto probe = folder.getChildFile ("probe");

        if (! probe.create().wasOk())
            return true;

        // The probe has to go again, or it would show up in a later listing of the library folder.
        probe.deleteFile();
        return false;
    }

private:
    // Returns false when the folder cannot be opened or either ioctl fails; the constructor then
    // leaves `immutable` false and the destructor has no flag to clear.
    bool setImmutable (bool on)
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

        if (fd < 0)
            return false;

        int flags = 0;
        // The current flags are read first because the set call replaces the whole word; only the
        // immutable bit may change. If reading fails, && skips the write, so made-up flags are not
        // stored.
        auto done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return done;
    }

    juce::File folder;
    bool immutable = false;
};

/** A zip whose one entry's compressed data is overwritten half-way. */
std::string damagedArchive (const std::string& whole)
{
    auto bytes = whole;

    // Overwrites the second quarter, for example bytes 100 to 199 of 400. The end stays whole, and
    // with it the closing record a zip reader looks for first, so the file still looks like an
    // archive.
    for (size_t i = bytes.size() / 4; i < bytes.size() / 2; ++i)
        bytes[i] = (char) 0xff;

    return bytes;
}
} // namespace

class LibraryDownloadFailure : public DownloadTest
{
protected:
    // Can call libraryFolder() here because the base fixture is fully constructed before this
    // member.
    juce::File earlier = libraryFolder().getChildFile ("Earlier.vlbundle");

    LibraryDownloadFailure()
    {
        // A library installed before, which no failure may touch.
        earlier.createDirectory();
        earlier.getChildFile ("e.vlpreset").replaceWithText (minimalPreset);
        juce::String name ("Earlier"), id ("5");
        // Filed under product 5, so the rows of the product being downloaded are still expected to
        // be empty after a failure.
        database().addOrUpdateSampleLibrary (earlier, name, id, { 1, 0, 0 });
    }

    void serveAddress (int status, const std::string& body)
    {
        route ("GET", "/api/products/7/download-url", json (status, body));
    }

    // Goes through JSON::toString so that the address is quoted and escaped as a JSON string,
    // whatever characters it holds.
    void serveAddressOf (const juce::String& url)
    {
        serveAddress (200, "{\"url\":" + juce::JSON::toString (url).toStdString() + "}");
    }

    void serveFile (Reply reply) { serveDownload (std::move (reply)); }

    static Reply fileReply (int status, const std::string& body, Delivery delivery = Delivery::whole)
    {
        Reply reply;
        reply.status = status;
        reply.body = body;
        reply.delivery = delivery;
        return reply;
    }

    std::string libraryArchive() { return zipOf ({ { "Strings/VLLibraryInfo.xml", "<VLLibraryInfo/>" }, { "Strings/a.wav", std::string (20000, 'x') } }); }
};

// The expected text is only the beginning of the outcome's message, because what follows can hold
// paths or details that differ between runs.
TEST_F (LibraryDownloadFailure, EachFailureIsReportedOnceAndLeavesNothingBehind)
{
    struct FailureCase
    {
        const char* name;
        std::function<void()> serve;
        juce::String message;       // the outcome's text begins with this
    };

    // Built before the table because the lambdas below hold it by reference and read it only when
    // their case is served.
    const auto wholeArchive = libraryArchive();

    // Replies that are an array or nested too deeply count as unparsable, while an object without
    // a usable http address counts as having none. For transfers, the status tells how far they
    // got: 0 when no headers arrived, 200 when the headers came but the body did not complete.
    const std::vector<FailureCase> cases {
        { "address reply not 200", [&] { serveAddress (500, "{\"message\":\"down\"}"); }, noAddress + "Server response: down" },
        { "address reply an array", [&] { serveAddress (200, "[\"http://127.0.0.1/x.zip\"]"); }, unparsable },
        { "empty url", [&] { serveAddress (200, "{\"url\":\"\"}"); }, noAddress },
        { "no url", [&] { serveAddress (200, "{\"link\":\"http://127.0.0.1/x.zip\"}"); }, noAddress },
        { "oversized reply", [&] { serveAddress (200, "{\"url\":\"" + std::string (17 << 20, 'a') + "\"}"); }, noAddress },
        { "deeply nested reply", [&] { serveAddress (200, "{\"url\":" + nested (1000) + "}"); }, unparsable },
        { "file address", [&] { serveAddressOf ("file:///etc/passwd"); }, noAddress },
        { "ftp address", [&] { serveAddressOf ("ftp://127.0.0.1/x.zip"); }, noAddress },
        { "address without a host", [&] { serveAddressOf ("http:///x.zip"); }, noAddress },
        { "download 404", [&] { serveFile (fileReply (404, "<html>not here</html>")); }, downloadFailed + "404" },
        { "download 500", [&] { serveFile (fileReply (500, "<html>oops</html>")); }, downloadFailed + "500" },
        { "connection refused", [&] { serveAddressOf ("http://127.0.0.1:1/x.zip"); }, downloadFailed + "0" },
        { "connection closed at once", [&] { serveFile (fileReply (200, wholeArchive, Delivery::closeAtOnce)); }, downloadFailed + "0" },
        { "no answer at all", [&] { serveFile (fileReply (200, wholeArchive, Delivery::stall)); }, downloadFailed + "0" },
        { "silence after the headers", [&] { serveFile (fileReply (200, wholeArchive, Delivery::headersThenSilence)); }, downloadFailed + "200" },
        { "body cut mid-way", [&] { serveFile (fileReply (200, wholeArchive, Delivery::cutMidway)); }, downloadFailed + "200" },
        { "corrupt archive", [&] { serveArchive (damagedArchive (wholeArchive)); }, unzipFailed },
        { "entry with a parent step", [&] { serveArchive (zipOf ({ { "../evil/x.vlpreset", minimalPreset } })); }, unzipFailed },
        { "absolute entry", [&] { serveArchive (zipOf ({ { "/abs/evil/x.vlpreset", minimalPreset } })); }, unzipFailed },
        { "link to a file outside", [&] { serveArchive (zipOf ({ { "Lib/x.vlpreset", minimalPreset }, { "Lib/passwd", {}, "/etc/passwd" } })); }, unzipFailed },
        { "deflate bomb", [&] { serveArchive (deflateBomb()); }, unzipFailed },
        { "installation directory with a parent step",
          [&] { addProduct (productId, "Strings", "../x", false); serveArchive (wholeArchive); }, createFailed },
        { "absolute installation directory",
          [&] { addProduct (productId, "Strings", "/abs", true); serveArchive (wholeArchive); }, createFailed },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Cleared so that the check for a single outcome counts this case's events alone.
        record.events.clear();
        // Must come before serve(), because the last two cases add the product again there with an
        // installation directory of their own; the next round starts from an empty one.
        addProduct (productId, "Strings", "", false);
        testCase.serve();

        const auto outcome = download();

        EXPECT_FALSE (outcome.success);
        EXPECT_TRUE (outcome.message.startsWith (testCase.message)) << outcome.message;
        expectOneOutcomeLast();
        expectNoTemporaryLeftovers();

        // Lists the whole folder, so a half-installed library under any name would fail the case
        // too. The zip is the user's own file, which a download must leave alone.
        EXPECT_EQ (libraryFolderNames().joinIntoString (" | "), "Earlier.vlbundle | Strings Library.zip");
        EXPECT_TRUE (libraryRows().isEmpty());
        EXPECT_EQ (libraryRows ("5").joinIntoString (" | "), "Earlier.vlbundle");
        EXPECT_TRUE (earlier.getChildFile ("e.vlpreset").existsAsFile());
        // Where "../evil" would land if it were resolved against the library folder: right beside
        // it.
        EXPECT_FALSE (libraryFolder().getParentDirectory().getChildFile ("evil").exists());
        EXPECT_FALSE (juce::File ("/abs").exists());
    }
}

TEST_F (LibraryDownloadFailure, AnUnwritableLibraryFolderFailsWithoutPartialLibrary)
{
    serveArchive (libraryArchive());
    // Declared outside the block so that the outcome outlives the guard; the folder is writable
    // again by the time the checks and the fixture's clean-up run.
    DownloadEvents::Event outcome;

    {
        const ScopedUnwritableFolder unwritable (libraryFolder());

        // Skipping returns from the test, and the guard's destructor still restores the folder on
        // the way out.
        if (! unwritable.refusesWrites())
            GTEST_SKIP() << "the file system lets this user write into the folder anyway";

        outcome = download();
    }

    EXPECT_FALSE (outcome.success);
    // This message belongs to the step that moves the unpacked library into place, so the download
    // and the unzipping had already succeeded.
    EXPECT_TRUE (outcome.message.startsWith ("Unable to move directory from ")) << outcome.message;
    expectOneOutcomeLast();
    expectNoTemporaryLeftovers();
    EXPECT_EQ (libraryFolderNames().joinIntoString (" | "), "Earlier.vlbundle | Strings Library.zip");
    EXPECT_EQ (libraryRows ("5").joinIntoString (" | "), "Earlier.vlbundle");
}

TEST_F (LibraryDownloadFailure, TheDownloadHostGetsNeitherTokenNorHeadersOfOurs)
{
    holdToken ("secret-token");
    serveArchive (libraryArchive());

    ASSERT_TRUE (download().success);

    // Both requests reach the same test server, in order: first the address request, which must
    // carry the token, then the archive request, which must not.
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].header ("Authorization"), "Bearer secret-token");
    EXPECT_EQ (requests[1].path, downloadPath);
    EXPECT_EQ (requests[1].header ("Authorization"), "");
    // A general Accept value shows that the one meant for the service's JSON replies is not passed
    // on.
    EXPECT_EQ (requests[1].header ("Accept"), "*/*");
}
