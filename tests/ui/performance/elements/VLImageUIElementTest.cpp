/*
 * Checks how an image element finds, places, fades and updates its picture. Each test writes small
 * files into a preset folder or a library folder, builds an element from a property node and then
 * reads the element's state or the pixels it renders. The node stays connected after the build:
 * changes made on the message thread act at once, while those from another thread wait until
 * messages are pumped. The fixture sets both folders before any element is built, since the paths
 * in the nodes are looked up there.
 */
#include "ui/performance/elements/VLImageUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <sys/stat.h>

#include <thread>

using namespace vltest::ui;

namespace
{
// A ValueTree is a handle to shared data, so a test that keeps the returned node can change it
// later and the element sees the change.
juce::ValueTree imageNode (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree result (VLIds::image);

    for (const auto& [name, value] : properties)
        result.setProperty (name, value, nullptr);

    return result;
}

// Opaque white by default, so the alpha found in a rendering comes from the element's opacity
// alone.
juce::Image solidImage (int width, int height, juce::Colour colour = juce::Colours::white)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

class VLImageUIElementTest : public VLPerformanceTest
{
protected:
    VLImageUIElementTest()
    {
        processor.fileManager.presetFolder = temp.getChildFile ("Preset");
        processor.fileManager.samplePath = temp.getChildFile ("Library");
        // JUCE's image cache is shared by the whole process, so unused entries left by earlier
        // tests are dropped before each test.
        juce::ImageCache::releaseUnusedImages();
    }

    /** An image element set up from its node as the tab's builder does, 100 x 100. */
    VLImageUIElement& build (const juce::ValueTree& node)
    {
        // Held by unique_ptr, so a reference returned earlier stays valid when the vector grows.
        elements.push_back (std::make_unique<VLImageUIElement> (processor.fileManager, &showBoxes));
        auto& element = *elements.back();
        element.setState (node);
        // Passed on without clamping; a missing property counts as 1.0, and the conversion to
        // double also accepts a number given as text.
        element.setOpacity ((float) (double) node.getProperty (VLIds::opacity, 1.0));
        element.setBounds (0, 0, 100, 100);
        return element;
    }

    void writePng (const juce::String& relativePath, const juce::Image& image)
    {
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE (vltest::panel::writePng (image, temp.getChildFile ("Preset").getChildFile (relativePath)));
    }

    // The elements are built with the file manager and the address of showBoxes, so they are
    // declared last and destroyed first.
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    bool showBoxes = false;
    std::vector<std::unique_ptr<VLImageUIElement>> elements;
};
} // namespace

TEST_F (VLImageUIElementTest, PreservedImagesAreCentredAndOnlyShrunkStretchedOnesFill)
{
    writePng ("small.png", solidImage (40, 20));
    writePng ("large.png", solidImage (400, 200));

    struct Case { const char* path; const char* mode; juce::Rectangle<int> drawn; };
    // In the 100 x 100 box the small image stays 40 x 20 at ((100 - 40) / 2, (100 - 20) / 2) =
    // (30, 40). The large one shrinks by 100 / 400 to 100 x 50 and lies at y = 25. The mode
    // ignores case and surrounding spaces, and an unknown word such as "fit" acts like "preserve".
    const Case cases[] = {
        { "small.png", nullptr, { 30, 40, 40, 20 } },
        { "large.png", nullptr, { 0, 25, 100, 50 } },
        { "small.png", "preserve", { 30, 40, 40, 20 } },
        { "small.png", " Stretch ", { 0, 0, 100, 100 } },
        { "large.png", "stretch", { 0, 0, 100, 100 } },
        { "small.png", "fit", { 30, 40, 40, 20 } },
    };

    for (const auto& c : cases)
    {
        auto node = imageNode ({ { VLIds::path, c.path } });

        // A null mode leaves the property out altogether, which tests the default.
        if (c.mode != nullptr)
            node.setProperty (VLIds::aspectRatioMode, c.mode, nullptr);

        auto& element = build (node);
        const auto drawn = boundsOfPixels (renderComponent (element), alphaAbove (128));
        EXPECT_EQ (drawn, c.drawn) << node.toXmlString();
    }
}

