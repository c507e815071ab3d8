/*
 * Draws recent stereo samples as one line on a plain background. The timer only requests a
 * repaint; paint itself fetches the samples into left and right and builds the path from them, so
 * each repaint, whatever caused it, shows fresh data.
 */
#include "ui/performance/elements/VLOscilloscopeUIElement.h"

#include "engine/voices/VLScopeBuffer.h"
#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLValueParsers.h"
#include "ui/performance/view/VLPanelGeometry.h"

#include <cmath>

// paint asks for up to ringSize samples, so a larger ring would overrun left and right.
static_assert (VLScopeBuffer::ringSize == 2048, "the trace's copies hold one ring each");

VLOscilloscopeUIElement::VLOscilloscopeUIElement (const VLScopeBuffer& buffer, juce::ValueTree newNode,
                                                  const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag),
      scopeBuffer (buffer)
{
    kind = elementKind;
    ignoreMouseClicks();
    setState (std::move (newNode));
    startTimer (refreshIntervalMs);
}

VLOscilloscopeUIElement::~VLOscilloscopeUIElement()
{
    stopTimer();
}

void VLOscilloscopeUIElement::setState (juce::ValueTree newNode)
{
    VLUIElement::setState (std::move (newNode));
    backgroundColour = parseColour (node.getProperty (VLIds::backgroundColor, "#FF000000").toString());
    waveColour = parseColour (node.getProperty (VLIds::waveColor, "#FF00FF00").toString());
    lineThickness = VLPanelGeometry::readExtent (node[VLIds::lineThickness], defaultLineThickness);
    // Compared as text because the attribute may be a string or a boolean, which JUCE turns into
    // "1". The match is case-sensitive, so "True" leaves the line off.
    const auto centreLine = node.getProperty (VLIds::showCenterLine, "false").toString();
    showCentreLine = centreLine == "true" || centreLine == "1";
}

void VLOscilloscopeUIElement::refreshValue()
{
}

void VLOscilloscopeUIElement::timerCallback()
{
    repaint();
}

void VLOscilloscopeUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
    const auto width = getWidth(), height = getHeight();
    g.setColour (backgroundColour);
    g.fillRect (0, 0, width, height);

    if (width <= 0 || height <= 0)
        return;

    // The audio thread skips a block rather than wait while this copy holds the lock.
    const auto count = scopeBuffer.copyRecentSamples (left.data(), right.data(), juce::jmin (width, VLScopeBuffer::ringSize));
    const auto centreY = (float) height * 0.5f;

    if (showCentreLine)
    {
        g.setColour (waveColour.withAlpha ((juce::uint8) 0x40));
        g.drawHorizontalLine (juce::roundToInt (centreY), 0.0f, (float) width);
    }

    if (count <= 0)
        return;

    // The samples are spread over count - 1 gaps so that the last one lands on the right edge: 5
    // samples across 200 pixels lie 50 apart. A single sample would divide by zero, hence the
    // separate case.
    const auto step = count < 2 ? (float) width : (float) width / (float) (count - 1);
    // For a height of 200, centreY is 100 and a mono value of 1 lands at 100 - 90 = 10, while -1
    // lands at 190. Louder samples are not clamped and run out of the element.
    const auto pointAt = [&] (int i)
    {
        const auto mono = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
        // A sample that is not a number would spoil the whole path.
        return juce::Point<float> ((float) i * step, centreY - (std::isfinite (mono) ? mono : 0.0f) * (0.9f * centreY));
    };

    g.setColour (waveColour);

    if (count == 1)
    {
        // A path of one point strokes nothing: the single sample shows as a dot.
        g.fillEllipse (juce::Rectangle<float> (lineThickness, lineThickness).withCentre (pointAt (0)));
        return;
    }

    juce::Path trace;
    // Each point takes three entries in a JUCE path, a marker and two coordinates, so the loop
    // need not regrow the storage.
    trace.preallocateSpace (3 * count + 3);
    trace.startNewSubPath (pointAt (0));

    for (int i = 1; i < count; ++i)
        trace.lineTo (pointAt (i));

    g.strokePath (trace, juce::PathStrokeType (lineThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void VLOscilloscopeUIElement::resized()
{
}
