/*
 * Checks a graph component twice over: by the pixel getCurvePoint reports for a sample, and by
 * counting coloured pixels in a rendered image. Most tests use a 200 x 200 graph over 0..127,
 * whose 10 pixel margin leaves a plot of 180 x 180, and the expected positions are worked out here
 * from those numbers. makeVelocityGraph sets size and ranges first, and each test then changes
 * what it needs before rendering.
 */
#include "ui/browser/settings/VLGenericGraph.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
using VLGenericGraphTest = VLSettingsScreenTest;

/** Where the curve's sample i with value y lands on a 200 x 200 graph over 0..127. */
juce::Point<int> velocityGraphPixel (int i, float y)
{
    // Both coordinates are cut to whole pixels, not rounded. Sample 32 with value 32 gives x =
    // 5760 / 127 + 10 = 55 and y = 190 - 45.35 = 144.65, so 144.
    return { i * 180 / 127 + 10, (int) (y * (10.0f - 190.0f) / 127.0f + 190.0f) };
}

int yellowPixelsAround (const juce::Image& image, juce::Point<int> pixel)
{
    // Counts from 0 to 9. The callers ask for at least 2, which allows for smoothing and for the
    // cut to whole pixels.
    return countPixels (image, { pixel.x - 1, pixel.y - 1, 3, 3 }, isCurveYellow);
}

/** Over opaque black, so that edge pixels blend the same way in every probe. */
juce::Image render (VLGenericGraph& graph)
{
    return renderComponent (graph, juce::Colours::black);
}

void makeVelocityGraph (VLGenericGraph& graph)
{
    // The lower ends and the number of points keep their defaults. With 128 points over 0..127,
    // sample i lies exactly at x = i, which the tables below rely on.
    graph.xMax = 127.0f;
    graph.yMax = 127.0f;
    graph.setSize (200, 200);
}
} // namespace

TEST_F (VLGenericGraphTest, theCurvePassesThroughItsSamplesAtThePixelsTheFormulasGive)
{
    // The "steps" curve jumps between samples 63 and 64, from row 161 to row 34, so a sample read
    // one place off shows at once.
    const struct { const char* name; std::function<float (float)> curve; std::vector<std::pair<int, float>> samples; } cases[] = {
        { "identity", [] (float x) { return x; }, { { 0, 0.0f }, { 32, 32.0f }, { 64, 64.0f }, { 100, 100.0f }, { 127, 127.0f } } },
        { "falling", [] (float x) { return 127.0f - x; }, { { 0, 127.0f }, { 40, 87.0f }, { 127, 0.0f } } },
        { "steps", [] (float x) { return x < 64.0f ? 20.0f : 110.0f; }, { { 10, 20.0f }, { 63, 20.0f }, { 64, 110.0f }, { 120, 110.0f } } },
    };

    for (const auto& c : cases)
    {
        VLGenericGraph graph;
        makeVelocityGraph (graph);
        graph.setCurveFunction (c.curve);
        const auto image = render (graph);

        for (const auto& [i, y] : c.samples)
        {
            juce::Point<int> point;
            // The position is checked first by calculation and then in the image, so a failure
            // tells wrong placing from wrong painting.
            ASSERT_TRUE (graph.getCurvePoint (i, 200, 200, point));
            EXPECT_EQ (point, velocityGraphPixel (i, y)) << c.name << " sample " << i;
            EXPECT_GE (yellowPixelsAround (image, point), 2) << c.name << " sample " << i;
        }

        // Nothing yellow outside the plot's box.
        EXPECT_EQ (countPixels (image, { 0, 0, 200, 8 }, isCurveYellow), 0) << c.name;
        // The plot's box runs from 10 to 190. The strips end at 8 and start at 192, which leaves
        // two pixels for the width of the line.
        EXPECT_EQ (countPixels (image, { 0, 192, 200, 8 }, isCurveYellow), 0) << c.name;

        saveScreenshot (image, "generic-graph", c.name);
    }
}

TEST_F (VLGenericGraphTest, dotsAreTwoPixelSquaresWithNothingBetweenThem)
{
    VLGenericGraph graph;
    makeVelocityGraph (graph);
    graph.connectPoints = false;
    graph.numXPoints = 8;
    const auto image = render (graph);

    // Eight samples over 0..127, 180 / 7 pixels apart: square i covers (px - 1, py - 1) to (px, py).
    for (int i = 0; i < 8; ++i)
    {
        const auto x = 127.0f * (float) i / 7.0f;
        // No curve function is set, so the default one must return x itself. Sample 3 has x =
        // 54.43 and lands at 3 * 180 / 7 + 10 = 87 and 190 - 77.14 = 112 after cutting.
        const juce::Point<int> pixel { i * 180 / 7 + 10, (int) (x * -180.0f / 127.0f + 190.0f) };
        EXPECT_EQ (countPixels (image, { pixel.x - 1, pixel.y - 1, 2, 2 }, isCurveYellow), 4) << "sample " << i;
    }

    // The total equals the eight squares alone, so no line or stray pixel lies between them.
    EXPECT_EQ (countPixels (image, image.getBounds(), isCurveYellow), 8 * 4);
}

