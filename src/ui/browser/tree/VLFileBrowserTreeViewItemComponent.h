#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VLFileBrowserTreeViewItem;

/** What a file browser row carries on top of its painted row: a menu button at its right
    end. The row itself takes no clicks, so they reach the tree and its item. The tree
    owns it. */
class VLFileBrowserTreeViewItemComponent : public juce::Component,
                                           public juce::Button::Listener
{
public:
    static constexpr int menuButtonWidth = 30;

    explicit VLFileBrowserTreeViewItemComponent (VLFileBrowserTreeViewItem* owner);
    ~VLFileBrowserTreeViewItemComponent() override;

    void resized() override;
    /** Shows the owner's menu, attached to the button. */
    void buttonClicked (juce::Button*) override;

    VLFileBrowserTreeViewItem* owner;
    juce::ImageButton menuButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFileBrowserTreeViewItemComponent)
};
