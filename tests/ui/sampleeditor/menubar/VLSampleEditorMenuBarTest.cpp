/*
 * Checks the sample editor's menu bar in both modes: its layout, its menu's wording and the
 * callbacks it sends. Tests of plain state build a bar and read its members. Tests of clicks put
 * the bar in a TestWindow, wait for the menu's window to appear, and pump messages before reading
 * what RecordingListener gathered. The fixture installs the look and feel before a bar is built,
 * and clears open menus afterwards so that one test's menu can't reach the next.
 */
#include "ui/sampleeditor/menubar/VLSampleEditorMenuBar.h"

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLResources.h"
#include "VLUITestSupport.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

using namespace vltest::ui;

namespace
{
// The bar's buttons sit 5 pixels in from its top and bottom, so this height leaves them 33 - 10 =
// 23 pixels.
constexpr int barHeight = 33;
constexpr int groupMode = VLSampleEditorMenuBar::groupMode;
constexpr int sampleMode = VLSampleEditorMenuBar::sampleMode;

// Keeps the calls in the order they come. Both callbacks add to senders, so comparing it with a
// list of one bar shows who called and also that no second call of either kind came.
struct RecordingListener : public VLSampleEditorMenuBar::Listener
{
    void menuItemChosen (VLSampleEditorMenuBar* bar, int mode, int itemId) override
    {
        senders.push_back (bar);
        chosen.push_back ({ mode, itemId });
    }

    void viewModeChanged (VLSampleEditorMenuBar* bar, int viewMode) override
    {
        senders.push_back (bar);
        viewModes.push_back (viewMode);
    }

    std::vector<VLSampleEditorMenuBar*> senders;
    std::vector<std::pair<int, int>> chosen;   // mode, item id
    std::vector<int> viewModes;
};

class VLSampleEditorMenuBarTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so a menu left open, for instance by a
    // failed ASSERT, closes while the look and feel still exists. The pumping is needed because a
    // menu finishes closing through the message loop.
    ~VLSampleEditorMenuBarTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        vltest::pumpMessagesFor (20);
    }

    // Declared first because the scoped default refers to it: members are destroyed in reverse
    // order, so the scope ends before the look and feel goes.
    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
};

/** The menu's items in order: text, id and enabled state; separators as "-". */
std::vector<std::tuple<juce::String, int, bool>> linesOf (const juce::PopupMenu& menu)
{
    std::vector<std::tuple<juce::String, int, bool>> lines;

    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // called. It doesn't descend into submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.emplace_back (item.isSeparator ? juce::String ("-") : item.text, item.itemID, item.isEnabled);
    }

    return lines;
}

juce::String countName (int count)
{
    // Gives the count's part of a screenshot name: 0 selected groups become
    // "groups-nothing-selected", 3 become "groups-3-selected".
    return count == 0 ? "nothing" : count == 1 ? "one" : juce::String (count);
}
} // namespace

