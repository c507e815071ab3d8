// A store product's cover picture: the tiles' load on the client's worker, the detail
// view's load on the calling thread, and the cover cache both share.

#include "store/VLStoreClientTest.h"

#include "foundation/files/VLFolders.h"
#include "store/catalog/VLCoverCacheFile.h"
#include "store/catalog/VLLoadingPlaceholder.h"
#include "support/VLLogCapture.h"

using vltest::StoreClientTest;

namespace
{
std::string pngBytes (int width = 6, int height = 4)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

// A PNG signature and header chunk that claim a picture of this size, and nothing after.
std::string pngHeaderClaiming (juce::uint32 width, juce::uint32 height)
{
    juce::MemoryOutputStream chunk;
    chunk.write ("IHDR", 4);
    chunk.writeIntBigEndian ((int) width);
    chunk.writeIntBigEndian ((int) height);
    const char rest[] = { 8, 6, 0, 0, 0 };
    chunk.write (rest, sizeof (rest));

    juce::MemoryOutputStream out;
    out.write ("\x89PNG\r\n\x1a\n", 8);
    out.writeIntBigEndian (13);
    out.write (chunk.getData(), chunk.getDataSize());
    juce::uint32 crc = 0xFFFFFFFFu;   // CRC-32 of the chunk's type and data

    for (size_t i = 0; i < chunk.getDataSize(); ++i)
    {
        crc ^= ((const juce::uint8*) chunk.getData())[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }

    out.writeIntBigEndian ((int) ~crc);
    return std::string ((const char*) out.getData(), out.getDataSize());
}

class StoreProductCoversTest : public StoreClientTest
{
protected:
    std::shared_ptr<VLStoreProduct> productWithCover (const std::string& path)
    {
        auto product = std::make_shared<VLStoreProduct>();
        product->thumbnail = server.address ("/store" + juce::String (path));
        return product;
    }

    void serveCover (const std::string& path, std::string body, int delayMs = 0)
    {
        Reply reply;
        reply.body = std::move (body);
        reply.delayMs = delayMs;
        reply.headers = { { "Content-Type", "image/png" } };
        route ("GET", path, reply);
    }

    /** Waits until every job queued on the client's worker so far has run. */
    void waitForWorker()
    {
        std::atomic<bool> reached { false };
        client().getTaskRunner().addTask ([&reached] { reached = true; });
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return reached.load(); }));
        vltest::pumpMessagesFor (50);   // what the jobs posted
    }

    TaskRunner& worker() { return client().getTaskRunner(); }
};
} // namespace

TEST_F (StoreProductCoversTest, thePlaceholderIsOneSharedGreyPictureSayingLoading)
{
    const auto placeholder = getLoadingPlaceholderImage();
    ASSERT_EQ (placeholder.getBounds(), juce::Rectangle<int> (0, 0, 200, 200));
    EXPECT_EQ (placeholder, getLoadingPlaceholderImage());
    EXPECT_EQ (placeholder.getPixelAt (0, 0), juce::Colour (0xFFCCCCCC));
    EXPECT_EQ (placeholder.getPixelAt (20, 20), juce::Colour (0xFFEEEEEE));

    int textPixels = 0;

    for (int x = 60; x < 140; ++x)
        for (int y = 90; y < 110; ++y)
            textPixels += placeholder.getPixelAt (x, y).getBrightness() < 0.85f ? 1 : 0;

    EXPECT_GT (textPixels, 20);
}

