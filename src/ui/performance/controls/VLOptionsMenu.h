#pragma once

#include "ui/performance/elements/VLUIElement.h"

#include <atomic>

/** A preset panel's drop-down list: one entry per "option" child of its node, ids counted
    from 1 in child order (an option without a name adds no entry but uses up its id). The
    chosen id is the node's "value", written through the undo manager, one transaction per
    pick, so one undo reverts one pick; changes of the node from anywhere are followed. */
class VLOptionsMenu : public VLUIElement,
                      private juce::ComboBox::Listener
{
public:
    VLOptionsMenu (const bool* showBoundingBoxes, juce::UndoManager* undoManager);
    ~VLOptionsMenu() override;

    /** Follows the node and reads its entries, selection, tooltip, states, colours and
        justification. */
    void setState (juce::ValueTree newNode) override;

    /** Selects the stored id with a notification, which writes it into the node. */
    void refreshValue() override;

    void setTextColour (juce::Colour colour);
    void setBackgroundColour (juce::Colour colour);
    void setHighlightedTextColour (juce::Colour colour);
    void setHighlightedBackgroundColour (juce::Colour colour);
    void setJustification (juce::Justification justification);

    /** Menu colours are the text's hexadecimal digits as ARGB (the last eight count, other
        characters are skipped); six digits give a transparent colour. */
    static juce::Colour parseMenuColour (const juce::String& text);

    juce::ComboBox& getComboBox() noexcept   { return comboBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct PendingColour
    {
        juce::Colour colour;
        bool pending = false;
    };

    bool takePendingProperty (const juce::Identifier& property) override;
    void applyPendingProperties() override;
    void comboBoxChanged (juce::ComboBox*) override;

    void addOptions();
    void applyColour (const juce::Identifier& attribute, juce::Colour colour);
    juce::Justification readJustification() const;

    juce::ComboBox comboBox;
    juce::UndoManager* undoManager;
    // Also written by a pick on the message thread, outside the pending-field lock.
    std::atomic<int> selectedId { 0 };
    bool selectionPending = false;
    bool visibleFlag = true, enabledFlag = true;
    PendingColour textColour, backgroundColour, highlightedTextColour, highlightedBackgroundColour;
    juce::Justification justification { juce::Justification::centredLeft };
    bool justificationPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLOptionsMenu)
};
