/*
 * Exercises the main view's background on its own: a colour, a blurred copy across the screen and
 * a sharp, faded copy at the panel's place. The fixture edits the processor's UI tree, calls
 * loadImage() with a chosen screen height and paints into a transparent picture, so an untouched
 * pixel reads alpha 0. The height has to be set before loading, because the faded copy is made
 * then, while the scroll offset and the hide flag act at paint time. Image files are written into
 * a temporary folder that serves as the preset's.
 */
#include "ui/performance/background/VLMainViewBackground.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/background/VLImageBlur.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <zlib.h>

using namespace vltest::panel;

namespace
{
class VLMainViewBackgroundTest : public VLPerformanceTest
{
protected:
    VLMainViewBackgroundTest()
    {
        processor.fileManager.presetFolder = presetFolder;
        presetFolder.createDirectory();
        // A ValueTree is a handle to shared data, so properties set on ui are also seen through
        // the processor's tree.
        ui = processor.instrument.uiTree;
        ui.setProperty (VLIds::width, 400, nullptr);
        ui.setProperty (VLIds::height, 300, nullptr);
        ui.appendChild (juce::ValueTree (VLIds::tab), nullptr);
        // Narrower than the design width: the panel shows at scale 1.
        screen.setSize (390, 400);
        screen.addAndMakeVisible (view);
    }

    void load (const juce::String& path)
    {
        ui.setProperty (VLIds::bgImage, path, nullptr);
        // The path travels in the tree, and screenHeight decides whether the copy fades, so a test
        // that needs another height sets it before calling load().
        background.loadImage (ui, processor.fileManager, screenHeight);
    }

    juce::Image paintScreen (int width = 500, int height = 400)
    {
        // Tests change the tree after the fixture is built, so the view is rebuilt before paint()
        // is given both.
        view.rebuild();
        juce::Image picture (juce::Image::ARGB, width, height, true);
        juce::Graphics g (picture);
        background.paint (g, picture.getBounds(), ui, view);
        return picture;
    }

    // Drops what the view asks for, so a scroll offset reaches the background only when a test
    // sets it directly.
    struct NoHost : public VLPerformanceViewHost
    {
        bool isBarebonesLayout() const override             { return false; }
        void setBackgroundScrollOffset (juce::Point<int>) override {}
        void showMidiLearnMenu (int, const juce::ValueTree&) override {}
    };

    // The order of declaration matters: presetFolder is built from temp, and view refers to
    // processor and host. Destruction runs in reverse, so view goes before the screen that
    // contains it, and temp goes last.
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    juce::ValueTree ui;
    NoHost host;
    juce::Component screen;
    VLPerformanceView view { processor, host };
    VLMainViewBackground background;
    int screenHeight = 600;
    juce::File presetFolder = temp.getChildFile ("Preset");
};

juce::uint8 alphaAt (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y).getAlpha(); }
} // namespace