TEST_F (VLImageUIElementTest, OpacityIsClampedAndFollowed)
{
    writePng ("white.png", solidImage (10, 10));

    struct Case { juce::var opacity; int alpha; };
    // The alpha is 255 times the opacity after clamping to 0 to 1: 0.5 gives 127.5 and 0.25 gives
    // 63.75, hence the tolerance of 1 in the comparison.
    const Case cases[] = { { {}, 255 }, { 1.7, 255 }, { 0.5, 128 }, { -1, 0 }, { "0.25", 64 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opacity.toString());
        // Stretching the 10 x 10 image over the box puts the sampled centre pixel far from the
        // image's edges.
        auto node = imageNode ({ { VLIds::path, "white.png" }, { VLIds::aspectRatioMode, "stretch" } });

        if (! c.opacity.isVoid())
            node.setProperty (VLIds::opacity, c.opacity, nullptr);

        auto& element = build (node);
        EXPECT_NEAR (renderComponent (element).getPixelAt (50, 50).getAlpha(), c.alpha, 1);

        // Followed: a later change applies at once on the message thread.
        node.setProperty (VLIds::opacity, 0.5, nullptr);
        // In the case that starts at 0.5 the write changes nothing, and the value simply has to
        // stay.
        EXPECT_FLOAT_EQ (element.getOpacity(), 0.5f);
    }
}