TEST_F (StoreProductCoversTest, aTileGetsThePlaceholderFirstThenThePictureFromOneJobAndTheNextRunReadsTheCache)
{
    serveCover ("/covers/a.png", pngBytes(), 300);
    auto product = productWithCover ("/covers/a.png");

    int firstCalls = 0, secondCalls = 0;
    EXPECT_EQ (product->getThumbnail (worker(), [&] { ++firstCalls; }), getLoadingPlaceholderImage());
    EXPECT_EQ (product->thumbnailLoading.load(), 1);
    EXPECT_EQ (product->getThumbnail (worker(), [&] { ++secondCalls; }), getLoadingPlaceholderImage());

    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return firstCalls == 1; }));
    waitForWorker();
    EXPECT_EQ (secondCalls, 0);
    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (product->thumbnailLoading.load(), 0);
    EXPECT_EQ (server.getHits ("/store/covers/a.png"), 1);

    // Loaded: returned at once, and the callback is dropped.
    const auto picture = product->getThumbnail (worker(), [&] { ++firstCalls; });
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 6, 4));
    EXPECT_EQ (picture.getPixelAt (1, 1), juce::Colours::teal);
    waitForWorker();
    EXPECT_EQ (firstCalls, 1);

    // The next run: a new product of the same address reads the cache file.
    auto nextRun = productWithCover ("/covers/a.png");
    int nextCalls = 0;
    nextRun->getThumbnail (worker(), [&] { ++nextCalls; });
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return nextCalls == 1; }));
    EXPECT_EQ (nextRun->getThumbnailImage().getBounds(), picture.getBounds());
    EXPECT_EQ (nextRun->getThumbnailNow().getBounds(), picture.getBounds());
    EXPECT_EQ (server.getHits ("/store/covers/a.png"), 1);
}

TEST_F (StoreProductCoversTest, aLoadUnderWayWhenThePictureIsReleasedKeepsItToItself)
{
    serveCover ("/covers/slow.png", pngBytes(), 300);
    auto product = productWithCover ("/covers/slow.png");

    int calls = 0;
    product->getThumbnail (worker(), [&] { ++calls; });
    ASSERT_TRUE (server.waitForRequests (1));
    product->releaseThumbnail();
    EXPECT_EQ (product->thumbnailLoading.load(), 0);
    waitForWorker();

    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (product->getThumbnailImage().isNull());

    // The next ask starts a new job, which finds the cover the first one cached.
    product->getThumbnail (worker(), [&] { ++calls; });
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return calls == 1; }));
    EXPECT_TRUE (product->getThumbnailImage().isValid());
    EXPECT_EQ (server.getHits ("/store/covers/slow.png"), 1);
}

TEST_F (StoreProductCoversTest, onlyAPictureOfASuccessfulReplyBecomesACoverAndIsCached)
{
    const auto png = pngBytes();
    const auto gif = std::string ("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

    auto reply = [] (int status, std::string body, Delivery delivery = Delivery::whole)
    {
        Reply r;
        r.status = status;
        r.body = std::move (body);
        r.delivery = delivery;
        return r;
    };

    const struct { const char* name; Reply reply; bool cover; } cases[] = {
        { "png",              reply (200, png),                                        true },
        { "not found",        reply (404, "<html><body>Not found</body></html>"),      false },
        { "png error body",   reply (500, png),                                        false },
        { "html as 200",      reply (200, "<html><body>Maintenance</body></html>"),    false },
        { "truncated png",    reply (200, png.substr (0, png.size() / 2)),             false },
        { "cut short",        reply (200, png, Delivery::cutMidway),                   false },
        { "50 MB body",       reply (200, png + std::string (50 * 1024 * 1024, 'x')),  false },
        { "20000 x 20000",    reply (200, pngHeaderClaiming (20000, 20000)),           false },
        { "gif",              reply (200, gif),                                        false },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = "/covers/" + std::to_string (++index) + ".png";
        route ("GET", path, c.reply);

        // Both roads: the tiles' job and the detail view's load.
        auto tileProduct = productWithCover (path);
        int calls = 0;
        tileProduct->getThumbnail (worker(), [&] { ++calls; });
        waitForWorker();
        EXPECT_EQ (calls, c.cover ? 1 : 0);
        EXPECT_EQ (tileProduct->getThumbnailImage().isValid(), c.cover);

        auto detailProduct = productWithCover (path);
        EXPECT_EQ (detailProduct->getThumbnailNow().isValid(), c.cover);

        const auto cacheFile = getCoverCacheFile (tileProduct->thumbnail);
        EXPECT_EQ (cacheFile.existsAsFile(), c.cover);
        EXPECT_EQ (getThumbnailCacheFolder().getNumberOfChildFiles (juce::File::findFiles), c.cover ? 1 : 0);
        EXPECT_EQ (server.getHits ("/store" + path), c.cover ? 1 : 2);   // a refused cover is asked for again

        getThumbnailCacheFolder().deleteRecursively();
    }
}

TEST_F (StoreProductCoversTest, aCoverThatNeverDecodesIsLoggedOnce)
{
    const vltest::LogCapture log;
    Reply gif;
    gif.body = std::string ("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    route ("GET", "/covers/once.gif", gif);
    auto product = productWithCover ("/covers/once.gif");

    for (int i = 0; i < 3; ++i)
    {
        product->getThumbnail (worker(), {});
        waitForWorker();
    }

    EXPECT_EQ (server.getHits ("/store/covers/once.gif"), 3);
    EXPECT_EQ (log.count ("Store cover not cached, it is no readable PNG or JPEG picture: " + product->thumbnail), 1);
    EXPECT_TRUE (product->getThumbnailImage().isNull());
}

TEST_F (StoreProductCoversTest, aCachedFileThatDoesNotDecodeIsDeletedAndFetchedAgain)
{
    serveCover ("/covers/b.png", pngBytes());

    for (const bool tileRoad : { true, false })
    {
        SCOPED_TRACE (tileRoad ? "tile" : "detail");
        auto product = productWithCover ("/covers/b.png");
        const auto cacheFile = getCoverCacheFile (product->thumbnail);
        ASSERT_TRUE (cacheFile.replaceWithText ("<html>an error page an older version kept</html>"));

        if (tileRoad)
        {
            int calls = 0;
            product->getThumbnail (worker(), [&] { ++calls; });
            ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return calls == 1; }));
        }

        EXPECT_TRUE (product->getThumbnailNow().isValid());

        juce::MemoryBlock cached;
        ASSERT_TRUE (cacheFile.loadFileAsData (cached));
        EXPECT_EQ (cached, juce::MemoryBlock (pngBytes().data(), pngBytes().size()));
    }

    EXPECT_EQ (server.getHits ("/store/covers/b.png"), 2);
}

