/*
 * Adds snapping, right-click reporting and image-strip drawing to juce::Slider. JUCE passes a
 * changing value through snapValue, which hands dragged values to applySnapMode and leaves the
 * others alone. A right-button press stops in mouseDown, and its release goes to this class's own
 * listener list instead of to JUCE. For drawing, drawsImageStrip decides between strip and normal
 * painting, and getStripSourceArea turns the current value into a frame.
 */
#include "ui/shell/widgets/VLSlider.h"

#include <cmath>

void VLSlider::addListener (Listener* listener)
{
    // The listener joins two lists: JUCE's delivers the value callbacks, the one here the right
    // clicks. One added as a plain juce::Slider::Listener is in JUCE's list alone and hears no
    // right clicks.
    juce::Slider::addListener (listener);
    listeners.add (listener);
}

void VLSlider::removeListener (Listener* listener)
{
    juce::Slider::removeListener (listener);
    listeners.remove (listener);
}

double VLSlider::applySnapMode (double v) const
{
    switch (snapMode)
    {
        case snapWholeNumbers:  return std::trunc (v);
        // Cuts toward zero instead of rounding: 2.79 becomes 2.7 and -2.79 becomes -2.7.
        case snapTenths:        return std::trunc (v * 10.0) / 10.0;
        case snapHundredths:    return std::trunc (v * 100.0) / 100.0;
        case snapThousandths:   return std::trunc (v * 1000.0) / 1000.0;

        case snapStopPoints:
        {
            // Distances in single precision; of equally near points the earlier one wins.
            const auto value = (float) v;
            // An empty list gives 0 for any value. With points 0, 10 and 20 and the value 15, the
            // distance starts at 15 and falls to 5 at 10; 20 is also 5 away, which is not less, so
            // 10 is returned.
            auto best = stopPoints.isEmpty() ? 0.0f : stopPoints.getFirst();
            auto distance = std::abs (value - best);

            for (int i = 1; i < stopPoints.size(); ++i)
            {
                const auto point = stopPoints.getUnchecked (i);

                if (std::abs (value - point) < distance)
                {
                    best = point;
                    distance = std::abs (value - point);
                }
            }

            return best;
        }

        // snapMode is a public int, so numbers outside the enum also end here and leave the value
        // unsnapped, as snapNone does.
        default:            return v;
    }
}

double VLSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // Values typed into the text box (and other changes not made by dragging) stay as given.
    if (dragMode == notDragging)
        return attemptedValue;

    // Shift is read afresh on each call, so pressing or releasing it in mid-drag counts from the
    // next value on.
    if (defeatSnapWithShift && juce::ModifierKeys::currentModifiers.isShiftDown())
        return attemptedValue;

    return applySnapMode (attemptedValue);
}

void VLSlider::mouseDown (const juce::MouseEvent& e)
{
    // The right button neither drags nor opens JUCE's slider menu: its release is reported.
    if (e.mods.isRightButtonDown())
        return;

    juce::Slider::mouseDown (e);
}

void VLSlider::mouseUp (const juce::MouseEvent& e)
{
    // In JUCE the release event still names the button that went up. The base class did not get
    // the press, so it is not given the release either.
    if (e.mods.isRightButtonDown())
    {
        listeners.call ([this, &e] (Listener& l) { l.sliderRightClicked (this, e); });
        return;
    }

    juce::Slider::mouseUp (e);
}

bool VLSlider::drawsImageStrip() const
{
    // At least one frame is required because getStripSourceArea divides by stripFrames.
    return useImageStrip && stripImage.isValid() && stripFrames >= 1;
}

juce::Rectangle<int> VLSlider::getStripSourceArea()
{
    if (! drawsImageStrip())
        return {};

    const auto proportion = valueToProportionOfLength (getValue());
    // Rounds down to a frame from 0 to stripFrames - 1. With 64 frames, proportion 0.5 gives 31.5
    // and so frame 31; the last frame, 63, appears only at proportion 1.
    const auto frame = (int) ((double) (stripFrames - 1) * proportion);

    if (stripHorizontal)
    {
        // Integer division: a strip 100 wide with 3 frames has frames of 33, and the last pixel
        // column is not used.
        const auto frameWidth = stripImage.getWidth() / stripFrames;
        return { frame * frameWidth, 0, frameWidth, stripImage.getHeight() };
    }

    const auto frameHeight = stripImage.getHeight() / stripFrames;
    return { 0, frame * frameHeight, stripImage.getWidth(), frameHeight };
}

void VLSlider::paint (juce::Graphics& g)
{
    if (! drawsImageStrip())
    {
        juce::Slider::paint (g);
        return;
    }

    // An image with fewer pixels than frames has no frame to show.
    const auto source = getStripSourceArea();

    if (source.isEmpty())
        return;

    // The frame is stretched to the slider's full size, whatever its own proportions.
    g.drawImage (stripImage, 0, 0, getWidth(), getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}