TEST_F (VLMainViewBackgroundTest, TheFadeTouchesOnlyTheLast200RowsOfAnImageShorterThanTheScreen)
{
    // A firstFadedRow equal to the image height means that no row fades.
    struct Case { int imageHeight, screenHeight, firstFadedRow; };
    // A 300-pixel image on a 600-pixel screen fades rows 100..299; a 150-pixel one starts
    // half-way into the fade; an image as high as the screen, or higher, is not faded.
    const Case cases[] = { { 300, 600, 100 }, { 150, 600, 0 }, { 600, 600, 600 }, { 700, 600, 700 }, { 300, 0, 300 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.imageHeight) + " on " + juce::String (c.screenHeight));
        juce::Image image (juce::Image::ARGB, 3, c.imageHeight, false);
        image.clear (image.getBounds(), juce::Colours::white);

        VLMainViewBackground::fadeBottomRows (image, c.screenHeight);

        for (int y = 0; y < c.imageHeight; ++y)
        {
            if (y < c.firstFadedRow)
            {
                ASSERT_EQ (alphaAt (image, 1, y), 255) << "row " << y;
                continue;
            }

            // Row i of the fade keeps (200 - i) / 200 of its alpha, as multiplyAlphaAt does.
            const auto i = y - (c.imageHeight - 200);
            // For the 150-pixel image i is already 50 at row 0, which keeps 150 / 200 of its
            // alpha; for the 300-pixel one i is 0 at row 100, which still keeps 255.
            juce::PixelARGB expected (255, 255, 255, 255);
            expected.multiplyAlpha ((float) (200 - i) / 200.0f);
            ASSERT_EQ (alphaAt (image, 1, y), expected.getAlpha()) << "row " << y;
        }
    }

    // A fixed number beside the formula: the last row has i = 199 and keeps 1 / 200 of 255, which
    // is 1.275 and truncates to 1.
    EXPECT_EQ (alphaAt ([] { juce::Image i (juce::Image::ARGB, 1, 300, false);
                             i.clear (i.getBounds(), juce::Colours::white);
                             VLMainViewBackground::fadeBottomRows (i, 600);
                             return i; }(), 0, 299), 1);

    juce::Image rgb (juce::Image::RGB, 2, 300, false);
    rgb.clear (rgb.getBounds(), juce::Colours::red);
    VLMainViewBackground::fadeBottomRows (rgb, 600);
    EXPECT_EQ (rgb.getPixelAt (0, 299), juce::Colours::red);
}

TEST_F (VLMainViewBackgroundTest, LoadingMakesABlurredAndAFadedCopyAndKeepsTheOriginal)
{
    ASSERT_TRUE (writePng (makeGradientImage (juce::Image::ARGB, 240, 300), presetFolder.getChildFile ("Images/bg.png")));
    const auto original = juce::ImageFileFormat::loadFrom (presetFolder.getChildFile ("Images/bg.png"));

    load ("Images/bg.png");

    ASSERT_TRUE (background.getImage().isValid());
    EXPECT_EQ (background.getImagePath(), "Images/bg.png");
    EXPECT_EQ (background.getImageKey(), juce::MD5 (presetFolder.getChildFile ("Images/bg.png")));

    // Copied first because juce::Image objects share their pixels: blurring the returned image
    // directly would alter the one the background holds.
    auto blurred = background.getImage().createCopy();
    VLImageBlur::blur (blurred);
    EXPECT_EQ (background.getBlurredImage().getPixelAt (17, 150), blurred.getPixelAt (17, 150));
    EXPECT_EQ (background.getBlurredImage().getPixelAt (230, 5), blurred.getPixelAt (230, 5));

    // The faded copy is private: the original (and the cache's image) keep their alpha.
    EXPECT_EQ (background.getImage().getPixelAt (5, 299), original.getPixelAt (5, 299));
    // With 300 rows on a 600-pixel screen the fade starts at row 100, so row 299 is nearly
    // transparent and row 99 is the last one before the fade.
    EXPECT_LT (alphaAt (background.getFadedImage(), 5, 299), 5);
    EXPECT_EQ (background.getFadedImage().getPixelAt (5, 99), original.getPixelAt (5, 99));
    EXPECT_FALSE (background.getFadedImage().getPixelData() == background.getImage().getPixelData());
}

TEST_F (VLMainViewBackgroundTest, BackslashPathsLoadLikeSlashPathsAndRepeatedNoticesReuseTheImages)
{
    ASSERT_TRUE (writePng (makeGradientImage (juce::Image::ARGB, 64, 48), presetFolder.getChildFile ("Images/bg.png")));

    load ("Images\\bg.png");
    ASSERT_TRUE (background.getImage().isValid());
    EXPECT_EQ (background.getImagePath(), "Images/bg.png");
    // Identical pixel-data pointers show reuse; equal colours could also come from decoding and
    // blurring the file again.
    const auto* pixels = background.getImage().getPixelData();
    const auto* blurred = background.getBlurredImage().getPixelData();

    // The text differs from the stored path each time, so the file is checked again, and
    // being the same file it keeps the images and their copies.
    background.loadImage (ui, processor.fileManager, screenHeight);
    load ("Images/bg.png");
    EXPECT_EQ (background.getImage().getPixelData(), pixels);
    EXPECT_EQ (background.getBlurredImage().getPixelData(), blurred);
}