TEST_F (VLGenericGraphTest, axesGridAndCaptionsAreDrawnWhereTheirRectanglesAre)
{
    VLGenericGraph graph;
    makeVelocityGraph (graph);
    // An empty function switches the curve off, so only axes, grid and captions are left to count.
    graph.setCurveFunction ({});
    graph.xLabel = "Input";
    graph.yLabel = "Output";
    graph.title = "TIMBRE";
    const auto image = render (graph);

    // One-pixel white lines on pixel edges light two rows (or columns) at half strength.
    const auto white = [] (juce::Colour c) { return c.getRed() > 100 && c.getRed() == c.getBlue(); };
    // The area holds 160 x 2 = 320 pixels, so more than 300 means an almost unbroken line.
    EXPECT_GT (countPixels (image, { 20, 189, 160, 2 }, white), 300) << "x axis";
    EXPECT_GT (countPixels (image, { 9, 20, 2, 160 }, white), 300) << "y axis";
    // Text needs only a few bright pixels here, since the shapes of the letters depend on the
    // font.
    EXPECT_GT (countPixels (image, { 50, 8, 100, 20 }, white), 10) << "title";
    EXPECT_GT (countPixels (image, { 50, 170, 100, 20 }, white), 10) << "x caption";
    EXPECT_GT (countPixels (image, { 14, 10, 100, 20 }, white), 10) << "y caption";

    // Half-pixel grid lines at the quarters, x = 32 * 180 / 127 + 10 = 55 and
    // y = 190 - 180 * 32 / 127 = 145, faint grey; none between them.
    const auto grey = [] (juce::Colour c) { return c.getRed() > 8 && c.getRed() < 100 && c.getRed() == c.getBlue(); };
    EXPECT_GT (countPixels (image, { 54, 40, 2, 100 }, grey), 150);
    EXPECT_GT (countPixels (image, { 40, 144, 100, 2 }, grey), 150);
    // The area lies between the grid lines at 55 and 100 across and at 100 and 145 down.
    EXPECT_EQ (countPixels (image, { 60, 110, 30, 30 }, grey), 0);

    // The background is black at 0.55.
    EXPECT_NEAR (renderComponent (graph).getPixelAt (155, 35).getAlpha(), 140, 2);
    EXPECT_EQ (countPixels (image, image.getBounds(), isCurveYellow), 0);
}

TEST_F (VLGenericGraphTest, graphsThatCannotPlaceACurveDrawNoneAndNeverDivideByZero)
{
    // The spacing divides by the number of points less one, so a single point would give a divisor
    // of 0. Equal yMin and yMax do the same to the vertical scale.
    const struct { const char* name; std::function<void (VLGenericGraph&)> setUp; } cases[] = {
        { "no function", [] (VLGenericGraph& g) { g.setCurveFunction ({}); } },
        { "one point", [] (VLGenericGraph& g) { g.numXPoints = 1; g.numYPoints = 1; } },
        { "no points", [] (VLGenericGraph& g) { g.numXPoints = 0; g.numYPoints = 0; } },
        { "negative points", [] (VLGenericGraph& g) { g.numXPoints = -5; g.numYPoints = -5; } },
        { "empty value range", [] (VLGenericGraph& g) { g.yMin = 5.0f; g.yMax = 5.0f; } },
        { "values that are no numbers", [] (VLGenericGraph& g) { g.setCurveFunction ([] (float) { return std::nanf (""); }); } },
        { "infinite values", [] (VLGenericGraph& g) { g.setCurveFunction ([] (float) { return INFINITY; }); } },
    };

    for (const auto& c : cases)
    {
        VLGenericGraph graph;
        makeVelocityGraph (graph);
        // Must come after makeVelocityGraph, which would otherwise set yMax back to 127 and undo
        // the empty value range.
        c.setUp (graph);
        const auto image = render (graph);
        EXPECT_EQ (countPixels (image, image.getBounds(), isCurveYellow), 0) << c.name;
    }

    // Two points and three grid lines each way still draw (quarters of less than one step).
    VLGenericGraph small;
    makeVelocityGraph (small);
    small.numXPoints = 2;
    small.numYPoints = 3;
    // Two points make one diagonal across the 180 pixel plot, well over the 100 pixels asked for.
    EXPECT_GT (countPixels (render (small), { 0, 0, 200, 200 }, isCurveYellow), 100);

    // Values far beyond the range are drawn (off the box), not wrapped.
    VLGenericGraph huge;
    makeVelocityGraph (huge);
    // Samples 0 to 63 scale to a row far outside the range of int, so the value must be limited
    // before it is converted.
    huge.setCurveFunction ([] (float x) { return x < 64.0f ? 1.0e30f : x; });
    juce::Point<int> point;
    ASSERT_TRUE (huge.getCurvePoint (0, 200, 200, point));
    // Large values lie above the plot, so the row must be far negative. A wrapped number could
    // come out on the wrong side.
    EXPECT_LT (point.y, -1000);
    // The samples from 64 on are ordinary and must still be drawn.
    EXPECT_GT (countPixels (render (huge), { 0, 0, 200, 200 }, isCurveYellow), 20);
}
