/*
 * Checks the bar's layout, the edit menu it builds from the number of selected sequences, and how
 * a choice in that menu reaches the listeners. The menu's contents are read straight from
 * createEditMenu, while the delivery tests open a real menu in a window and operate it by key
 * presses or by dismissing it. A result arrives later through the message loop, so these tests
 * pump messages before they look at what a RecordingListener collected. The bar must outlive any
 * window that shows it, but a menu may still be closing after the bar is gone.
 */
#include "ui/browser/sequences/VLSequenceManagerModalMenuBar.h"

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

using namespace vltest::ui;

namespace
{
constexpr int barHeight = 40;

// Keeps the calls in order of arrival, so a test can tell one notification from two. The sender
// pointers are not owned and are meant for comparison only.
struct RecordingListener : public VLSequenceManagerModalMenuBar::Listener
{
    void menuItemChosen (VLSequenceManagerModalMenuBar* bar, int itemId) override
    {
        senders.push_back (bar);
        itemIds.push_back (itemId);
    }

    std::vector<VLSequenceManagerModalMenuBar*> senders;
    std::vector<int> itemIds;
};

class VLSequenceManagerModalMenuBarTest : public ::testing::Test
{
protected:
    // A failed assertion can leave a test early with its menu still open. Dismissing it and
    // pumping briefly lets it close while the look and feel still exists, and keeps it out of the
    // next test.
    ~VLSequenceManagerModalMenuBarTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        vltest::pumpMessagesFor (20);
    }

    VLLookAndFeel lookAndFeel;
    // Declared after lookAndFeel so that it is destroyed first and the default is no longer this
    // object when lookAndFeel goes away.
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
};

/** The menu's items in order: text, id, enabled state and shortcut text; separators as "-". */
struct MenuLine
{
    juce::String text;
    int itemId;
    bool enabled;
    juce::String shortcut;
};

std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // called. By default it does not descend into submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.isSeparator ? juce::String ("-") : item.text, item.itemID, item.isEnabled, item.shortcutKeyDescription });
    }

    return lines;
}
} // namespace

TEST_F (VLSequenceManagerModalMenuBarTest, theTitleStaysRightOfTheEditButtonAndCentresWhenThereIsRoom)
{
    VLSequenceManagerModalMenuBar bar;
    EXPECT_EQ (bar.titleLabel.getText(), "SEQUENCES");
    EXPECT_EQ (bar.titleLabel.getFontWeight(), (int) VLLabel::bold);
    EXPECT_FLOAT_EQ (bar.titleLabel.getFixedFontHeight(), 16.0f);
    EXPECT_EQ (bar.titleLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (bar.editButton.getButtonText(), "EDIT");
    EXPECT_EQ (bar.editButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff6f6f6f));
    EXPECT_EQ (bar.numSelectedSequences, 0);

    // The title is up to 200 wide and centred, but never starts left of 101, the button's right
    // edge (5 + 96). At width 300 centring would give 50, so it starts at 101 and has 300 - 101 =
    // 199 left. At 800 it starts at (800 - 200) / 2 = 300.
    const struct { int width; juce::Rectangle<int> title; } cases[] = {
        { 300, { 101, 0, 199, barHeight } },
        { 800, { 300, 0, 200, barHeight } },
        { 503, { 151, 0, 200, barHeight } },   // (503 - 200) / 2 = 151.5, truncated
        { 150, { 101, 0, 49, barHeight } },
    };

    for (const auto& c : cases)
    {
        bar.setSize (c.width, barHeight);
        EXPECT_EQ (bar.titleLabel.getBounds(), c.title) << c.width;
        EXPECT_EQ (bar.editButton.getBounds(), juce::Rectangle<int> (5, 5, 96, barHeight - 10)) << c.width;
    }

    const auto image = renderComponent (bar);
    // The bar still has the last case's width of 150, so x = 120 is inside it and right of the
    // button. At y = 2 the point lies above the title's text and shows plain background.
    EXPECT_EQ (image.getPixelAt (120, 2), juce::Colour (0xff393939));
}

