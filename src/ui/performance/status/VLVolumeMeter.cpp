/*
 * Polls peak levels and clip counters from a shared record and draws them as two bars with marks.
 * The timer runs for the meter's whole life, and timerCallback() alone changes the shown state.
 * paint() reads that state and never the record, so a repaint at any time shows the last poll.
 */
#include "ui/performance/status/VLVolumeMeter.h"

#include "engine/voices/VLScopeBuffer.h"

#include <cmath>

namespace
{
/** A peak as the bars can show it: a lost value (NaN) or a negative one is silence. */
float shownPeak (float peak)
{
    // NaN differs even from itself, so letting it through would make every poll look like a change
    // and repaint.
    return std::isnan (peak) || peak < 0.0f ? 0.0f : peak;
}

// Returns whether the mark needs a repaint. A new count refills the hold to 700 and skips the
// countdown for that poll. Each quiet poll then takes off 100, and the seventh reaches 0 and
// returns true once more, so the mark is erased. Several clips between two polls count as one.
bool tickClip (const std::atomic<int>& counter, int& lastSeen, int& holdMs)
{
    if (const auto count = counter.load (std::memory_order_relaxed); count != lastSeen)
    {
        lastSeen = count;
        holdMs = VLVolumeMeter::clipHoldMs;
        return true;
    }

    if (holdMs > 0)
    {
        holdMs = juce::jmax (0, holdMs - VLVolumeMeter::timerIntervalMs);
        return holdMs == 0;
    }

    return false;
}
} // namespace

VLVolumeMeter::VLVolumeMeter (const VLScopeBuffer* statusRecord)
    : record (statusRecord)
{
    startTimer (timerIntervalMs);
}

VLVolumeMeter::~VLVolumeMeter()
{
    stopTimer();
}

void VLVolumeMeter::timerCallback()
{
    if (record == nullptr)
        return;

    auto dirty = false;
    const auto left = shownPeak (record->levelLeft.load (std::memory_order_relaxed));
    const auto right = shownPeak (record->levelRight.load (std::memory_order_relaxed));

    if (left != shownLeft || right != shownRight)
    {
        shownLeft = left;
        shownRight = right;
        dirty = true;
    }

    // Both sides tick every time, so neither hold lasts longer than it should.
    const auto leftChanged = tickClip (record->clipCountLeft, lastClipCountLeft, clipHoldLeft);
    const auto rightChanged = tickClip (record->clipCountRight, lastClipCountRight, clipHoldRight);

    if (dirty || leftChanged || rightChanged)
        repaint();
}

void VLVolumeMeter::paint (juce::Graphics& g)
{
    // The look and feel is asked first, since findColour() asserts on a colour that was never set.
    g.fillAll (getLookAndFeel().isColourSpecified (juce::TextButton::buttonColourId)
                   ? getLookAndFeel().findColour (juce::TextButton::buttonColourId)
                   : juce::Colours::black);

    // Leaves 4 pixels above and below. Two 4 pixel bars with a 1 pixel gap make the 9 that are
    // centred.
    const auto d = (float) (getHeight() - 8);
    const auto x = (float) (getWidth() - 9) * 0.5f;
    const auto unlitColour = juce::Colours::white.withAlpha (0.5f);

    if (shownLeft == 0.0f && shownRight == 0.0f)
    {
        g.setColour (unlitColour);
        g.fillRect (x, 4.0f, 4.0f, d);
        g.fillRect (x + 5.0f, 4.0f, 4.0f, d);
        return;
    }

    const auto drawBar = [&] (float barX, float peak)
    {
        // Bars grow from the bottom: at height 48, d is 40, so a peak of 0.25 lights 10 pixels
        // from y = 34. A peak above 1 fills the bar.
        const auto lit = juce::jlimit (0.0f, 1.0f, peak) * d;
        const auto unlit = d - lit;

        if (unlit > 0.0f)
        {
            g.setColour (unlitColour);
            g.fillRect (barX, 4.0f, 4.0f, unlit);
        }

        g.setColour (juce::Colours::white);
        g.fillRect (barX, 4.0f + unlit, 4.0f, lit);
    };

    drawBar (x, shownLeft);
    drawBar (x + 5.0f, shownRight);

    // Drawn after the bars, so the marks cover their top 8 pixels.
    g.setColour (juce::Colour (212, 0, 0));

    if (clipHoldLeft > 0)
        g.fillRect (x, 4.0f, 4.0f, 8.0f);

    if (clipHoldRight > 0)
        g.fillRect (x + 5.0f, 4.0f, 4.0f, 8.0f);
}
