#pragma once

#include "store/VLStoreClientTest.h"

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"

/** What the store page's tests share: a store client on a loopback server, the program's
    look and feel, and products whose covers the server serves as small pictures, each of
    a colour of its own. */
namespace vltest
{
class StorePageTest : public StoreClientTest
{
protected:
    VLLookAndFeel lookAndFeel;
    ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };

    /** The colour of product i's cover. */
    static juce::Colour coverColour (int i)
    {
        return juce::Colour::fromHSV ((float) (i % 12) / 12.0f, 0.6f, 0.5f + 0.04f * (float) (i / 12), 1.0f);
    }

    static std::string coverPng (juce::Colour colour)
    {
        juce::Image image (juce::Image::RGB, 40, 40, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return std::string ((const char*) out.getData(), out.getDataSize());
    }

    /** The server answers "/store/covers/<i>.png" with product i's picture, after the delay. */
    juce::String serveCover (int i, int delayMs = 0)
    {
        Reply reply;
        reply.body = coverPng (coverColour (i));
        reply.delayMs = delayMs;
        reply.headers = { { "Content-Type", "image/png" } };
        const auto path = "/covers/" + std::to_string (i) + ".png";
        route ("GET", path, reply);
        return server.address ("/store" + juce::String (path));
    }

    /** Products "Product 01" ... with covers served by the server, sort orders counting down. */
    juce::Array<std::shared_ptr<VLStoreProduct>> makeProducts (int count, int coverDelayMs = 0)
    {
        juce::Array<std::shared_ptr<VLStoreProduct>> made;

        for (int i = 0; i < count; ++i)
        {
            auto product = std::make_shared<VLStoreProduct>();
            product->id = juce::String (100 + i);
            product->title = "Product " + juce::String (i + 1).paddedLeft ('0', 2);
            product->publisherName = "Maker " + juce::String (i % 3);
            product->price = "$" + juce::String (i + 1) + ".99";
            product->priceRaw = (float) i + 1.99f;
            product->sortOrder = count - i;
            product->thumbnail = serveCover (i, coverDelayMs);
            made.add (product);
        }

        return made;
    }

    /** Whether the image is product i's cover (its centre pixel). */
    static bool showsCover (const juce::Image& image, int i)
    {
        return image.isValid() && image.getWidth() == 40 && image.getPixelAt (20, 20) == coverColour (i);
    }
};
} // namespace vltest
