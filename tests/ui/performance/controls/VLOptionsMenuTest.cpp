/*
 * These tests drive an options menu from a ValueTree node and check both directions: node
 * properties shape the combo box, and a pick in the box writes the node through an undo manager. A
 * ValueTree is a shared handle, so a test can keep its own copy of the node and see what the menu
 * writes into it. The box reports its changes through the message loop, so tests pump messages
 * before checking for a write or clearing the undo history. The last test sends such nodes through
 * the whole tab view with the processor's undo manager.
 */
#include "ui/performance/controls/VLOptionsMenu.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <thread>

using namespace vltest::ui;

namespace
{
// Options become children in the given order, and that order decides their ids. A nameless option
// is still appended, so the ones after it keep their positions. Passing nullptr as the undo
// manager keeps the setup out of any undo history.
juce::ValueTree menuNode (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties,
                          std::initializer_list<const char*> optionNames = { "Sine", "Saw", "Square" })
{
    juce::ValueTree node (VLIds::menu);

    for (const auto& [name, value] : properties)
        node.setProperty (name, value, nullptr);

    for (const auto* name : optionNames)
        node.appendChild (juce::ValueTree (VLIds::option, { { VLIds::name, name } }), nullptr);

    return node;
}

class VLOptionsMenuTest : public VLPerformanceTest
{
protected:
    // Replaces the menu of an earlier call, so references obtained from that one dangle
    // afterwards. Moving the node moves only a handle; the caller's copy still refers to the same
    // data.
    VLOptionsMenu& build (juce::ValueTree node)
    {
        menu = std::make_unique<VLOptionsMenu> (&showBoxes, &undoManager);
        menu->setState (std::move (node));
        menu->setSize (150, 24);
        return *menu;
    }

    bool showBoxes = false;
    juce::UndoManager undoManager;
    // Declared last so that it is destroyed first: the menu was given the addresses of the flag
    // and the undo manager above.
    std::unique_ptr<VLOptionsMenu> menu;
};
} // namespace

TEST_F (VLOptionsMenuTest, EntriesCountEveryOptionFromOneAndValueSelectsById)
{
    // The nameless second option uses up id 2 without getting an entry, so "C" is the second item
    // but has id 3, which is what the value 3 selects.
    auto& box = build (menuNode ({ { VLIds::value, 3 } }, { "A", "", "C" })).getComboBox();

    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "A");
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemText (1), "C");
    EXPECT_EQ (box.getItemId (1), 3);
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getText(), "C");

    // A menu without options or without "value" selects nothing and writes nothing.
    auto empty = menuNode ({}, {});
    EXPECT_EQ (build (empty).getComboBox().getNumItems(), 0);
    // Gives a late notification time to arrive; without this the check for no write could pass too
    // early.
    vltest::pumpMessagesFor (20);
    EXPECT_FALSE (empty.hasProperty (VLIds::value));
}

TEST_F (VLOptionsMenuTest, AValueNamingNoEntryLeavesTheBoxEmptyAndWritesZeroOnceTheLoopRuns)
{
    for (const int value : { 2, 9 })     // 2 is the id of an option without a name
    {
        auto node = menuNode ({ { VLIds::value, value } }, { "A", "", "C" });
        auto& box = build (node).getComboBox();
        EXPECT_EQ (box.getText(), "");
        // Waits on the node because the box is already empty after the build and could not show
        // when the zero is written.
        EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return (int) node[VLIds::value] == 0; })) << value;
        EXPECT_EQ (box.getSelectedId(), 0);
    }
}

