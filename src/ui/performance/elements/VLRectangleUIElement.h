#pragma once

#include "ui/performance/elements/VLUIElement.h"

/** A passive filled box of the panel with an optional border inside its bounds. Colours,
    border and visibility follow the node; changes made on other threads are kept in
    pending fields and reach the painted ones on the message thread only. */
class VLRectangleUIElement : public VLUIElement,
                             public juce::SettableTooltipClient
{
public:
    explicit VLRectangleUIElement (const bool* showBoundingBoxes);

    /** Follows the node and reads its colours and border. */
    void setState (juce::ValueTree newNode) override;

    juce::Colour getFillColour() const noexcept     { return fillColour; }
    juce::Colour getBorderColour() const noexcept   { return borderColour; }
    float getBorderThickness() const noexcept       { return borderThickness; }

    static constexpr int elementKind = 8;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    struct Look
    {
        juce::Colour fill { 0xff808080 };
        juce::Colour border { 0xff000000 };
        float borderThickness = 0.0f;
        bool visible = true;
    };

    void readLook();

    Look pending;
    juce::Colour fillColour { 0xff808080 };
    juce::Colour borderColour { 0xff000000 };
    float borderThickness = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLRectangleUIElement)
};