TEST_F (VLSequenceManagerModalMenuBarTest, theDeleteItemNamesAndEnablesItselfByTheSelection)
{
    VLSequenceManagerModalMenuBar bar;
    // The expected shortcut texts come from JUCE because they differ by platform: the command
    // modifier is Ctrl on Windows and Linux but Cmd on macOS. They must not be empty, or an item
    // without a shortcut would match them.
    const auto backspace = juce::KeyPress (juce::KeyPress::backspaceKey).getTextDescription();
    const auto ctrlA = juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    ASSERT_TRUE (backspace.isNotEmpty());
    ASSERT_TRUE (ctrlA.isNotEmpty());

    // The singular is used for exactly one selected sequence. Zero takes the plural too, but with
    // the item disabled.
    const struct { int selected; const char* deleteText; bool deleteEnabled; } cases[] = {
        { 0, "Delete Sequences...", false },
        { 1, "Delete Sequence...", true },
        { 3, "Delete Sequences...", true },
    };

    for (const auto& c : cases)
    {
        // Setting the count is enough, since the menu is built anew from it at each call and
        // nothing has to be refreshed.
        bar.numSelectedSequences = c.selected;
        const auto lines = linesOf (bar.createEditMenu());
        ASSERT_EQ (lines.size(), 4u) << c.selected;

        EXPECT_EQ (lines[0].text, "Import MIDI File...");
        // These ids are what listeners receive when an item is chosen, so changing one also
        // changes what they must handle.
        EXPECT_EQ (lines[0].itemId, 106);
        EXPECT_TRUE (lines[0].enabled);
        EXPECT_TRUE (lines[0].shortcut.isEmpty());

        EXPECT_EQ (lines[1].text, c.deleteText) << c.selected;
        EXPECT_EQ (lines[1].itemId, 102);
        EXPECT_EQ (lines[1].enabled, c.deleteEnabled) << c.selected;
        EXPECT_EQ (lines[1].shortcut, backspace);

        EXPECT_EQ (lines[2].text, "-");

        EXPECT_EQ (lines[3].text, "Select All");
        EXPECT_EQ (lines[3].itemId, 105);
        EXPECT_TRUE (lines[3].enabled);
        EXPECT_EQ (lines[3].shortcut, ctrlA);
    }
}

TEST_F (VLSequenceManagerModalMenuBarTest, theOpenMenuSendsTheChosenIdOrZeroToEveryListenerOnce)
{
    VLSequenceManagerModalMenuBar bar;
    RecordingListener first, second;
    bar.addListener (&first);
    bar.addListener (&first);   // already there: heard once
    bar.addListener (&second);

    // Down-arrow presses in the open menu, then Return; none dismisses it.
    const struct { int selected; int width; int downs; int chosen; const char* picture; } cases[] = {
        { 0, 300, 0, 0, "menu-300" },
        { 1, 800, 1, 106, "menu-800" },
        { 1, 300, 2, 102, nullptr },
        { 0, 300, 2, 105, nullptr },   // the disabled delete item is passed over
    };

    for (const auto& c : cases)
    {
        bar.numSelectedSequences = c.selected;
        bar.setSize (c.width, barHeight);
        TestWindow window (bar);
        // The listeners serve all the cases, so their ids are cleared each time. The senders keep
        // growing, which is why only the last one is compared below.
        first.itemIds.clear();
        second.itemIds.clear();

        window.clickOn (bar.editButton);
        // The menu opens through the message loop, so its window has to be waited for and does not
        // exist straight after the click.
        auto* menuWindow = waitForMenuWindow (bar);
        ASSERT_NE (menuWindow, nullptr) << c.chosen;
        EXPECT_GE (menuWindow->getScreenY(), bar.editButton.getScreenBounds().getBottom() - 1) << "anchored below the button";

        if (c.picture != nullptr)
            saveScreenshot (pictureWithMenu (bar, *menuWindow), "sequence-menu-bar", c.picture, {});

        if (c.downs == 0)
        {
            // Closing the menu without a choice still notifies the listeners, with 0 as the id.
            juce::PopupMenu::dismissAllActiveMenus();
        }
        else
        {
            // With one sequence selected, two presses reach the delete item, id 102. With none
            // selected, the same two presses skip it and land on Select All, id 105.
            for (int i = 0; i < c.downs; ++i)
                menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! second.itemIds.empty(); })) << c.chosen;
        // The extra time lets a surplus notification arrive. The comparisons with a one-element
        // vector would then fail, for instance if the listener added twice were called twice.
        vltest::pumpMessagesFor (20);
        EXPECT_EQ (first.itemIds, std::vector<int> { c.chosen });
        EXPECT_EQ (second.itemIds, std::vector<int> { c.chosen });
        EXPECT_EQ (first.senders.back(), &bar);
    }

    // A removed listener hears nothing more.
    bar.removeListener (&first);
    first.itemIds.clear();
    second.itemIds.clear();
    bar.showEditMenu();
    ASSERT_NE (waitForMenuWindow (bar), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    // Waiting for the listener that is still registered proves that the result was delivered, so
    // the silence of the removed one means something.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! second.itemIds.empty(); }));
    EXPECT_TRUE (first.itemIds.empty());
}

TEST_F (VLSequenceManagerModalMenuBarTest, aMenuClosingAfterItsBarIsGoneTellsNobody)
{
    RecordingListener listener;
    auto bar = std::make_unique<VLSequenceManagerModalMenuBar>();
    bar->addListener (&listener);
    bar->setSize (300, barHeight);

    {
        // The window shows the bar and so has to close before the bar is destroyed, hence the
        // inner scope.
        TestWindow window (*bar);
        bar->showEditMenu();
        ASSERT_NE (waitForMenuWindow (*bar), nullptr);
    }

    bar.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // No event marks the absence of a call, so a fixed time is pumped in which a pending menu
    // callback could run. It must neither reach the listener nor use the destroyed bar.
    vltest::pumpMessagesFor (100);
    EXPECT_TRUE (listener.itemIds.empty());
}
