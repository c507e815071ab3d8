/*
 * Draws one frame of an image strip and advances it on a timer. Attribute values take two routes
 * into applyProperty: setState reads them straight from the node, while later changes wait in
 * pendingValues until applyPendingProperties hands them over. Both walk followedAttributes from
 * front to back, so its order decides which attribute can rely on which. The playback state is
 * currentFrame, which timerCallback and setCurrentFrame move and getFrameSource turns into the
 * part of the strip that paint draws.
 */
#include "ui/performance/elements/VLMultiFrameImageUIElement.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "ui/performance/elements/VLImageUIElement.h"

namespace
{
/** The followed attributes in the order they are applied. */
const juce::Identifier* const followedAttributes[] = {
    &VLIds::path, &VLIds::sourceFormat, &VLIds::numFrames, &VLIds::frameRate, &VLIds::playbackMode,
    &VLIds::currentFrame, &VLIds::tooltip, &VLIds::aspectRatioMode, &VLIds::opacity, &VLIds::visible,
};

constexpr size_t numFollowed = sizeof (followedAttributes) / sizeof (followedAttributes[0]);
} // namespace

VLMultiFrameImageUIElement::VLMultiFrameImageUIElement (const VLFileManager& fileManagerToUse, const bool* showBoundingBoxesFlag)
    : VLUIElement (showBoundingBoxesFlag),
      fileManager (fileManagerToUse)
{
    // Slot i of pendingValues and of pending belongs to followedAttributes[i], so the table and
    // both arrays have to grow together.
    static_assert (numFollowed == std::tuple_size<decltype (pendingValues)>::value, "one pending value per attribute");
    kind = elementKind;
    ignoreMouseClicks();
}

VLMultiFrameImageUIElement::~VLMultiFrameImageUIElement()
{
    stopTimer();
}

int VLMultiFrameImageUIElement::playbackModeFor (const juce::String& text)
{
    const auto mode = text.toLowerCase();

    if (mode == "stopped")          return stopped;
    if (mode == "forward_once")     return forwardOnce;
    if (mode == "reverse_loop")     return reverseLoop;
    if (mode == "reverse_once")     return reverseOnce;
    if (mode == "ping_pong_loop")   return pingPongLoop;
    return forwardLoop;
}

void VLMultiFrameImageUIElement::setState (juce::ValueTree newNode)
{
    // Comes first because the loop reads from node, which this call replaces. The loop stops one
    // short of the table's end to leave out "visible", so that entry has to stay last.
    followNode (std::move (newNode));

    // Everything but "visible", which the builder applies.
    for (size_t i = 0; i + 1 < numFollowed; ++i)
        applyProperty (*followedAttributes[i], node[*followedAttributes[i]]);
}

// A void value means the node lacks the attribute, and most branches then choose a default, such
// as full opacity, one frame or 12 frames per second. A void "currentFrame" simply converts to 0.
void VLMultiFrameImageUIElement::applyProperty (const juce::Identifier& property, const juce::var& value)
{
    if (property == VLIds::opacity)
    {
        const auto newOpacity = juce::jlimit (0.0f, 1.0f, (float) parseNumber (value.isVoid() ? juce::var (1.0) : value));

        if (newOpacity != opacity)
        {
            opacity = newOpacity;
            repaint();
        }
    }
    else if (property == VLIds::visible)
    {
        setVisible (value.isVoid() || (bool) value);
    }
    else if (property == VLIds::path)
    {
        image.follow (fileManager, value.toString());
        repaint();
    }
    else if (property == VLIds::numFrames)
    {
        // Zero is a legal count and leaves nothing to draw. Without the attribute the whole image
        // is a single frame.
        numFrames = juce::jlimit (0, maxFrames, value.isVoid() ? 1 : (int) value);
        // Fewer frames than before: the current one must still lie inside the strip.
        setCurrentFrame (currentFrame);
    }
    else if (property == VLIds::currentFrame)
    {
        setCurrentFrame (value);
    }
    else if (property == VLIds::frameRate)
    {
        setFrameRate (value.isVoid() ? 12 : (int) value);
    }
    else if (property == VLIds::sourceFormat)
    {
        // Any text but this one, an absent attribute included, means a vertical strip.
        vertical = value.toString() != "horizontal_image_strip";
        repaint();
    }
    else if (property == VLIds::playbackMode)
    {
        playbackMode = playbackModeFor (value.isVoid() ? juce::String ("forward_loop") : value.toString());

        // The reverse modes start from the end: with 10 frames this selects frame 9. It needs the
        // new numFrames, which is why the count precedes the mode in the table. A "currentFrame"
        // applied later in the same pass replaces this start.
        if (playbackMode == reverseLoop || playbackMode == reverseOnce)
            setCurrentFrame (numFrames - 1);
    }
    else if (property == VLIds::tooltip)
    {
        setTooltip (value.toString());
    }
    else if (property == VLIds::aspectRatioMode)
    {
        placement = VLImageUIElement::placementForMode (value.isVoid() ? juce::String ("preserve") : value.toString());
    }
}