TEST_F (StoreProductCoversTest, addressesThatAreNotHttpAreNeverRead)
{
    serveCover ("/covers/c.png", pngBytes());
    const auto local = getThumbnailCacheFolder().getSiblingFile ("local.png");
    ASSERT_TRUE (local.replaceWithData (pngBytes().data(), pngBytes().size()));

    for (const auto& address : { juce::URL (local).toString (false),
                                 server.address ("/store/covers/c.png").replace ("http://", "ftp://"),
                                 local.getFullPathName(),
                                 juce::String() })
    {
        SCOPED_TRACE (address);
        auto product = std::make_shared<VLStoreProduct>();
        product->thumbnail = address;

        int calls = 0;
        EXPECT_EQ (product->getThumbnail (worker(), [&] { ++calls; }), getLoadingPlaceholderImage());
        waitForWorker();
        EXPECT_EQ (calls, 0);
        EXPECT_TRUE (product->getThumbnailNow().isNull());
        EXPECT_EQ (product->thumbnailLoading.load(), 0);
    }

    EXPECT_EQ (server.getHits ("/store/covers/c.png"), 0);
}

TEST_F (StoreProductCoversTest, theDetailViewsLoadGivesUpOnASlowServerInsteadOfHangingItsThread)
{
    // A body that keeps trickling in fast enough for the stall time-out: only the bound ends it.
    const vltest::ScopedEnvironmentVariable patient { "VL_STORE_TIMEOUT_SECONDS", "600" };
    Reply slow;
    slow.body = pngBytes() + std::string (200000, 'x');
    slow.delivery = Delivery::trickled;
    slow.chunkBytes = 64;
    slow.pauseMs = 10;
    route ("GET", "/covers/slow.png", slow);

    auto product = productWithCover ("/covers/slow.png");
    EXPECT_TRUE (product->getThumbnailNow().isNull());
    EXPECT_FALSE (getCoverCacheFile (product->thumbnail).exists());
    EXPECT_EQ (server.getHits ("/store/covers/slow.png"), 1);
}