TEST_F (VLOptionsMenuTest, APickIsOneUndoableChangeAndUndoMovesTheBoxBack)
{
    auto node = menuNode ({ { VLIds::value, 1 } });
    auto& menuRef = build (node);
    TestWindow window (menuRef);
    vltest::pumpMessagesFor (20);     // the build's own notification writes the same value
    // The final canUndo() check needs a history that holds the two picks and nothing from the
    // build.
    undoManager.clearUndoHistory();

    for (const char* entry : { "Saw", "Square" })
    {
        menuRef.getComboBox().showPopup();
        auto* popup = waitForMenuWindow (menuRef);
        ASSERT_NE (popup, nullptr);
        ASSERT_TRUE (pressMenuEntry (*popup, entry));
        // The popup delivers its result later, so the first pick has to reach the box before the
        // next popup opens.
        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return menuRef.getComboBox().getText() == entry; }));
    }

    EXPECT_EQ ((int) node[VLIds::value], 3);
    // The picks took the value from 1 to 2 to 3. The first undo must stop at 2, which shows that
    // the picks were not merged into one step.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ ((int) node[VLIds::value], 2);
    EXPECT_EQ (menuRef.getComboBox().getText(), "Saw");
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (menuRef.getComboBox().getSelectedId(), 1);
    EXPECT_FALSE (undoManager.canUndo());
}

// The "#" is skipped and the digits fill a 32-bit ARGB value from the right. Six digits therefore
// leave the top byte, the alpha, at 0.
TEST (VLOptionsMenuColours, HexDigitsAreReadAsArgbWithoutAlphaCompletion)
{
    const std::pair<const char*, juce::uint32> cases[] = {
        { "#FF0000", 0x00ff0000 },          // six digits: transparent
        { "#FFFF0000", 0xffff0000 },        // eight digits: opaque red
        { "FF00FF00", 0xff00ff00 },
        { "#12FFFF0000", 0xffff0000 },      // the last eight digits count
        { "none", 0x0000000e },             // only the "e" is a digit
        { "#zz", 0 },                       // no digits: transparent black
    };

    for (const auto& [text, argb] : cases)
        EXPECT_EQ (VLOptionsMenu::parseMenuColour (text).getARGB(), argb) << text;
}

TEST_F (VLOptionsMenuTest, ColoursAndJustificationAreTakenAtBuildAndFollowed)
{
    auto node = menuNode ({ { VLIds::textColor, "#FF0000" }, { VLIds::backgroundColor, "FF202020" },
                            { VLIds::highlightedTextColor, "" }, { VLIds::hAlign, "right" } });
    auto& box = build (node).getComboBox();
    // Taken before the node changes, so the later comparison has the look and feel's own colour to
    // compare with.
    const auto defaultHighlight = box.findColour (juce::PopupMenu::highlightedTextColourId);

    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId).getARGB(), 0x00ff0000u);
    EXPECT_EQ (box.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff202020u);
    EXPECT_FALSE (box.isColourSpecified (juce::PopupMenu::highlightedTextColourId));
    // Only the horizontal side is given, so the vertical one is centred. Setting "top" later must
    // combine with the "right" that is still in the node.
    EXPECT_EQ (box.getJustificationType(), juce::Justification::centredRight);

    // These changes come from the message thread and are checked without pumping, so the box has
    // to follow them at once. The text colour also colours the arrow.
    node.setProperty (VLIds::textColor, "#FFFF0000", nullptr);
    node.setProperty (VLIds::highlightedTextColor, "", nullptr);
    node.setProperty (VLIds::vAlign, "top", nullptr);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xffff0000u);
    EXPECT_EQ (box.findColour (juce::PopupMenu::highlightedTextColourId), defaultHighlight);
    EXPECT_EQ (box.getJustificationType(), juce::Justification::topRight);

    // Without either alignment attribute the look and feel's justification stays.
    EXPECT_EQ (build (menuNode ({})).getComboBox().getJustificationType(), juce::ComboBox().getJustificationType());
}

