#pragma once

#include "ui/performance/controls/VLImageButton.h"
#include "ui/performance/controls/VLTextButton.h"
#include "ui/performance/elements/VLUIElement.h"

#include <atomic>
#include <vector>

class VLFileManager;

/** A multi-state button of the panel. Its node's "state" children are the states, in
    child order; "value" is the index of the current one. A click moves to the next state
    (from the last back to the first), a press with Shift held to the previous one; either
    writes "value" through the undo manager as a step of its own, and the instrument
    applies the state's bindings. The style ("text": the state's name on a text button,
    "image": the state's images, else the element's own, on an image button; anything
    else: neither), the images, tooltip, disabled opacity and states are read once, when
    built; "value", "visible" and "enabled" are followed. */
class VLButtonUIElement : public VLUIElement,
                          private juce::Button::Listener
{
public:
    enum Style { noStyle = 0, textStyle = 1, imageStyle = 2 };

    struct ButtonState
    {
        juce::String name;
        juce::Image mainImage, hoverImage, clickImage;
    };

    /** Reads the node and selects the state its "value" names; a node with states but
        without "value" gets 0 written into it, as a step of its own. */
    VLButtonUIElement (juce::UndoManager* undoManager, const VLFileManager& fileManager,
                       juce::ValueTree node, const bool* showBoundingBoxes);
    ~VLButtonUIElement() override;

    /** Follows the node; nothing is read here. */
    void setState (juce::ValueTree newNode) override;

    /** Selects the state "value" last named. */
    void refreshValue() override;

    int getStyle() const noexcept                           { return style; }
    int getCurrentState() const noexcept                    { return currentState; }
    const std::vector<ButtonState>& getStates() const       { return states; }
    VLTextButton& getTextButton() noexcept                  { return textButton; }
    VLImageButton& getImageButton() noexcept                { return imageButton; }

    /** The darkening an image button without an own hover or pressed image shows. */
    static constexpr juce::uint32 fallbackOverlayColour = 0x4c000000;
    static constexpr int elementKind = 2;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;

private:
    void buttonClicked (juce::Button*) override;

    void applyAllProperties();
    void applyProperty (const juce::Identifier& property);
    juce::Image loadImage (const juce::String& presetRelativePath) const;
    void setCurrentState (int index);
    void updateImages();
    void writeValue (int index);
    bool isOwnButton (const juce::Component* component) const noexcept;

    juce::UndoManager* undoManager;
    const VLFileManager& fileManager;
    int style = noStyle;
    juce::Image mainImage, hoverImage, clickImage;
    VLTextButton textButton;
    VLImageButton imageButton;
    int currentState = 0;
    // The last "value" the node was given; refreshValue reads it on the message thread.
    std::atomic<int> pendingValue { -1 };
    bool pendingVisible = true, pendingEnabled = true;
    bool valuePending = false, visiblePending = false, enabledPending = false;
    bool ignoreNextClick = false;
    std::vector<ButtonState> states;
    ButtonState current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLButtonUIElement)
};