TEST_F (VLSampleEditorMenuBarTest, theSampleBarHasViewButtonsAtItsRightEndAndTheGroupBarNone)
{
    // The group caption starts at 101, where the edit button ends (5 + 96), and takes the rest of
    // the width: 300 - 101 = 199, or 49 in a bar of 150. The sample caption is 200 wide and
    // centred: (700 - 200) / 2 = 250.
    const struct { int mode; int width; const char* caption; juce::Rectangle<int> captionBounds; } cases[] = {
        { groupMode, 300, "GROUPS", { 101, 0, 199, barHeight } },
        { sampleMode, 700, "SAMPLES", { 250, 0, 200, barHeight } },
        { sampleMode, 503, "SAMPLES", { 151, 0, 200, barHeight } },   // (503 - 200) / 2 = 151.5, truncated
        { groupMode, 150, "GROUPS", { 101, 0, 49, barHeight } },
    };

    for (const auto& c : cases)
    {
        VLSampleEditorMenuBar bar (c.mode);
        bar.setSize (c.width, barHeight);

        EXPECT_EQ (bar.getMode(), c.mode);
        EXPECT_EQ (bar.getViewMode(), VLSampleEditorMenuBar::mapperView);
        EXPECT_EQ (bar.getNumSelected(), 0);
        EXPECT_EQ (bar.getNumCopied(), 0);
        EXPECT_EQ (bar.caption.getText(), c.caption);
        EXPECT_EQ (bar.caption.getFontWeight(), (int) VLLabel::bold);
        EXPECT_FLOAT_EQ (bar.caption.getFixedFontHeight(), 16.0f);
        EXPECT_EQ (bar.caption.getBounds(), c.captionBounds) << c.width;
        EXPECT_EQ (bar.editButton.getButtonText(), "EDIT");
        EXPECT_EQ (bar.editButton.getBounds(), juce::Rectangle<int> (5, 5, 96, barHeight - 10));
        EXPECT_EQ (bar.editButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff6f6f6f));

        const auto d = barHeight - 10;
        const auto sample = c.mode == sampleMode;
        // The view buttons are members of the bar in either mode, so what tells the modes apart is
        // whether they were added to it as children.
        EXPECT_EQ (bar.tableViewButton.getParentComponent() == &bar, sample) << c.width;
        EXPECT_EQ (bar.mapperViewButton.getParentComponent() == &bar, sample) << c.width;

        if (sample)
        {
            // At a width of 700 with d = 23, the table button starts at 700 - 10 - 46 = 644 and
            // ends at 667. The mapper button starts at 672, which leaves 5 pixels between them and
            // 5 at the right edge.
            EXPECT_EQ (bar.tableViewButton.getBounds(), juce::Rectangle<int> (c.width - 10 - 2 * d, 5, d, d));
            EXPECT_EQ (bar.mapperViewButton.getBounds(), juce::Rectangle<int> (c.width - 5 - d, 5, d, d));
            EXPECT_FALSE (bar.tableViewButton.getToggleState());
            EXPECT_TRUE (bar.mapperViewButton.getToggleState());
        }

        const auto image = renderComponent (bar);
        // The buttons begin at y = 5, so row 1 near the right edge shows the bar's own background.
        EXPECT_EQ (image.getPixelAt (c.width - 2, 1), juce::Colour (0xff393939)) << c.width;
    }
}

TEST_F (VLSampleEditorMenuBarTest, theViewPicturesAreEmbeddedAtTheirSizes)
{
    const struct { const char* name; const void* data; int size; bool alpha; } pictures[] = {
        { "table view", VLResources::TableView_png, VLResources::TableView_pngSize, true },
        { "mapper view", VLResources::MapperView_png, VLResources::MapperView_pngSize, false },
    };

    for (const auto& p : pictures)
    {
        const auto image = juce::ImageCache::getFromMemory (p.data, p.size);
        // An invalid image has no pixels to measure, so this ends the test before the size and
        // stroke checks.
        ASSERT_TRUE (image.isValid()) << p.name;
        EXPECT_EQ (image.getWidth(), 60) << p.name;
        EXPECT_EQ (image.getHeight(), 60) << p.name;
        EXPECT_EQ (image.hasAlphaChannel(), p.alpha) << p.name;
        // At least 201 of the 3600 pixels must be nearly opaque and bright. The alpha condition
        // matters for the picture with transparency, where a see-through pixel may still carry a
        // bright colour.
        EXPECT_GT (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.9f; }), 200)
            << p.name << ": white strokes";
    }
}

