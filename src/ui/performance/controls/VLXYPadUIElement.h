#pragma once

#include "ui/performance/controls/VLXYPad.h"
#include "ui/performance/elements/VLUIElement.h"

#include <atomic>

/** A preset panel's XY pad: a VLXYPad filling the element, tied to its node. The marker
    follows "xValue", "yValue", "enabled" and "visible"; a move of the marker writes
    "xValue" and "yValue" back without an undo step (only values that differ, so a change
    the node itself brought is not written again). Colours, diameter and tooltip are read
    once; pad colours are plain hexadecimal ARGB. */
class VLXYPadUIElement : public VLUIElement,
                         private VLXYPad::Listener
{
public:
    explicit VLXYPadUIElement (const bool* showBoundingBoxes);
    ~VLXYPadUIElement() override;

    /** Follows the node, applies its look and moves the marker to its values (writing
        back values that were missing, out of range or not finite). */
    void setState (juce::ValueTree newNode) override;

    VLXYPad& getPad() noexcept      { return pad; }

    static constexpr int elementKind = 7;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    void xyPadValueChanged (VLXYPad*, float x, float y) override;
    void readPendingValues();
    void writeValue (const juce::Identifier& property, float value);

    VLXYPad pad;
    // Written by a tree change on any thread and by the pad on the message thread.
    std::atomic<float> pendingX { 0.0f }, pendingY { 0.0f };
    std::atomic<bool> pendingEnabled { true }, pendingVisible { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLXYPadUIElement)
};