TEST_F (VLMainViewBackgroundTest, AnImageMissingBesideThePresetIsTakenFromTheLibraryRoot)
{
    const auto library = temp.getChildFile ("Library");
    ASSERT_TRUE (writePng (makeGradientImage (juce::Image::RGB, 30, 20), library.getChildFile ("Art/bg.png")));
    processor.fileManager.samplePath = library;

    // The preset folder holds no Art/bg.png, so the width of 30 checked below identifies the
    // library's file.
    load ("Art\\bg.png");

    ASSERT_TRUE (background.getImage().isValid());
    EXPECT_EQ (background.getImage().getWidth(), 30);
    EXPECT_EQ (background.getFadedImage().getFormat(), juce::Image::RGB);
}

TEST_F (VLMainViewBackgroundTest, PresetsABAndABringTheBackgroundBack)
{
    ASSERT_TRUE (writePng (makeGradientImage (juce::Image::ARGB, 400, 300), presetFolder.getChildFile ("x.png")));

    load ("x.png");
    ASSERT_TRUE (background.getImage().isValid());
    const auto withX = paintScreen();

    // An empty path drops the original and the blurred copy. The faded copy survives, so the empty
    // picture also shows that paint() does not draw this leftover.
    load ({});
    EXPECT_TRUE (background.getImage().isNull());
    EXPECT_TRUE (background.getBlurredImage().isNull());
    EXPECT_TRUE (background.getFadedImage().isValid());     // kept until another image comes
    EXPECT_EQ (vltest::ui::countPixels (paintScreen(), { 0, 0, 500, 400 }, vltest::ui::alphaAbove (0)), 0);

    load ("x.png");
    ASSERT_TRUE (background.getImage().isValid());
    ASSERT_TRUE (background.getBlurredImage().isValid());
    const auto again = paintScreen();

    for (const auto point : { juce::Point<int> (3, 3), juce::Point<int> (250, 100), juce::Point<int> (480, 390) })
        EXPECT_EQ (again.getPixelAt (point.x, point.y), withX.getPixelAt (point.x, point.y)) << point.toString();
}

TEST_F (VLMainViewBackgroundTest, BrokenImagesGiveNoImageWhileTheColourStillFills)
{
    const auto images = presetFolder.getChildFile ("Broken");
    images.getChildFile ("folder.png").createDirectory();
    images.getChildFile ("text.png").replaceWithText ("not an image");

    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (makeGradientImage (juce::Image::ARGB, 200, 100), png);
    images.getChildFile ("truncated.png").replaceWithData (png.getData(), png.getDataSize() / 2);

    // A well-formed header claiming 1 000 000 x 1 000 000 pixels: decoding it would ask
    // for terabytes.
    juce::MemoryBlock huge (png.getData(), png.getDataSize());
    auto* bytes = static_cast<juce::uint8*> (huge.getData());
    auto writeBigEndian = [bytes] (int offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = (juce::uint8) (value >> (24 - 8 * i));
    };
    // A PNG starts with an 8-byte signature and the IHDR chunk: length at offset 8, type at 12,
    // width at 16, height at 20, checksum at 29. 1000000 is 0x000F4240 and is stored as 00 0F 42
    // 40.
    writeBigEndian (16, 1000000);
    writeBigEndian (20, 1000000);
    // The checksum covers the type and 13 data bytes, 17 in all from offset 12; left stale, it
    // could get the file rejected before its size matters.
    writeBigEndian (29, (juce::uint32) crc32 (0, bytes + 12, 17));
    images.getChildFile ("enormous.png").replaceWithData (huge.getData(), huge.getSize());

    ui.setProperty (VLIds::bgColor, "#FF204060", nullptr);

    for (const auto* name : { "missing.png", "folder.png", "text.png", "truncated.png", "enormous.png" })
    {
        SCOPED_TRACE (name);
        // A valid image is loaded before each broken one, so a null image afterwards shows that
        // the failed load cleared it.
        ASSERT_TRUE (writePng (makeGradientImage (juce::Image::ARGB, 40, 40), presetFolder.getChildFile ("good.png")));
        load ("good.png");
        ASSERT_TRUE (background.getImage().isValid());

        load (juce::String ("Broken\\") + name);

        EXPECT_TRUE (background.getImage().isNull());
        EXPECT_TRUE (background.getBlurredImage().isNull());
        const auto picture = paintScreen();
        EXPECT_EQ (picture.getPixelAt (250, 200), juce::Colour (0xff204060));
        EXPECT_EQ (picture.getPixelAt (0, 0), juce::Colour (0xff204060));
    }
}