TEST_F (VLSampleEditorMenuBarTest, theEditMenuIsWordedAndEnabledByTheSelectedAndCopiedCounts)
{
    // The expected shortcut texts come from KeyPress itself, because the command modifier is a
    // different key on macOS than on other platforms and is described differently there.
    const auto backspace = juce::KeyPress (juce::KeyPress::backspaceKey).getTextDescription();
    const auto command = [] (char key) { return juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0).getTextDescription(); };

    using Lines = std::vector<std::tuple<juce::String, int, bool>>;
    // The wording is singular for exactly one selected item and plural for none or several. It
    // follows the selection even for Paste: 3 selected and 1 copied still gives "Paste Samples".
    // Copy and Delete need a selection, while Paste depends on the copied count alone. The group
    // ids are the sample ids plus 100.
    const struct { int mode, selected, copied; Lines lines; } cases[] = {
        { sampleMode, 0, 0, { { "Add Sample", 1, true }, { "Copy Samples", 3, false }, { "Paste Samples", 4, false },
                              { "Delete Samples...", 2, false }, { "-", 0, true }, { "Select All", 5, true } } },
        { sampleMode, 0, 2, { { "Add Sample", 1, true }, { "Copy Samples", 3, false }, { "Paste Samples", 4, true },
                              { "Delete Samples...", 2, false }, { "-", 0, true }, { "Select All", 5, true } } },
        { groupMode, 1, 0, { { "Add Group", 101, true }, { "Copy Group", 103, true }, { "Paste Group", 104, false },
                             { "Delete Group...", 102, true }, { "-", 0, true }, { "Select All", 105, true } } },
        { sampleMode, 3, 1, { { "Add Sample", 1, true }, { "Copy Samples", 3, true }, { "Paste Samples", 4, true },
                              { "Delete Samples...", 2, true }, { "-", 0, true }, { "Select All", 5, true } } },
        { groupMode, 0, 0, { { "Add Group", 101, true }, { "Copy Groups", 103, false }, { "Paste Groups", 104, false },
                             { "Delete Groups...", 102, false }, { "-", 0, true }, { "Select All", 105, true } } },
    };

    for (const auto& c : cases)
    {
        VLSampleEditorMenuBar bar (c.mode);
        bar.setNumSelected (c.selected);
        bar.setNumCopied (c.copied);
        const auto menu = bar.createEditMenu();
        const auto lines = linesOf (menu);

        // The loop below indexes both lists by the same i, so a difference in length has to stop
        // the test here.
        ASSERT_EQ (lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (std::get<0> (lines[i]), std::get<0> (c.lines[i])) << c.mode << "/" << c.selected << " line " << i;
            EXPECT_EQ (std::get<1> (lines[i]), std::get<1> (c.lines[i])) << c.mode << "/" << c.selected << " line " << i;
            // A separator's enabled state means nothing to the user, so it isn't compared; its
            // text and its id of 0 are.
            if (std::get<0> (lines[i]) != "-")
            {
                EXPECT_EQ (std::get<2> (lines[i]), std::get<2> (c.lines[i])) << c.mode << "/" << c.selected << " line " << i;
            }
        }

        // Shortcuts: none on Add, Ctrl+C, Ctrl+V, Backspace, Ctrl+A.
        std::vector<juce::String> shortcuts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                shortcuts.push_back (it.getItem().shortcutKeyDescription);

        EXPECT_EQ (shortcuts, (std::vector<juce::String> { {}, command ('c'), command ('v'), backspace, command ('a') }));
    }
}