void VLMultiFrameImageUIElement::setFrameRate (int framesPerSecond)
{
    const auto rate = juce::jlimit (0, maxFrameRate, framesPerSecond);

    // Setting the same rate again leaves the running timer alone instead of restarting its
    // interval.
    if (rate == frameRate)
        return;

    frameRate = rate;

    // The interval is in whole milliseconds, so 12 frames per second gives 83 and 24 gives 41. A
    // rate of 0 must not reach the division; it stops the timer instead.
    if (rate < 1)
        stopTimer();
    else
        startTimer (1000 / rate);
}

void VLMultiFrameImageUIElement::setCurrentFrame (int frame)
{
    // The inner jmax keeps the upper limit at 0 when there are no frames; jlimit needs a range
    // that is not reversed.
    currentFrame = juce::jlimit (0, juce::jmax (0, numFrames - 1), frame);
    repaint();
}

juce::Rectangle<int> VLMultiFrameImageUIElement::getFrameSource() const
{
    if (image.image.isNull() || numFrames < 1)
        return {};

    const auto width = image.image.getWidth(), height = image.image.getHeight();
    const auto frame = juce::jlimit (0, numFrames - 1, currentFrame);
    // Frame sizes are whole pixels. A vertical strip 100 pixels high with 8 frames has frames of
    // 100 / 8 = 12 pixels, so frame 3 starts at 36 and the last 4 pixels of the strip are never
    // shown.
    const auto source = vertical ? juce::Rectangle<int> (0, frame * (height / numFrames), width, height / numFrames)
                                 : juce::Rectangle<int> (frame * (width / numFrames), 0, width / numFrames, height);
    // With more frames than pixels the division gives 0; the result is then a plain empty
    // rectangle without a leftover position.
    return source.isEmpty() ? juce::Rectangle<int>() : source;
}

void VLMultiFrameImageUIElement::timerCallback()
{
    const auto n = numFrames;
    auto& c = currentFrame;

    // Without frames there is nothing to step through.
    if (n >= 1)
    {
        // The "once" modes hold their end frame while the timer keeps running, so a later mode or
        // frame change moves on at the next tick.
        switch (playbackMode)
        {
            case forwardLoop:   c = c + 1 >= n ? 0 : c + 1;         break;
            case forwardOnce:   c = c + 1 < n ? c + 1 : c;          break;
            case reverseLoop:   c = c - 1 < 0 ? n - 1 : c - 1;      break;
            case reverseOnce:   c = c - 1 >= 0 ? c - 1 : c;         break;

            case pingPongLoop:
            {
                // The end frames are not repeated at a turn: three frames run 0, 1, 2, 1, 0, 1.
                // Stepping past an end flips the direction and takes the neighbour on the other
                // side.
                auto candidate = pingPongForward ? c + 1 : c - 1;

                if (pingPongForward && candidate >= n)
                {
                    pingPongForward = false;
                    candidate = c - 1;
                }
                else if (! pingPongForward && candidate < 0)
                {
                    pingPongForward = true;
                    candidate = c + 1;
                }

                // With a single frame the neighbour after a turn lies outside too (-1 or 1), and
                // this brings it back to 0.
                c = candidate < 0 ? 0 : juce::jmin (candidate, n - 1);
                break;
            }

            case stopped:
            default:
                break;
        }
    }

    repaint();
}

void VLMultiFrameImageUIElement::paint (juce::Graphics& g)
{
    paintBoundingBox (g);
    const auto source = getFrameSource();

    if (source.isEmpty())
        return;

    g.setOpacity (opacity);
    g.drawImage (image.image, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void VLMultiFrameImageUIElement::resized()
{
}

// Only copies the value, since it may run on any thread that changes the node. A second change
// before the update overwrites the first, so just the latest value is applied.
bool VLMultiFrameImageUIElement::takePendingProperty (const juce::Identifier& property)
{
    for (size_t i = 0; i < numFollowed; ++i)
    {
        if (property == *followedAttributes[i])
        {
            pendingValues[i] = node[property];
            pending[i] = true;
            return true;
        }
    }

    return false;
}

// Works in table order, not in the order the changes arrived. When a strip grows from 4 to 10
// frames and "currentFrame" becomes 7 in the same update, the count goes first and 7 is kept
// rather than cut to 3.
void VLMultiFrameImageUIElement::applyPendingProperties()
{
    for (size_t i = 0; i < numFollowed; ++i)
    {
        if (pending[i])
        {
            pending[i] = false;
            applyProperty (*followedAttributes[i], pendingValues[i]);
        }
    }
}