TEST_F (VLMainViewBackgroundTest, ColourTextsFillWithTheirHexadecimalDigits)
{
    struct Case { const char* text; juce::uint32 expected; };
    const Case cases[] = {
        { "#FF112233", 0xff112233 },
        { "ff112233", 0xff112233 },
        { "#112233", 0x00000000 },      // six digits leave alpha 0
        { "no digits", 0x00000000 },    // transparent black: nothing shows
        { "", 0x00000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ui.setProperty (VLIds::bgColor, c.text, nullptr);
        // No image is loaded, so the fill alone sets the pixel. A colour with alpha 0 leaves the
        // cleared picture as it was, which is why #112233 reads back as 0 and not as 0x00112233.
        const auto picture = paintScreen (20, 20);
        EXPECT_EQ (picture.getPixelAt (10, 10).getARGB(), c.expected);
    }
}

TEST_F (VLMainViewBackgroundTest, TheSharpCopySitsAtThePanelAndFollowsTheScroll)
{
    // Red on the left half, blue on the right: the sharp copy shows pure colours where
    // the panel lies, the blurred copy around it mixes them.
    juce::Image halves (juce::Image::ARGB, 400, 300, false);
    halves.clear ({ 0, 0, 200, 300 }, juce::Colours::red);
    halves.clear ({ 200, 0, 200, 300 }, juce::Colours::blue);
    ASSERT_TRUE (writePng (halves, presetFolder.getChildFile ("halves.png")));
    screenHeight = 300;     // as high as the image: no fade
    load ("halves.png");

    view.setBounds (50, 0, 400, 300);
    // The result tells whether the offset changed: the initial zero and the repeated value give
    // false.
    EXPECT_FALSE (background.setScrollOffset ({}));
    EXPECT_TRUE (background.setScrollOffset ({ 20, 30 }));
    EXPECT_FALSE (background.setScrollOffset ({ 20, 30 }));

    const auto picture = paintScreen();
    // The sharp copy starts at (50 - 20, -30).
    EXPECT_EQ (picture.getPixelAt (30 + 10, 100), juce::Colours::red);
    // The sharp copy spans x 30 to 429 and ends at row 269. Screen pixel (420, 100) shows image
    // pixel (390, 130), in the blue half, and (40, 269) shows the image's last row, 299.
    EXPECT_EQ (picture.getPixelAt (30 + 390, 100), juce::Colours::blue);
    EXPECT_EQ (picture.getPixelAt (30 + 10, 269), juce::Colours::red);
    // Row 350 lies below the sharp copy, so the blurred one shows here, and near the border of the
    // halves it must contain both colours.
    const auto below = picture.getPixelAt (250, 350);
    EXPECT_GT (below.getRed(), 20);
    EXPECT_GT (below.getBlue(), 20);
    EXPECT_EQ (below.getAlpha(), 255);

    background.hideBackground = true;
    EXPECT_EQ (vltest::ui::countPixels (paintScreen(), { 0, 0, 500, 400 }, vltest::ui::alphaAbove (0)), 0);
}
