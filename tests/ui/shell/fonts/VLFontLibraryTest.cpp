#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** Width of the text drawn in the font: the embedded faces differ in weight, so in width. */
float widthOf (const juce::Font& font)
{
    return font.getStringWidthFloat ("Vellichordium WWW 0123");
}

juce::Image drawText (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centred);
    return image;
}
} // namespace

TEST (VLFontLibrary, buildsThreeWorkSansFacesAndFourteenPixelFontsFromTheEmbeddedFiles)
{
    const auto* library = VLFontLibrary::getInstance();
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (library, VLFontLibrary::getInstance());

    EXPECT_EQ (library->getFamilyName(), "Work Sans");
    EXPECT_EQ (library->regularTypeface->getStyle(), "Regular");
    EXPECT_EQ (library->boldTypeface->getStyle(), "Bold");
    EXPECT_EQ (library->lightTypeface->getStyle(), "Light");

    for (const auto* font : { &library->regularFont, &library->boldFont, &library->lightFont })
    {
        EXPECT_FLOAT_EQ (font->getHeight(), 14.0f);
        EXPECT_FALSE (font->isUnderlined());
    }

    EXPECT_EQ (library->boldFont.getTypefacePtr(), library->boldTypeface);
    EXPECT_LT (widthOf (library->lightFont), widthOf (library->regularFont));
    EXPECT_LT (widthOf (library->regularFont), widthOf (library->boldFont));
}

TEST (VLFontLibrary, fontForWeightPicksBoldLightOrRegularAndFallsBackWithoutALibrary)
{
    const auto* library = VLFontLibrary::getInstance();

    const struct { int weight; const juce::Typeface* expected; } cases[] = {
        { 0, library->regularTypeface.get() },
        { 1, library->lightTypeface.get() },
        { 2, library->boldTypeface.get() },
        { 3, library->regularTypeface.get() },
        { -1, library->regularTypeface.get() },
        { 7, library->regularTypeface.get() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VLFontLibrary::fontForWeight (library, c.weight).getTypefacePtr().get(), c.expected) << "weight " << c.weight;

    // A null library (asked from inside its own construction) gives JUCE's default font.
    const auto fallback = VLFontLibrary::fontForWeight (nullptr, 2);
    EXPECT_FLOAT_EQ (fallback.getHeight(), 14.0f);
    EXPECT_EQ (fallback.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST (VLFontLibrary, aUserKeepsTheLibraryThroughDeleteInstanceUntilTheLastUserGoes)
{
    auto* first = VLFontLibrary::getInstance();

    {
        auto user = std::make_unique<VLFontLibrary::User>();
        VLFontLibrary::User secondUser;

        VLFontLibrary::deleteInstance();
        EXPECT_EQ (VLFontLibrary::getInstance(), first);

        user.reset();
        EXPECT_EQ (VLFontLibrary::getInstance(), first);
    }

    // The last user gone, the pending deletion happened; the next use builds a new library.
    auto* second = VLFontLibrary::getInstance();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getFamilyName(), "Work Sans");

    // Without users deleteInstance deletes at once.
    VLFontLibrary::deleteInstance();
    EXPECT_NE (VLFontLibrary::getInstance(), nullptr);
}

TEST (VLFontLibrary, threadsAskingAtOnceShareOneFinishedLibrary)
{
    // Editors of several plug-in instances may ask for it first from different threads.
    VLFontLibrary::deleteInstance();

    constexpr int numThreads = 8;
    std::atomic<bool> go { false };
    std::vector<const VLFontLibrary*> seen (numThreads, nullptr);
    std::vector<juce::String> families (numThreads);
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i]
        {
            while (! go.load())
                std::this_thread::yield();

            VLFontLibrary::User user;
            seen[(size_t) i] = VLFontLibrary::getInstance();

            if (seen[(size_t) i] != nullptr)
                families[(size_t) i] = seen[(size_t) i]->regularFont.getTypefaceName();
        });

    go = true;

    for (auto& thread : threads)
        thread.join();

    ASSERT_NE (seen[0], nullptr);

    for (int i = 0; i < numThreads; ++i)
    {
        EXPECT_EQ (seen[(size_t) i], seen[0]) << i;
        EXPECT_EQ (families[(size_t) i], "Work Sans") << i;
    }

    EXPECT_EQ (VLFontLibrary::getInstance(), seen[0]);
}

TEST (VLFontLibrary, boldStyleKeepsTheEmbeddedFamilyWhereJuceWouldLoseIt)
{
    const auto* library = VLFontLibrary::getInstance();
    auto regular = library->regularFont.withHeight (20.0f);
    regular.setUnderline (true);

    const auto bold = VLFontLibrary::withBoldStyle (regular);
    EXPECT_EQ (bold.getTypefacePtr(), library->boldTypeface);
    EXPECT_FLOAT_EQ (bold.getHeight(), 20.0f);
    EXPECT_TRUE (bold.isUnderlined());
    EXPECT_TRUE (bold.isBold());

    // JUCE's own boldened() forgets the typeface and, finding no installed Work Sans, would
    // draw in a fallback face; the look and feel maps the family back to the embedded faces.
    VLLookAndFeel lookAndFeel;
    const vltest::ui::ScopedDefaultLookAndFeel scoped (lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    EXPECT_EQ (regular.boldened().getTypefacePtr(), library->boldTypeface);
    EXPECT_EQ (VLFontLibrary::findEmbeddedTypeface (juce::Font ("Work Sans", "Light", 12.0f)), library->lightTypeface);
    EXPECT_EQ (VLFontLibrary::findEmbeddedTypeface (juce::Font ("DejaVu Sans", 12.0f, juce::Font::bold)), nullptr);

    // Drawn, the bold face leaves ink where the text is.
    EXPECT_GT (vltest::ui::countPixels (drawText (bold, "Bold"), { 0, 0, 200, 40 }, vltest::ui::alphaAbove (128)), 50);
    juce::Typeface::clearTypefaceCache();
}
