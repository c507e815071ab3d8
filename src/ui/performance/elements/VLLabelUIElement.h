#pragma once

#include "ui/performance/elements/VLUIElement.h"
#include "ui/shell/widgets/VLLabel.h"

/** A passive text of the panel that fills its bounds. Its text, visibility and enabled state
    follow the node; colour, size, alignment, orientation and tooltip stay as the builder set
    them. Unlike the other elements it reads "visible" and "enabled" as texts: only the exact
    text "false" hides or disables it. */
class VLLabelUIElement : public VLUIElement
{
public:
    explicit VLLabelUIElement (const bool* showBoundingBoxes);

    /** Reads the followed attributes into the pending fields; nothing is applied here. */
    void setState (juce::ValueTree newNode) override;

    /** The builder's one-time set-up from the node: text, visibility, tooltip,
        orientation, colour, size and alignment. "enabled" is left for its first change. */
    void applyNodeOnce();

    /** The orientation a keyword names, or -1 for any other text (which keeps the label's). */
    static int orientationForKeyword (const juce::String& keyword);

    /** A node's text attribute read the label's way: false only for the exact text "false". */
    static bool isNotFalse (const juce::ValueTree& node, const juce::Identifier& property);

    VLLabel& getLabel() noexcept                { return label; }
    float getFontSize() const noexcept          { return fontSize; }

    static constexpr juce::uint32 defaultTextColour = 0xff555555;
    static constexpr float defaultFontSize = 12.0f;
    static constexpr int elementKind = 3;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    VLLabel label;
    float fontSize = defaultFontSize;
    juce::String text;
    bool pendingVisible = true;
    bool pendingEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLabelUIElement)
};