TEST_F (VLImageUIElementTest, PathsThatNameNoUsableImageGiveNoneAndSlashesCountTheSame)
{
    writePng ("Images/knob.png", solidImage (8, 8));
    const auto preset = temp.getChildFile ("Preset");

    // Cut short after its header; a header claiming 20 000 x 20 000 pixels; text.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (solidImage (64, 64, juce::Colours::red), png);
    auto truncated = png.getMemoryBlock();
    // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 bytes into the
    // next chunk.
    truncated.setSize (40);
    ASSERT_TRUE (preset.getChildFile ("Images/truncated.png").replaceWithData (truncated.getData(), truncated.getSize()));
    auto huge = png.getMemoryBlock();
    const juce::uint8 side[] = { 0, 0, 0x4e, 0x20 };     // 20 000, big-endian
    // The width starts at byte 16, after the 8 signature bytes, the chunk's length and its type;
    // the height follows at byte 20.
    huge.copyFrom (side, 16, 4);
    huge.copyFrom (side, 20, 4);
    ASSERT_TRUE (preset.getChildFile ("Images/huge.png").replaceWithData (huge.getData(), huge.getSize()));
    ASSERT_TRUE (preset.getChildFile ("Images/notes.png").replaceWithText ("not a picture"));
    ASSERT_TRUE (preset.getChildFile ("Images/folder.png").createDirectory());
    // A pipe stands for a file that cannot be read (the tests may run as root).
    ASSERT_EQ (mkfifo (preset.getChildFile ("Images/pipe.png").getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a pipe for reading in the usual way blocks while nobody writes to it, so a loader
    // that simply opened this one would hang the test.
    for (const auto* path : { "Images/missing.png", "Images/folder.png", "Images/truncated.png", "Images/huge.png",
                              "Images/notes.png", "Images/pipe.png", "Images", "" })
    {
        auto& element = build (imageNode ({ { VLIds::path, path } }));
        EXPECT_TRUE (element.getImage().isNull()) << path;
        EXPECT_EQ (countPixels (renderComponent (element), { 0, 0, 100, 100 }, alphaAbove (0)), 0) << path;
    }

    // Backslashes load the same file; the same path again, either way, reads nothing.
    auto node = imageNode ({ { VLIds::path, "Images\\knob.png" } });
    auto& element = build (node);
    ASSERT_TRUE (element.getImage().isValid());
    ASSERT_TRUE (preset.getChildFile ("Images/knob.png").deleteFile());
    // With the file deleted and the cache cleared, the image can stay valid below only if the
    // element keeps it and does not load again.
    juce::ImageCache::releaseUnusedImages();

    node.setProperty (VLIds::path, "Images/knob.png", nullptr);
    EXPECT_TRUE (element.getImage().isValid());
    // A path that really differs is loaded, and its failure clears the old image instead of
    // leaving it on show.
    node.setProperty (VLIds::path, "Images/truncated.png", nullptr);
    EXPECT_TRUE (element.getImage().isNull());
}

// The image widths tell which folder an image came from: 12 for the library and 30 for the
// preset's own.
TEST_F (VLImageUIElementTest, AnImageNotReadableBesideThePresetIsLookedForInTheLibrary)
{
    ASSERT_TRUE (vltest::panel::writePng (solidImage (12, 6), temp.getChildFile ("Library/Images/shared.png")));
    ASSERT_TRUE (vltest::panel::writePng (solidImage (12, 6), temp.getChildFile ("Library/Images/own.png")));
    ASSERT_TRUE (vltest::panel::writePng (solidImage (12, 6), temp.getChildFile ("Library/Images/broken.png")));
    writePng ("Images/own.png", solidImage (30, 6));
    // The file exists beside the preset but does not decode, and the search has to go on to the
    // library all the same.
    ASSERT_TRUE (temp.getChildFile ("Preset/Images/broken.png").replaceWithText ("damaged"));

    // Beside the preset: nothing, its own image, a damaged file.
    const std::pair<const char*, int> cases[] = { { "Images\\shared.png", 12 }, { "Images/own.png", 30 }, { "Images/broken.png", 12 } };

    for (const auto& [path, width] : cases)
        EXPECT_EQ (build (imageNode ({ { VLIds::path, path } })).getImage().getWidth(), width) << path;
}

TEST_F (VLImageUIElementTest, PathVisibleAndOpacityFollowTheNodeOnlyOnTheMessageThread)
{
    writePng ("a.png", solidImage (10, 10, juce::Colours::red));
    writePng ("b.png", solidImage (20, 10, juce::Colours::blue));
    auto node = imageNode ({ { VLIds::path, "a.png" }, { VLIds::tooltip, "Badge" }, { VLIds::aspectRatioMode, "stretch" } });
    auto& element = build (node);
    // A JUCE component starts out invisible and build does not apply visibility, so without this
    // line the check before the message loop would fail.
    element.setVisible (true);
    EXPECT_EQ (element.getKind(), 4);
    EXPECT_EQ (element.getTooltip(), "Badge");

    // The join means all five writes are done before the first check, so old values seen below
    // show that the changes are waiting, not that the thread is late.
    std::thread ([&] {
        node.setProperty (VLIds::path, "b.png", nullptr);
        node.setProperty (VLIds::opacity, 0.25, nullptr);
        node.setProperty (VLIds::visible, false, nullptr);
        node.setProperty (VLIds::tooltip, "Other", nullptr);
        node.setProperty (VLIds::aspectRatioMode, "preserve", nullptr);
    }).join();

    EXPECT_EQ (element.getImage().getWidth(), 10);
    EXPECT_FLOAT_EQ (element.getOpacity(), 1.0f);
    EXPECT_TRUE (element.isVisible());

    // The wait is for the image alone. Opacity and visibility are checked right after it, so they
    // must have arrived by the time the new image shows.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return element.getImage().getWidth() == 20; }));
    EXPECT_FLOAT_EQ (element.getOpacity(), 0.25f);
    EXPECT_FALSE (element.isVisible());
    // Tooltip and placement stay as built.
    EXPECT_EQ (element.getTooltip(), "Badge");
    // The node now says "preserve", yet the placement chosen at build time remains.
    EXPECT_EQ (element.getPlacement().getFlags(), juce::RectanglePlacement::stretchToFit);

    // Passive: clicks go through it.
    bool selfIntercepts = true, childrenIntercept = true;
    element.getInterceptsMouseClicks (selfIntercepts, childrenIntercept);
    EXPECT_FALSE (selfIntercepts);
    EXPECT_FALSE (childrenIntercept);
}
