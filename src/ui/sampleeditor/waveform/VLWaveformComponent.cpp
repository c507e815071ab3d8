/*
 * Draws a sample's waveform with its start and loop markers, and lets the user zoom and scroll it.
 * Two units meet here: markers are in frames, while the visible range, the scroll bar and the
 * thumbnail are in seconds; xOfFrame joins them through the sample rate. The visible range is
 * shared state: setSource and zoomHorizontally set it and pass it to the scroll bar, whose later
 * callback writes it back. Changes to what is shown end in a repaint, and paint derives all
 * positions anew.
 */
#include "ui/sampleeditor/waveform/VLWaveformComponent.h"

#include "VLResources.h"

namespace
{
juce::Image loadImage (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

void setUpZoomButton (juce::ImageButton& button, const juce::Image& image)
{
    // The opaque overlay colours replace the icon's own, so the image serves as a shape: white
    // normally, grey under the mouse, darker grey when pressed.
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colour (0xffffffff),
                      image, 0.8f, juce::Colour (0xff808080),
                      image, 0.8f, juce::Colour (0xff555555));
}
} // namespace

// The thumbnail keeps one low and high value per 512 frames. It refers to thumbnailCache, which
// must therefore stay declared before it in the class, to be built first and destroyed last.
VLWaveformComponent::VLWaveformComponent (juce::AudioFormatManager& formatManager)
    : thumbnail (512, formatManager, thumbnailCache)
{
    const auto zoomIn = loadImage (VLResources::ZoomIn_png, VLResources::ZoomIn_pngSize);
    const auto zoomOut = loadImage (VLResources::ZoomOut_png, VLResources::ZoomOut_pngSize);

    for (auto* button : { &verticalZoomInButton, &verticalZoomOutButton, &horizontalZoomInButton, &horizontalZoomOutButton })
    {
        const auto isZoomIn = button == &verticalZoomInButton || button == &horizontalZoomInButton;
        setUpZoomButton (*button, isZoomIn ? zoomIn : zoomOut);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    thumbnail.addChangeListener (this);

    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour::fromFloatRGBA (0.5f, 0.5f, 0.5f, 0.7f));
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
}

VLWaveformComponent::~VLWaveformComponent()
{
    scrollBar.removeListener (this);
    thumbnail.removeChangeListener (this);
}

void VLWaveformComponent::setSource (juce::InputSource* newSource)
{
    verticalZoom = 1.0f;
    // Must come before getTotalLength, which reports the new source's length in seconds. With a
    // null source the length is 0, the visible range is empty and paint shows the message.
    thumbnail.setSource (newSource);

    const auto length = thumbnail.getTotalLength();
    visibleStart = 0.0f;
    visibleEnd = (float) length;
    // The limits go first, because the scroll bar clips its current range to them: set the other
    // way round, a longer file would be cut to the length of the one before.
    scrollBar.setRangeLimits (0.0, length, juce::dontSendNotification);
    scrollBar.setCurrentRange (0.0, length, juce::sendNotificationAsync);
    repaint();
}

void VLWaveformComponent::setStartSample (int frame)
{
    if (frame != startSample)
    {
        startSample = frame;
        repaint();
    }
}

void VLWaveformComponent::setLooping (bool shouldLoop)
{
    if (shouldLoop != looping)
    {
        looping = shouldLoop;
        repaint();
    }
}

// Places the markers, whose positions are frames: frame 24000 lies at 0.5 s for a rate of 48000.
// The visible range is in seconds and stays as it is.
void VLWaveformComponent::setSampleRate (double framesPerSecond)
{
    if (framesPerSecond != sampleRate)
    {
        sampleRate = framesPerSecond;
        repaint();
    }
}

void VLWaveformComponent::setBackgroundColour (juce::Colour colour)
{
    if (colour != backgroundColour)
    {
        backgroundColour = colour;
        repaint();
    }
}

void VLWaveformComponent::setLoopStart (int frame)
{
    loopStart = frame;

    if (looping)
        repaint();
}

void VLWaveformComponent::setLoopEnd (int frame)
{
    loopEnd = frame;

    if (looping)
        repaint();
}

bool VLWaveformComponent::showsWaveform() const
{
    // A file of no frames leaves no time range to draw over.
    return thumbnail.getNumChannels() > 0 && sampleRate > 0.0 && visibleEnd > visibleStart;
}

void VLWaveformComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The thumbnail reports here as its data loads, so the waveform fills in step by step.
    if (source == &thumbnail)
        repaint();
}

void VLWaveformComponent::buttonClicked (juce::Button* button)
{
    // Each limit is tested before the step, so the zoom may pass it by one step.
    if (button == &verticalZoomInButton)
    {
        // From 1.0, seven clicks lead through 11.39 to 17.09, and further clicks change nothing;
        // in the other direction six clicks end at about 0.088.
        if (verticalZoom < maxVerticalZoom)
            verticalZoom *= verticalZoomStep;

        repaint();
    }
    else if (button == &verticalZoomOutButton)
    {
        if (verticalZoom > minVerticalZoom)
            verticalZoom /= verticalZoomStep;

        repaint();
    }
    else if (button == &horizontalZoomInButton)
    {
        zoomHorizontally (2.0);
    }
    else if (button == &horizontalZoomOutButton)
    {
        zoomHorizontally (0.5);
    }
}

