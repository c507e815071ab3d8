#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small plot of one function over a range, on a dark box with two axes, a quarter
    grid and optional captions: the velocity and MPE settings screens show their curves
    with it. The owner sets the fields directly and repaints; setCurveFunction repaints
    by itself. Message thread only. */
class VLGenericGraph : public juce::Component
{
public:
    VLGenericGraph() = default;

    /** Replaces the plotted function and repaints. An empty function leaves the axes alone. */
    void setCurveFunction (std::function<float (float)> function);

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Where sample i of n lands, in pixels, for a graph of the given size; false when the
        point cannot be placed (fewer than two samples, an empty value range, a value that
        is no number). */
    bool getCurvePoint (int i, int width, int height, juce::Point<int>& point) const;

    /** Whether a curve is drawn at all: a function, at least two samples and a value range. */
    bool canPlotCurve() const;

    std::function<float (float)> curveFunction = [] (float x) { return x; };
    bool connectPoints = true;
    float xMin = 0.0f, xMax = 1.0f;
    float yMin = 0.0f, yMax = 1.0f;
    int numXPoints = 128;   // samples of the curve, and the basis of the vertical grid lines
    int numYPoints = 128;   // the basis of the horizontal grid lines
    juce::String xLabel, yLabel, title;

    static constexpr juce::uint32 curveArgb = 0xffffff00;
    static constexpr juce::uint32 gridArgb = 0xff555555;

private:
    void paintGrid (juce::Graphics&, int width, int height) const;
    void paintCurve (juce::Graphics&, int width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLGenericGraph)
};
