#pragma once

#include "ui/performance/elements/VLUIElement.h"

/** A passive straight line of the panel between two points in design pixels. The tab
    sizes the element to the points' box grown by half the thickness on every side, times
    the panel's scale, which it also hands over as the element's scale factor; the line is
    drawn through that box, scaled with it. Colour,
    thickness, end points and visibility follow the node; changes made on other threads
    are kept in pending fields and reach the painted ones on the message thread only. */
class VLLineUIElement : public VLUIElement,
                        public juce::SettableTooltipClient
{
public:
    explicit VLLineUIElement (const bool* showBoundingBoxes);

    /** Follows the node and reads its end points, colour and thickness. */
    void setState (juce::ValueTree newNode) override;

    /** The end points in design pixels, first to second. */
    juce::Line<int> getEnds() const noexcept        { return current.ends; }
    juce::Colour getColour() const noexcept         { return current.colour; }
    float getThickness() const noexcept             { return current.thickness; }

    static constexpr int elementKind = 9;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    struct Look
    {
        juce::Line<int> ends;
        juce::Colour colour { 0xff000000 };
        float thickness = 1.0f;
        bool visible = true;
    };

    void readLook();

    Look pending, current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLineUIElement)
};
