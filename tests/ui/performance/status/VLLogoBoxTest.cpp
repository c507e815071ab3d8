/*
 * Renders the logo box at 80 x 45 and checks the panel fill and the logo's place and size by its
 * pixels.
 */
#include "ui/performance/status/VLLogoBox.h"
#include "ui/performance/artwork/VLMainViewImages.h"

#include "../VLPerformanceTestFixture.h"

using namespace vltest::ui;

TEST_F (VLPerformanceTest, TheLogoIsCentredAt26By25OnThePanelFill)
{
    const auto logo = VLMainViewImages::logo();
    ASSERT_EQ (logo.getBounds(), juce::Rectangle<int> (0, 0, 60, 57));
    EXPECT_TRUE (logo.hasAlphaChannel());

    VLLogoBox box;
    // The logo's area starts at (80 - 26) / 2 = 27 and (45 - 25) / 2 = 10. Scaling 60 x 57 by 26 /
    // 60 gives 26 x 24.7, which fits.
    box.setSize (80, 45);
    const auto image = renderComponent (box, juce::Colours::black);
    saveScreenshot (box, "status", "logo");

    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::black.overlaidWith (juce::Colour (0x8c000000)));

    // The mark keeps its proportions inside (27, 10, 26, 25) and draws nothing outside it.
    const auto mark = boundsOfPixels (image, differsFrom (image.getPixelAt (1, 1), 20));
    ASSERT_FALSE (mark.isEmpty());
    EXPECT_TRUE (juce::Rectangle<int> (27, 10, 26, 25).contains (mark)) << mark.toString();
    // Leaves room for faint edge pixels that hardly differ from the fill.
    EXPECT_GE (mark.getWidth(), 22);
    EXPECT_NEAR (mark.getCentreX(), 40, 1);
    EXPECT_NEAR (mark.getCentreY(), 22, 1);
}
