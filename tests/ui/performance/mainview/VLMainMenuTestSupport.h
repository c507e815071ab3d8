#pragma once

#include "VLMainViewScreenTestSupport.h"
#include "VLScriptedChooser.h"

#include "VLScriptedChooser.h"

#include <vector>

namespace vltest::ui
{
/** One row of a menu as a person sees it: its ID (0 for separators, submenu entries and
    the disabled explanation lines), its text and its state. */
struct MenuRow
{
    MenuRow (int idToUse = 0, juce::String textToUse = {}, bool isEnabled = true, bool isTicked = false, bool opensSubMenu = false,
             bool separator = false, juce::String shortcutText = {})
        : id (idToUse), text (std::move (textToUse)), enabled (isEnabled), ticked (isTicked), isSubMenu (opensSubMenu),
          isSeparator (separator), shortcut (std::move (shortcutText))
    {
    }

    int id = 0;
    juce::String text;
    bool enabled = true, ticked = false, isSubMenu = false, isSeparator = false;
    juce::String shortcut;
};

/** The rows of one menu level, without descending into submenus. */
inline std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.subMenu != nullptr, item.isSeparator,
                          item.shortcutKeyDescription });
    }

    return rows;
}

/** The texts of one menu level; separators show as "---". */
inline juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (const auto& row : rowsOf (menu))
        texts.add (row.isSeparator ? juce::String ("---") : row.text);

    return texts;
}

/** The first item with that text at any depth, or null. */
inline const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().text == text)
            return &items.getItem();

    return nullptr;
}

/** The submenu under the entry with that text at any depth; an empty menu when there is none. */
inline const juce::PopupMenu& subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    static const juce::PopupMenu none;
    const auto* item = findItem (menu, text);
    return item != nullptr && item->subMenu != nullptr ? *item->subMenu : none;
}

/** The ID of the item with that text at any depth; 0 when there is none. */
inline int idOf (const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* item = findItem (menu, text);
    return item != nullptr ? item->itemID : 0;
}
} // namespace vltest::ui

/** The main view with a preset whose panel holds the given tab children, a chooser that
    answers for the user, and the main menu's items picked by their text. */
class VLMainMenuTest : public VLMainViewScreenTest
{
protected:
    static juce::String presetWithPanel (const juce::String& tabChildren, const juce::String& uiAttributes = " width='812' height='375'")
    {
        return "<Vellichordium><ui" + uiAttributes + "><tab>" + tabChildren + "</tab><keyboard/></ui>"
               "<groups><group><sample path='tone.wav' loNote='48' hiNote='72' rootNote='60'/></group></groups>"
               "<effects/><tags/><buses/><midi/><modulators/><noteSequences/></Vellichordium>";
    }

    void makeScreenWithPanel (const juce::String& tabChildren = {})
    {
        makeScreen();
        ASSERT_TRUE (loadPreset (presetWithPanel (tabChildren)));
        ASSERT_TRUE (waitForLoadToSettle());
        screen->rebuildMainMenu();
    }

    const juce::PopupMenu& menu() const                 { return screen->getMainMenu(); }

    /** Picks the item with the text, as the menu's result callback hands its ID over. */
    void pick (const juce::String& text)
    {
        const auto id = vltest::ui::idOf (menu(), text);
        ASSERT_NE (id, 0) << text;
        screen->handleMainMenuResult (id);
    }

    /** Binds the controller to the target through a learn, as a moved controller does. */
    void learn (const juce::ValueTree& target, int kind, int controller)
    {
        processor.beginMidiLearn (target, kind);
        processor.controllerReceived (1, controller, 64);
    }

    juce::ValueTree tab() const                         { return ui().getChildWithName ("tab"); }

    vltest::ui::ScriptedChooser chooser;
    VLChooser::ScopedInstall installedChooser { chooser };
};
