#pragma once

#include "ui/sampleeditor/menubar/VLSampleEditorMenuBarButton.h"
#include "ui/shell/widgets/VLLabel.h"

/** The thin bar across the top of the preset editor's two lists: a caption ("GROUPS" or
    "SAMPLES"), an "EDIT" button whose menu adds, copies, pastes, deletes and selects the
    list's items, and, on the sample list only, two toggle buttons that switch the sample
    pane between its table and its key-and-velocity mapper. The bar edits nothing: it tells
    its listeners what was chosen. Its owner keeps the selected and copied counts current,
    which word and enable the menu's items. Message thread only. */
class VLSampleEditorMenuBar : public juce::Component,
                              private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The EDIT menu closed: the bar's mode and the chosen item's id, or 0 when it was
            dismissed without a choice. */
        virtual void menuItemChosen (VLSampleEditorMenuBar* menuBar, int mode, int itemId) = 0;

        /** A view button was clicked, also the one already active: 1 mapper, 2 table. */
        virtual void viewModeChanged (VLSampleEditorMenuBar* menuBar, int viewMode) = 0;
    };

    enum Mode { groupMode = 0, sampleMode = 1 };
    enum ViewMode { mapperView = 1, tableView = 2 };

    /** The sample bar's item ids; the group bar's are these plus groupItemIdOffset. */
    enum MenuItemIds
    {
        addItemId = 1,
        deleteItemId = 2,
        copyItemId = 3,
        pasteItemId = 4,
        selectAllItemId = 5
    };

    static constexpr int groupItemIdOffset = 100;

    /** The id an item has on a bar of this mode. */
    static int itemIdFor (int mode, int sampleItemId) noexcept  { return mode == groupMode ? sampleItemId + groupItemIdOffset : sampleItemId; }

    explicit VLSampleEditorMenuBar (int mode);
    ~VLSampleEditorMenuBar() override;

    /** A listener already present is not added again. */
    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    /** How many items the owner's list has selected, and how many wait in its clipboard. */
    void setNumSelected (int count) noexcept        { numSelected = count; }
    void setNumCopied (int count) noexcept          { numCopied = count; }
    int getNumSelected() const noexcept             { return numSelected; }
    int getNumCopied() const noexcept               { return numCopied; }

    int getMode() const noexcept                    { return mode; }
    int getViewMode() const noexcept                { return viewMode; }

    /** The EDIT menu for the current counts. */
    juce::PopupMenu createEditMenu() const;

    /** Opens the EDIT menu below its button; its result reaches the listeners later. */
    void showEditMenu();

    void paint (juce::Graphics&) override;
    void resized() override;

    VLLabel caption;
    VLSampleEditorMenuBarButton editButton { "EDIT" };
    juce::ImageButton tableViewButton, mapperViewButton;

private:
    void buttonClicked (juce::Button*) override;
    void selectView (int newViewMode);

    const int mode;
    juce::ListenerList<Listener> listeners;
    int viewMode = mapperView;
    int numSelected = 0;
    int numCopied = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorMenuBar)
};
