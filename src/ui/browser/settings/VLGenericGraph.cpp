/*
 * Plots sampled values of a function inside a fixed inset. paint draws the box, captions and axes
 * first, then the grid, then the curve, so later layers cover earlier ones. getCurvePoint turns a
 * sample index into a pixel position, and paintCurve joins or dots those positions. Grid and curve
 * both space their positions by the sample count less one, which keeps them aligned.
 */
#include "ui/browser/settings/VLGenericGraph.h"

#include "ui/shell/fonts/VLFontLibrary.h"

#include <cmath>

namespace
{
// The plot area keeps 10 pixels clear on every side.
constexpr int inset = 10;
} // namespace

void VLGenericGraph::setCurveFunction (std::function<float (float)> function)
{
    // Moving the function in is followed by a repaint; assigning to the public fields directly
    // triggers none.
    curveFunction = std::move (function);
    repaint();
}

void VLGenericGraph::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    g.setColour (juce::Colours::white);

    if (title.isNotEmpty())
    {
        g.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (14.0f));
        g.drawText (title, 0, 8, w, 20, juce::Justification::centred, true);
    }

    g.drawLine ((float) inset, (float) (h - inset), (float) (w - inset), (float) (h - inset), 1.0f);
    g.drawLine ((float) inset, (float) inset, (float) inset, (float) (h - inset), 1.0f);

    g.setFont (VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (12.0f));

    if (xLabel.isNotEmpty())
        g.drawText (xLabel, w / 2 - 50, h - 30, 100, 20, juce::Justification::centred, true);

    if (yLabel.isNotEmpty())
        g.drawText (yLabel, 14, 10, 100, 20, juce::Justification::centredLeft, true);

    // Captions and axes rely on the white set above, and paintGrid changes the colour, so they
    // have to be drawn before it.
    paintGrid (g, w, h);
    paintCurve (g, w, h);
}

void VLGenericGraph::paintGrid (juce::Graphics& g, int w, int h) const
{
    g.setColour (juce::Colour (gridArgb));

    // Lines at every quarter of the sample count; the divisor n - 1 puts the fifth one a
    // sample step beyond the axis, as the curve's own spacing does.
    const auto quarterSteps = [] (int n, auto&& drawAt)
    {
        if (n < 2)
            return;

        // At least 1, because n / 4 is 0 for two or three samples and the loop would never
        // advance. With n = 128 the step is 32, giving lines at 0, 32, 64, 96 and 128.
        const auto step = juce::jmax (1, n / 4);

        for (int j = 0; j <= n; j += step)
            drawAt (j, n - 1);
    };

    quarterSteps (numXPoints, [&] (int j, int divisor)
    {
        const auto x = (float) (j * (w - 2 * inset) / divisor + inset);
        g.drawLine (x, (float) (h - inset), x, (float) inset, 0.5f);
    });

    quarterSteps (numYPoints, [&] (int k, int divisor)
    {
        const auto y = (float) ((h - inset) + (2 * inset - h) * k / divisor);
        g.drawLine ((float) inset, y, (float) (w - inset), y, 0.5f);
    });
}

bool VLGenericGraph::getCurvePoint (int i, int w, int h, juce::Point<int>& point) const
{
    const auto n = numXPoints;

    if (! canPlotCurve())
        return false;

    const auto x = xMin + (xMax - xMin) * (float) i / (float) (n - 1);
    const auto y = curveFunction (x);
    // The y axis points down, so the scale is negative: yMin lands on the bottom axis and yMax on
    // the top inset. For h = 120 and a range of 0 to 1, a value of 0.25 gives 0.25 * -100 + 110 =
    // 85.
    const auto row = (y - yMin) * (float) (inset - (h - inset)) / (yMax - yMin) + (float) (h - inset);

    if (! std::isfinite (row))
        return false;

    // Far outside the box is as good as anywhere outside it, and stays an int.
    point = { i * (w - 2 * inset) / (n - 1) + inset, (int) juce::jlimit (-1.0e6f, 1.0e6f, row) };
    return true;
}

bool VLGenericGraph::canPlotCurve() const
{
    // Guards the two divisions in getCurvePoint, by n - 1 and by yMax - yMin. A yMax below yMin
    // passes and turns the plot upside down.
    return curveFunction != nullptr && numXPoints >= 2 && yMax != yMin;
}

void VLGenericGraph::paintCurve (juce::Graphics& g, int w, int h) const
{
    if (! canPlotCurve())
        return;

    g.setColour (juce::Colour (curveArgb));

    juce::Point<int> previous;
    bool hasPrevious = false;

    for (int i = 0; i < numXPoints; ++i)
    {
        juce::Point<int> point;

        // A value that is no number breaks the line there.
        if (! getCurvePoint (i, w, h, point))
        {
            hasPrevious = false;
            continue;
        }

        if (! connectPoints)
            g.fillRect (point.x - 1, point.y - 1, 2, 2);
        else if (hasPrevious)
            g.drawLine (juce::Line<float> (previous.toFloat(), point.toFloat()), 2.0f);

        // Only a placed point becomes the start of the next segment, so no line bridges a gap.
        previous = point;
        hasPrevious = true;
    }
}
