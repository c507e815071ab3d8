#pragma once

#include "ui/sampleeditor/menubar/VLSampleEditorMenuBarButton.h"
#include "ui/shell/widgets/VLLabel.h"

/** The bar across the top of the sequence manager: the title "SEQUENCES" and an "EDIT"
    button whose menu imports a MIDI file, deletes the selected sequences or selects them
    all. The bar edits nothing itself: it tells its listeners which item was chosen. The
    dialog keeps numSelectedSequences current, which words and enables the delete item.
    Message thread only. */
class VLSequenceManagerModalMenuBar : public juce::Component,
                                      private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The EDIT menu closed: the chosen item's id, or 0 when it was dismissed. */
        virtual void menuItemChosen (VLSequenceManagerModalMenuBar* menuBar, int itemId) = 0;
    };

    enum MenuItemIds
    {
        importItemId = 106,
        deleteItemId = 102,
        selectAllItemId = 105
    };

    VLSequenceManagerModalMenuBar();
    ~VLSequenceManagerModalMenuBar() override;

    /** A listener already present is not added again. */
    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The EDIT menu for the current selection count. */
    juce::PopupMenu createEditMenu() const;

    /** Opens the EDIT menu below its button; its result reaches the listeners later. */
    void showEditMenu();

    VLLabel titleLabel { "SEQUENCES", "SEQUENCES" };
    VLSampleEditorMenuBarButton editButton { "EDIT" };

    /** How many rows of the dialog's table are selected. */
    int numSelectedSequences = 0;

private:
    void buttonClicked (juce::Button*) override;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSequenceManagerModalMenuBar)
};