TEST_F (VLSampleEditorMenuBarTest, theOpenMenuReportsTheChosenItemOrZeroWithTheBarsMode)
{
    // Each bar at each selection count opens its menu once for a picture; the case's entry is
    // then pressed, or the menu dismissed.
    const struct { int mode, selected; const char* entry; int expected; } cases[] = {
        { groupMode, 0, nullptr, 0 },
        { groupMode, 1, "Add Group", 101 },
        { groupMode, 3, "Delete Groups...", 102 },
        { sampleMode, 0, "Select All", 5 },
        { sampleMode, 1, nullptr, 0 },
        { sampleMode, 3, "Copy Samples", 3 },
    };

    for (const auto& c : cases)
    {
        VLSampleEditorMenuBar bar (c.mode);
        RecordingListener listener;
        bar.addListener (&listener);
        bar.setNumSelected (c.selected);
        bar.setSize (500, barHeight);
        // Declared after the bar and the listener, so the window is destroyed first and never
        // holds a bar that is gone.
        TestWindow window (bar);

        const auto name = juce::String (c.mode == groupMode ? "groups-" : "samples-") + countName (c.selected) + "-selected";
        saveScreenshot (bar, "sample-editor-menu-bar", name);

        window.clickOn (bar.editButton);
        // The click returns before the menu is on screen, so its window has to be waited for
        // before it can be pictured or pressed.
        auto* menuWindow = waitForMenuWindow (bar);
        ASSERT_NE (menuWindow, nullptr) << name;
        saveScreenshot (pictureWithMenu (bar, *menuWindow), "sample-editor-menu-bar", name + "-menu", {});

        // Dismissing the menu without a choice must still be reported, with item id 0, so both
        // branches end in the same wait for a callback.
        if (c.entry == nullptr)
            juce::PopupMenu::dismissAllActiveMenus();
        else
            ASSERT_TRUE (pressMenuEntry (*menuWindow, c.entry)) << name;

        ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! listener.chosen.empty(); })) << name;
        // The wait above ends at the first callback. This extra time lets a wrongly repeated one
        // arrive, which would make the lists below too long.
        vltest::pumpMessagesFor (20);
        EXPECT_EQ (listener.chosen, (std::vector<std::pair<int, int>> { { c.mode, c.expected } })) << name;
        EXPECT_EQ (listener.senders, std::vector<VLSampleEditorMenuBar*> { &bar });
        bar.removeListener (&listener);
    }
}

TEST_F (VLSampleEditorMenuBarTest, eachViewButtonClickNotifiesAlsoWhenItsViewIsAlreadyActive)
{
    VLSampleEditorMenuBar bar (sampleMode);
    RecordingListener listener;
    bar.addListener (&listener);
    bar.setSize (500, barHeight);
    TestWindow window (bar);

    // The clicks build on each other, so the order matters: the bar starts in mapper view, and
    // both the first and the third click choose the view that is already showing.
    const struct { juce::Button* button; int viewMode; bool tableOn; } clicks[] = {
        { &bar.mapperViewButton, 1, false },   // already active
        { &bar.tableViewButton, 2, true },
        { &bar.tableViewButton, 2, true },
        { &bar.mapperViewButton, 1, false },
    };

    std::vector<int> expected;

    for (const auto& click : clicks)
    {
        window.clickOn (*click.button);
        expected.push_back (click.viewMode);
        // Comparing the whole list after each click proves one notification per click. After the
        // third it must be 1, 2, 2; a bar that ignored repeated choices would have given just 2.
        EXPECT_EQ (listener.viewModes, expected);
        EXPECT_EQ (bar.getViewMode(), click.viewMode);
        EXPECT_EQ (bar.tableViewButton.getToggleState(), click.tableOn);
        EXPECT_EQ (bar.mapperViewButton.getToggleState(), ! click.tableOn);
    }

    EXPECT_TRUE (listener.chosen.empty());
}

TEST_F (VLSampleEditorMenuBarTest, aMenuClosingAfterItsBarIsGoneTellsNobody)
{
    RecordingListener listener;
    // Held by pointer so that the test can destroy the bar while its menu is still open. The
    // listener is declared earlier and outlives it, so a late call would be recorded.
    auto bar = std::make_unique<VLSampleEditorMenuBar> (groupMode);
    bar->addListener (&listener);
    bar->setSize (300, barHeight);

    {
        // The inner block takes the window down before the bar it shows is deleted.
        TestWindow window (*bar);
        bar->showEditMenu();
        // The menu must really be open at this point, or the dismissal below would have nothing to
        // close and the test would prove nothing.
        ASSERT_NE (waitForMenuWindow (*bar), nullptr);
    }

    bar.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu's closing callback runs from the message loop. Without this time the list would be
    // empty simply because nothing had run yet.
    vltest::pumpMessagesFor (100);
    EXPECT_TRUE (listener.chosen.empty());
}