TEST_F (VLOptionsMenuTest, ChangesFromAnotherThreadReachTheBoxOnTheMessageThreadAndWriteNothingBack)
{
    auto node = menuNode ({ { VLIds::value, 1 } });
    auto& menuRef = build (node);
    vltest::pumpMessagesFor (20);
    undoManager.clearUndoHistory();

    // join() ends the writes before the checks below, while this thread has not yet dispatched a
    // message. The box must therefore still show the old state.
    std::thread ([&] {
        node.setProperty (VLIds::value, 2, nullptr);
        node.setProperty (VLIds::enabled, false, nullptr);
        node.setProperty (VLIds::backgroundColor, "FF0000FF", nullptr);
    }).join();

    EXPECT_EQ (menuRef.getComboBox().getSelectedId(), 1);
    EXPECT_TRUE (menuRef.isEnabled());
    // Only the selection is waited for; the enabled state and the colour are checked right after
    // it, so they must have arrived by then too.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return menuRef.getComboBox().getSelectedId() == 2; }));
    EXPECT_FALSE (menuRef.isEnabled());
    EXPECT_EQ (menuRef.getComboBox().findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff0000ffu);
    vltest::pumpMessagesFor (20);
    EXPECT_EQ ((int) node[VLIds::value], 2);
    EXPECT_FALSE (undoManager.canUndo());

    // A later change of something else does not undo a pick made meanwhile.
    menuRef.getComboBox().setSelectedId (3, juce::sendNotificationSync);
    node.setProperty (VLIds::enabled, true, nullptr);
    EXPECT_EQ (menuRef.getComboBox().getSelectedId(), 3);
    EXPECT_EQ ((int) node[VLIds::value], 3);
}

TEST_F (VLOptionsMenuTest, TheTabBuildsMenusThroughTheProcessorsUndoManager)
{
    VLAudioProcessor processor;
    juce::ValueTree tab (VLIds::tab);
    auto plain = menuNode ({ { VLIds::x, 20 }, { VLIds::y, 60 }, { VLIds::width, 150 }, { VLIds::height, 24 }, { VLIds::value, 2 } });
    auto coloured = menuNode ({ { VLIds::x, 200 }, { VLIds::y, 60 }, { VLIds::width, 150 }, { VLIds::height, 24 }, { VLIds::value, 1 },
                                { VLIds::textColor, "#FFFFE0A0" }, { VLIds::backgroundColor, "#FF402030" },
                                { VLIds::highlightedTextColor, "#FF000000" }, { VLIds::highlightedBackgroundColor, "#FFFFE0A0" },
                                { VLIds::hAlign, "center" } });
    // A hidden menu still gets an element, which is why three are expected below; it is merely not
    // visible.
    auto hidden = menuNode ({ { VLIds::visible, false } });
    tab.appendChild (plain, nullptr);
    tab.appendChild (coloured, nullptr);
    tab.appendChild (hidden, nullptr);
    processor.instrument.uiTree.appendChild (tab, nullptr);

    vltest::panel::TestScreen screen (processor);
    screen.setSize (812, 375);
    auto& tabView = *screen.view.getTab();
    ASSERT_EQ (tabView.getElements().size(), 3u);
    EXPECT_FALSE (vltest::panel::elementFor (tabView, hidden)->isVisible());

    auto* colouredMenu = dynamic_cast<VLOptionsMenu*> (vltest::panel::elementFor (tabView, coloured));
    ASSERT_NE (colouredMenu, nullptr);
    EXPECT_EQ (colouredMenu->getBounds(), juce::Rectangle<int> (200, 60, 150, 24));
    saveScreenshot (screen, "options-menu", "menus-plain-and-coloured");

    TestWindow window (screen);
    colouredMenu->getComboBox().showPopup();
    auto* popup = waitForMenuWindow (screen);
    ASSERT_NE (popup, nullptr);
    saveScreenshot (pictureWithMenu (screen, *popup), "options-menu", "coloured-menu-open");
    ASSERT_TRUE (pressMenuEntry (*popup, "Square"));
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return (int) coloured[VLIds::value] == 3; }));

    // The pick took the value from 1 to 3. Undoing it here works only if the tab handed the
    // processor's undo manager to the menu.
    processor.undoManager.undo();
    EXPECT_EQ ((int) coloured[VLIds::value], 1);
    EXPECT_EQ (colouredMenu->getComboBox().getSelectedId(), 1);
}
