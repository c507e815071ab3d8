/*
 * Runs a bar of one of two kinds, fixed at construction by mode: the group bar has a caption and
 * an EDIT button, the sample bar two view buttons as well. Clicks arrive in buttonClicked, which
 * opens the edit menu or hands the wanted view to selectView; both paths end in a call to the
 * listeners. The menu is built afresh at each opening from the selected and copied counts, so the
 * owner must have set these before the click.
 */
#include "ui/sampleeditor/menubar/VLSampleEditorMenuBar.h"

#include "VLResources.h"

namespace
{
void setIcon (juce::ImageButton& button, const void* data, int size)
{
    // The transparent overlay leaves the icon its own colours, so opacity alone marks the state:
    // 1.0 normal, 0.8 under the mouse, 0.3 pressed.
    const auto image = juce::ImageCache::getFromMemory (data, size);
    const juce::Colour none;
    button.setImages (false, true, true, image, 1.0f, none, image, 0.8f, none, image, 0.3f, none);
}
} // namespace

VLSampleEditorMenuBar::VLSampleEditorMenuBar (int modeToUse)
    : mode (modeToUse)
{
    caption.setText (mode == groupMode ? "GROUPS" : "SAMPLES", juce::dontSendNotification);
    caption.setFontWeight (VLLabel::bold);
    caption.setFixedFontHeight (16.0f);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);

    editButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff6f6f6f));
    editButton.addListener (this);
    addAndMakeVisible (editButton);

    if (mode == sampleMode)
    {
        setIcon (tableViewButton, VLResources::TableView_png, VLResources::TableView_pngSize);
        setIcon (mapperViewButton, VLResources::MapperView_png, VLResources::MapperView_pngSize);

        for (auto* button : { &tableViewButton, &mapperViewButton })
        {
            // A click must not flip the button by itself, or clicking the active view would switch
            // it off; selectView sets both buttons as a pair.
            button->setClickingTogglesState (false);
            button->setToggleable (true);
            button->addListener (this);
            addAndMakeVisible (button);
        }

        // Agrees with viewMode, which starts as mapperView.
        mapperViewButton.setToggleState (true, juce::dontSendNotification);
    }
}

VLSampleEditorMenuBar::~VLSampleEditorMenuBar()
{
    // A group bar never registered with its view buttons; removing an absent listener does
    // nothing.
    editButton.removeListener (this);
    tableViewButton.removeListener (this);
    mapperViewButton.removeListener (this);
}

juce::PopupMenu VLSampleEditorMenuBar::createEditMenu() const
{
    const auto* word = mode == groupMode ? (numSelected == 1 ? "Group" : "Groups")
                                         : (numSelected == 1 ? "Sample" : "Samples");

    // Only shown: the lists handle the keys themselves.
    const auto command = [] (juce::juce_wchar key) { return juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0).getTextDescription(); };

    juce::PopupMenu menu;
    const auto add = [this, &menu] (int itemId, const juce::String& text, bool enabled, const juce::String& shortcut)
    {
        juce::PopupMenu::Item item (text);
        // Copy is 3 on a sample bar and 103 on a group bar, so the id alone tells a listener which
        // kind of bar it came from. No item gets 0, the result of a dismissed menu.
        item.itemID = itemIdFor (mode, itemId);
        item.isEnabled = enabled;
        item.shortcutKeyDescription = shortcut;
        menu.addItem (item);
    };

    add (addItemId, mode == groupMode ? "Add Group" : "Add Sample", true, {});
    add (copyItemId, juce::String ("Copy ") + word, numSelected > 0, command ('c'));
    add (pasteItemId, juce::String ("Paste ") + word, numCopied > 0, command ('v'));
    add (deleteItemId, juce::String ("Delete ") + word + "...", numSelected > 0,
         juce::KeyPress (juce::KeyPress::backspaceKey).getTextDescription());
    menu.addSeparator();
    add (selectAllItemId, "Select All", true, command ('a'));
    return menu;
}

void VLSampleEditorMenuBar::showEditMenu()
{
    // The callback may capture this because editButton is a member: when the bar goes, the button
    // goes too, and showMenu then drops the call.
    editButton.showMenu (createEditMenu(), [this] (int itemId)
                         {
                             // A listener may delete the list, and this bar with it.
                             const juce::Component::BailOutChecker checker (this);
                             listeners.callChecked (checker, [this, itemId] (Listener& l) { l.menuItemChosen (this, mode, itemId); });
                         });
}

void VLSampleEditorMenuBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff393939));
}

void VLSampleEditorMenuBar::resized()
{
    const auto w = getWidth(), h = getHeight();

    // Centred in the bar, but never over the EDIT button, which ends at x 101.
    const auto captionX = (int) juce::jmax ((double) (w - 200) * 0.5, 101.0);
    caption.setBounds (captionX, 0, juce::jmin (200, w - captionX), h);
    editButton.setBounds (5, 5, 96, h - 10);

    if (mode == sampleMode)
    {
        // Squares as high as the EDIT button: at height 30 both are 20 wide, at w - 50 and w - 25,
        // which leaves 5 between them.
        const auto d = h - 10;
        tableViewButton.setBounds (w - 10 - 2 * d, 5, d, d);
        mapperViewButton.setBounds (w - 5 - d, 5, d, d);
    }
}

void VLSampleEditorMenuBar::selectView (int newViewMode)
{
    tableViewButton.setToggleState (newViewMode == tableView, juce::dontSendNotification);
    mapperViewButton.setToggleState (newViewMode == mapperView, juce::dontSendNotification);
    // Stored before the listeners run, so getViewMode already gives the new view inside
    // viewModeChanged. Nothing may touch the bar after that call, since a listener may have
    // deleted it.
    viewMode = newViewMode;

    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this, newViewMode] (Listener& l) { l.viewModeChanged (this, newViewMode); });
}

void VLSampleEditorMenuBar::buttonClicked (juce::Button* button)
{
    if (button == &editButton)
        showEditMenu();
    else if (button == &tableViewButton)
        selectView (tableView);
    else if (button == &mapperViewButton)
        selectView (mapperView);
}