void VLWaveformComponent::zoomHorizontally (double factor)
{
    const auto start = (double) visibleStart, end = (double) visibleEnd;
    const auto centre = start + (end - start) / 2.0;
    // In a 10 s file, factor 2 turns 0 to 10 into 2.5 to 7.5. Factor 0.5 on 6 to 10 gives 4 to 12,
    // cut to 4 to 10: what is cut at one end is not added at the other, so the middle shifts.
    const auto halfWidth = (end - start) / 2.0 / factor;

    visibleStart = (float) juce::jmax (0.0, centre - halfWidth);
    visibleEnd = (float) juce::jmin (centre + halfWidth, thumbnail.getTotalLength());

    // The bar tells its listeners later; scrollBarMoved then repaints with its range.
    scrollBar.setCurrentRange (visibleStart, visibleEnd - visibleStart, juce::sendNotificationAsync);
    repaint();
}

void VLWaveformComponent::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar != &scrollBar)
        return;

    // Both ends are taken from the bar, since the callback's own argument gives the start alone.
    const auto range = scrollBar.getCurrentRange();
    visibleStart = (float) range.getStart();
    visibleEnd = (float) range.getEnd();
    repaint();
}

float VLWaveformComponent::xOfFrame (int frame) const
{
    // With 2.5 to 7.5 s visible over 1000 pixels, frame 220500 at 44100 is 5 s and gives x 500.
    // The result is not clipped, so frames out of view fall below 0 or beyond the width. Callers
    // must check showsWaveform first, as it rules out a zero rate and an empty range, both
    // divisors here.
    return (float) (((double) frame / sampleRate - visibleStart) / (visibleEnd - visibleStart) * getWidth());
}

void VLWaveformComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();

    if (! showsWaveform())
    {
        g.fillAll (backgroundColour);
        g.setColour (juce::Colour (0xe6ffffff));
        g.drawFittedText ("No File Loaded", getLocalBounds(), juce::Justification::centred, 1);
        return;
    }

    const auto xs = xOfFrame (startSample);
    const auto xls = xOfFrame (loopStart);
    const auto xle = xOfFrame (loopEnd);
    const auto startX = (int) xs;

    // Zoomed in, the start marker may lie outside the view: one side is then empty.
    const auto splitX = juce::jlimit (0, width, startX);
    const juce::Rectangle<int> beforeStart (0, 0, splitX, height), fromStart (splitX, 0, width - splitX, height);

    // The part before the start marker gets the background at full opacity, the played part keeps
    // the colour's own alpha.
    g.setColour (backgroundColour.withAlpha (1.0f));
    g.fillRect (beforeStart);
    g.setColour (backgroundColour);
    g.fillRect (fromStart);

    // The loop's tint goes under the waveform, its edge lines and the start marker over it, so the
    // drawing order matters.
    if (looping)
    {
        g.setColour (juce::Colour::fromFloatRGBA (0.0f, 1.0f, 0.0f, 0.35f));
        g.fillRect (juce::Rectangle<int> ((int) xls, 0, (int) std::ceil (xle - xls), height));
    }

    const auto startTime = (double) startSample / sampleRate;

    if (! beforeStart.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        // Pixels and time are split at the same point, so both parts share one scale: with 2.5 to
        // 7.5 s over 1000 pixels and the start at 3.5 s, the left 200 pixels show 1 s and the
        // right 800 show 4 s. The jmin here and the jmax below keep to the visible range when the
        // marker is outside it.
        thumbnail.drawChannels (g, beforeStart, visibleStart, juce::jmin (startTime, (double) visibleEnd), verticalZoom);
    }

    if (! fromStart.isEmpty())
    {
        g.setColour (juce::Colour (0xffffffff));
        thumbnail.drawChannels (g, fromStart, juce::jmax (startTime, (double) visibleStart), visibleEnd, verticalZoom);
    }

    if (looping)
    {
        g.setColour (juce::Colour (0xff90ee90));
        g.drawVerticalLine ((int) xls, 0.0f, (float) height);
        g.drawVerticalLine ((int) xle, 0.0f, (float) height);
    }

    g.setColour (juce::Colours::white);
    g.drawVerticalLine (startX, 0.0f, (float) height);
}

void VLWaveformComponent::resized()
{
    const auto width = getWidth(), height = getHeight();
    // The vertical pair ends at y 50 and the horizontal pair starts at height - 25, so at 80 a gap
    // of 5 is left; much lower and they would overlap.
    const auto roomForVerticalZoom = height >= 80;

    verticalZoomInButton.setBounds (width - 25, 5, 20, 20);
    verticalZoomOutButton.setBounds (width - 25, 30, 20, 20);
    verticalZoomInButton.setVisible (roomForVerticalZoom);
    verticalZoomOutButton.setVisible (roomForVerticalZoom);

    horizontalZoomOutButton.setBounds (width - 25, height - 25, 20, 20);
    horizontalZoomInButton.setBounds (width - 50, height - 25, 20, 20);
    // Ends at width - 55, 5 short of the horizontal zoom-in button.
    scrollBar.setBounds (5, height - 15, width - 60, 10);
}
