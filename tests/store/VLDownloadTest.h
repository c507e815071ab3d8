#pragma once

#include "VLStoreClientTest.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFolders.h"
#include "processor/library/VLTestArchives.h"

#include <juce_events/juce_events.h>

/** What the download tests need beside a store client: a sample-library folder whose
    name has spaces, quotes, "$" and non-ASCII letters, a product in the client's list,
    a download address served by the loopback server, the events the listeners get, and
    what a download must leave behind whatever its outcome. */
namespace vltest
{
struct DownloadEvents : VLOnlineManager::Listener
{
    struct Event
    {
        bool finished = false;
        bool success = false;
        juce::String productId, message;
        double progress = 0.0;
    };

    void downloadProgressChanged (const juce::String& productId, double progress) override
    {
        events.push_back ({ false, false, productId, {}, progress });
    }

    void downloadFinished (bool success, const juce::String& productId, const juce::String& message) override
    {
        events.push_back ({ true, success, productId, message, 0.0 });
    }

    int countFinished (const juce::String& productId) const
    {
        return (int) std::count_if (events.begin(), events.end(),
                                    [&] (const Event& e) { return e.finished && e.productId == productId; });
    }

    std::vector<Event> events;
};

class DownloadTest : public StoreClientTest
{
protected:
    static constexpr const char* productId = "7";
    static constexpr const char* downloadPath = "/files/Strings%20Library.zip";

    DownloadEvents record;
    juce::File scratch { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("download-scratch") };

    DownloadTest()
    {
        libraryFolder().createDirectory();
        processor->fileManager.sampleLibraryFolder = libraryFolder();
        client().addListener (&record);

        // A file of the user's that merely shares the download's name.
        userFile().replaceWithText ("the user's own notes");

        addProduct (productId, "Strings", {}, false);
    }

    ~DownloadTest() override { client().removeListener (&record); }

    static juce::File libraryFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("VL_TEST_ROOT", {}))
                   .getChildFile (juce::CharPointer_UTF8 ("Libraries 'mine' \"$HOME\" \xc3\xbc"));
    }

    static juce::File userFile() { return libraryFolder().getChildFile ("Strings Library.zip"); }

    VLDatabase& database() { return processor->database; }

    std::shared_ptr<VLStoreProduct> addProduct (const juce::String& id, const juce::String& title,
                                                const juce::String& installationDirectory, bool keepHierarchy,
                                                VLVersionNumber version = { 1, 0, 0 })
    {
        auto product = client().getProductById (id);

        if (product == nullptr)
        {
            VLOnlineManagerTestAccess::addProduct (client(), id);
            product = client().getProductById (id);
        }

        product->title = title;
        product->installationDirectory = installationDirectory;
        product->preserveArchiveHierarchy = keepHierarchy;
        product->version = version;

        // Its row, so that the product stays in the list when an update reads it again.
        database().addOrUpdateProduct (id.getIntValue(), title, {}, version, {}, {}, {}, 1.0f, {}, -1, 0, {},
                                       installationDirectory, keepHierarchy, 0);
        return product;
    }

    static std::string zipOf (const std::vector<ArchiveEntry>& entries, const juce::File& scratchFolder)
    {
        const auto archive = writeArchive (scratchFolder.getChildFile ("built.zip"), entries, scratchFolder.getChildFile ("staged"));
        juce::MemoryBlock data;
        archive.loadFileAsData (data);
        return std::string ((const char*) data.getData(), data.getSize());
    }

    std::string zipOf (const std::vector<ArchiveEntry>& entries) { return zipOf (entries, scratch); }

    /** The address reply names the file the server then serves with this reply. */
    void serveDownload (Reply file, const juce::String& id = productId, const std::string& path = downloadPath)
    {
        route ("GET", "/api/products/" + id.toStdString() + "/download-url",
               json (200, "{\"url\":\"" + server.address (path).toStdString() + "\"}"));
        server.setRoute ("GET", path, std::move (file));
    }

    void serveArchive (const std::string& bytes, const juce::String& id = productId, const std::string& path = downloadPath)
    {
        Reply file;
        file.body = bytes;
        file.headers = { { "Content-Type", "application/zip" } };
        serveDownload (std::move (file), id, path);
    }

    /** Starts a download and pumps until its outcome arrives; "nothing" when none came. */
    DownloadEvents::Event download (const juce::String& id = productId, bool isUpdate = false)
    {
        const auto before = record.countFinished (id);
        client().requestDownloadUrl (id, isUpdate);
        return waitForOutcome (id, before + 1);
    }

    DownloadEvents::Event waitForOutcome (const juce::String& id, int finishedCount)
    {
        if (! pumpMessagesUntil ([&] { return record.countFinished (id) >= finishedCount; }))
            return { true, false, id, "nothing", 0.0 };

        // Anything still posted would arrive now.
        pumpMessagesUntil ([] { return false; }, 300);

        for (auto it = record.events.rbegin(); it != record.events.rend(); ++it)
            if (it->finished && it->productId == id)
                return *it;

        return {};
    }

    /** The names directly inside the library folder, sorted. */
    static juce::StringArray libraryFolderNames()
    {
        juce::StringArray names;

        for (const auto& child : libraryFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (child.getFileName());

        names.sort (false);
        return names;
    }

    /** The folders of the product's library rows, relative to the library folder, sorted. */
    juce::StringArray libraryRows (const juce::String& id = productId)
    {
        juce::StringArray paths;

        for (const auto& row : database().getSampleLibrariesForProduct (id))
            paths.add (row.fileUrl.getLocalFile().getRelativePathFrom (libraryFolder()));

        paths.sort (false);
        return paths;
    }

    /** Nothing of a download is left in the temporary folders or their rows. */
    void expectNoTemporaryLeftovers()
    {
        EXPECT_TRUE (getProductTempFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "temp_*").isEmpty());
        EXPECT_TRUE (database().getAllTempDirectories().isEmpty());
        EXPECT_EQ (userFile().loadFileAsString(), "the user's own notes");
    }

    /** Exactly one outcome for the product, and no progress of it after that. */
    void expectOneOutcomeLast (const juce::String& id = productId)
    {
        EXPECT_EQ (record.countFinished (id), 1);

        bool finishedSeen = false;

        for (const auto& e : record.events)
        {
            if (e.productId != id)
                continue;

            EXPECT_FALSE (finishedSeen && ! e.finished) << "progress after the outcome";
            finishedSeen = finishedSeen || e.finished;

            if (! e.finished)
            {
                EXPECT_GE (e.progress, 0.0);
                EXPECT_LE (e.progress, 1.0);
            }
        }
    }
};
} // namespace vltest
