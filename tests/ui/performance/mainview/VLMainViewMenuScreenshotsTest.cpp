/*
 * Opens the real popup menus, saves pictures of them, and tests the menu items that save a
 * screenshot. The main menu and its submenus open as desktop windows, so the helpers find them by
 * looking through the desktop, wait until enough are showing and paint them with the owner into
 * one image. The MIDI learn menu of a knob is instead a child of the screen and is found among its
 * children. Menus must be closed, and seen to be gone, before the next one opens, because the
 * waiting goes by the number of windows.
 */
#include "VLMainMenuTestSupport.h"

#include "ui/shell/dialogs/VLSimpleMessageModal.h"

using namespace vltest::ui;

namespace
{
const juce::String group = "main-menu";

/** The showing desktop windows other than the one holding the owner, oldest first. */
juce::Array<juce::Component*> menuWindowsBesides (const juce::Component& owner)
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();

    // The owner's own top-level window is left out, and so are windows that exist but are not
    // showing, such as a menu on its way in or out.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != owner.getTopLevelComponent() && c->isShowing())
            windows.add (c);

    return windows;
}

/** Waits until that many menu windows show; the newest one, or null. */
juce::Component* waitForMenuWindows (const juce::Component& owner, int count)
{
    // The wait can end without success, so the windows are counted again below and a shortfall
    // becomes null for the caller to assert on. Accepting more than the count keeps an extra
    // window from stalling the wait.
    vltest::pumpMessagesUntil ([&] { return menuWindowsBesides (owner).size() >= count; });
    const auto windows = menuWindowsBesides (owner);
    return windows.size() >= count ? windows.getLast() : nullptr;
}

/** The owner and the windows in one picture over the backdrop, placed as the screen shows them. */
juce::Image pictureOf (juce::Component& owner, const juce::Array<juce::Component*>& windows)
{
    // Grown to take in each window, since a menu may reach beyond the owner. Its top left corner
    // then becomes the origin: with the owner at x 100 and a menu at x 80, the area starts at 80
    // and the owner is drawn at 20.
    auto area = owner.getScreenBounds();

    for (auto* window : windows)
        area = area.getUnion (window->getScreenBounds());

    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (picture);
    g.fillAll (screenshotBackdrop);

    g.drawImageAt (renderComponent (owner), owner.getScreenX() - area.getX(), owner.getScreenY() - area.getY());

    // Drawn in list order, oldest first, so a submenu lies over the menu it came from.
    for (auto* window : windows)
        g.drawImageAt (renderComponent (*window), window->getScreenX() - area.getX(), window->getScreenY() - area.getY());

    return picture;
}

// Waits for the windows to go as well as asking them to. A leftover one would be counted by the
// next waitForMenuWindows, which would then return too early or return the wrong window.
void closeMenus (const juce::Component& owner)
{
    juce::PopupMenu::dismissAllActiveMenus();
    vltest::pumpMessagesUntil ([&] { return menuWindowsBesides (owner).isEmpty(); });
}
} // namespace

// Fills the submenus with typical content first, then opens them one at a time from the file
// button. The last part goes three menus deep and makes a real pick there.
TEST_F (VLMainMenuTest, PicturesOfTheMainMenuWithEachSubmenu)
{
    makeScreenWithPanel ("<labeled-knob _uid='k1' x='40' y='40' label='Cutoff'/><labeled-knob _uid='k2' x='200' y='40'/>");

    for (const auto* name : { "Soft Keys", "Warm Pad" })
        processor.fileManager.recentFiles.addFile (name, juce::URL (temp.getChildFile (juce::String (name) + ".vlpreset")), {});

    for (const auto* name : { "Quillmere", "Brass Section" })
    {
        const auto folder = temp.getChildFile (juce::String (name) + ".vlbundle");
        // The folder has to exist, as favourites missing from disk are left out of the menu.
        folder.createDirectory();
        processor.database.toggleSampleLibraryFavorite (processor.database.insertOrUpdateSampleLibraryRow (name, juce::URL (folder), {}, {}, {}, {}));
    }

    // Two bindings on the first knob and a learn in progress on the second, so the MIDI Learn
    // submenu has both to show. The target must start on the second knob for the pick at the end
    // to move it visibly.
    learn (tab().getChild (0), VLAudioProcessor::learnPanelControl, 1);
    learn (tab().getChild (0), VLAudioProcessor::learnPanelControl, 74);
    processor.beginMidiLearn (tab().getChild (1), VLAudioProcessor::learnPanelControl);
    vltest::pumpMessagesFor (50);      // the database tells its listeners on the message thread
    screen->rebuildMainMenu();

    TestWindow window (parent);

    const std::pair<const char*, const char*> submenus[] = {
        { "Load Recent", "load-recent" },
        { "Favorites", "favorites" },
        { "MIDI Learn", "midi-learn" },
        { "Tuning Settings", "tuning-settings" },
        { "Developer Tools", "developer-tools" },
    };

    for (const auto& [entry, name] : submenus)
    {
        window.clickOn (screen->getFileButton());
        auto* mainMenuWindow = waitForMenuWindows (parent, 1);
        ASSERT_NE (mainMenuWindow, nullptr) << entry;

        ASSERT_TRUE (pressMenuEntry (*mainMenuWindow, entry)) << entry;
        // The main menu stays open beside its submenu, hence two windows, of which the newest is
        // the submenu.
        auto* subMenuWindow = waitForMenuWindows (parent, 2);
        ASSERT_NE (subMenuWindow, nullptr) << entry;

        saveScreenshot (pictureOf (parent, { mainMenuWindow, subMenuWindow }), group, juce::String ("main-menu-") + name);
        closeMenus (parent);
    }

    // The learn running on the second knob, and the first knob's two bindings one level down.
    window.clickOn (screen->getFileButton());
    auto* mainMenuWindow = waitForMenuWindows (parent, 1);
    ASSERT_NE (mainMenuWindow, nullptr);
    ASSERT_TRUE (pressMenuEntry (*mainMenuWindow, "MIDI Learn"));
    auto* learnWindow = waitForMenuWindows (parent, 2);
    ASSERT_NE (learnWindow, nullptr);
    ASSERT_TRUE (pressMenuEntry (*learnWindow, "Control #1: Cutoff"));
    auto* bindingsWindow = waitForMenuWindows (parent, 3);
    ASSERT_NE (bindingsWindow, nullptr);
    saveScreenshot (pictureOf (parent, { mainMenuWindow, learnWindow, bindingsWindow }), group, "main-menu-midi-learn-bindings");

    // A pick reaches the screen through the menu's own callback.
    ASSERT_TRUE (pressMenuEntry (*bindingsWindow, "Begin MIDI Learn"));
    // The pick travels through the menu's asynchronous callback, so the target changes some
    // messages later. The comparison after the wait is what fails if it never does.
    vltest::pumpMessagesUntil ([this] { return processor.midiLearnTarget == tab().getChild (0); });
    EXPECT_EQ (processor.midiLearnTarget, tab().getChild (0));
    closeMenus (parent);
}

// This menu is added to the screen as a child component and so never shows up among the desktop
// windows. That is why the test counts children, and why a plain picture of parent includes the
// menu.
TEST_F (VLMainMenuTest, PictureOfTheLearnMenuOfAKnob)
{
    makeScreenWithPanel ("<labeled-knob _uid='k1' x='40' y='40' label='Cutoff'/>");
    learn (tab().getChild (0), VLAudioProcessor::learnPanelControl, 7);
    TestWindow window (parent);
    window.mouseMove ({ 300.0f, 150.0f });

    // Taken before the menu opens; a higher count afterwards means that the last child, the
    // topmost one, is the new menu.
    const auto childrenBefore = screen->getNumChildComponents();
    screen->showMidiLearnMenu (VLAudioProcessor::learnPanelControl, tab().getChild (0));

    juce::Component* menuWindow = nullptr;
    vltest::pumpMessagesUntil ([&]
    {
        // Looked up anew at each poll and set to null while no child has been added, so no stale
        // pointer is kept between polls.
        menuWindow = screen->getNumChildComponents() > childrenBefore ? screen->getChildComponent (screen->getNumChildComponents() - 1) : nullptr;
        return menuWindow != nullptr && menuWindow->isShowing();
    });
    ASSERT_NE (menuWindow, nullptr);
    saveScreenshot (parent, group, "midi-learn-context-menu");

    // The number 7 in the text is the one passed to learn above. Picking the entry must remove the
    // knob's sole binding, leaving the list empty.
    ASSERT_TRUE (pressMenuEntry (*menuWindow, "Remove MIDI Automation: CC# 7"));
    vltest::pumpMessagesUntil ([this] { return processor.getMidiBindingsForControl (0, tab().getChild (0)).isEmpty(); });
    EXPECT_TRUE (processor.getMidiBindingsForControl (0, tab().getChild (0)).isEmpty());
}

//==============================================================================
TEST_F (VLMainMenuTest, ScreenshotsAreJpegOrPngAtTwiceTheScreenSizeReplacingTheFile)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetWithPanel ("<labeled-knob _uid='k1' x='40' y='40' label='Cutoff'/>",
                                              " width='812' height='375' bgColor='FF2060A0'")));
    ASSERT_TRUE (waitForLoadToSettle());

    const auto folder = getScreenshotFolder().getChildFile (group);
    folder.createDirectory();

    struct Case
    {
        const char* item;
        const char* fileName;
        const char* title;
        const char* pattern;
        // Tells the format from the content and not from the name: a JPEG file starts with ff and
        // a PNG file with 89.
        juce::uint8 firstByte;
        bool backgroundShows;
    };

    const Case cases[] = {
        { "Save Screenshot...", "saved-screenshot.jpg", "Save Screenshot...", "*.jpg", 0xff, true },
        { "Save Screenshot without BG...", "saved-screenshot-without-background.png", "Save Screenshot (without Background Image)...",
          "*.png", 0x89, false },
    };

    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile (c.fileName);
        // Leaves 220,000 characters in the target first. If the image were appended, the file
        // would still begin with the letter a and fail the first-byte check.
        target.replaceWithText (juce::String::repeatedString ("an older, longer file ", 10000));
        // Makes request 0 belong to this case; without it the second case would find two requests
        // and look at the first one's title.
        chooser.requests.clear();
        chooser.answerWith (target);

        pick (c.item);

        ASSERT_EQ (chooser.requests.size(), 1) << c.item;
        const auto& request = chooser.requests.getReference (0);
        EXPECT_EQ (request.title, c.title);
        EXPECT_EQ (request.filePatterns, c.pattern);
        EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
        EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
        EXPECT_EQ (request.parent, screen.get());

        juce::MemoryBlock bytes;
        ASSERT_TRUE (target.loadFileAsData (bytes)) << c.item;
        EXPECT_EQ ((juce::uint8) bytes[0], c.firstByte) << c.item;

        const auto image = juce::ImageFileFormat::loadFrom (target);
        ASSERT_TRUE (image.isValid()) << c.item;
        // The panel is 812 by 375 and the picture is drawn at twice that, so 1624 by 750 pixels.
        EXPECT_EQ (image.getWidth(), 2 * 812) << c.item;
        EXPECT_EQ (image.getHeight(), 2 * 375) << c.item;

        // An empty stretch of the panel shows the preset's colour, or nothing without the background.
        const auto pixel = image.getPixelAt (2 * 700, 2 * 200);
        // The point 700, 200 on the panel is pixel 1400, 400 in the picture, well away from the
        // knob. The blue part of the colour is a0, or 160, and JPEG is lossy, so 152 to 168
        // passes. PNG keeps transparency, so an exact alpha of 0 can be asked for.
        if (c.backgroundShows)
            EXPECT_NEAR (pixel.getBlue(), 0xa0, 8) << c.item;
        else
            EXPECT_EQ (pixel.getAlpha(), 0) << c.item;
    }

    // The case without a background ran last, so this shows that hiding it was undone after the
    // picture was taken.
    EXPECT_FALSE (screen->getBackground().hideBackground);
    EXPECT_TRUE (modalManager.getShownModals().empty());
}

// Two ways for a save to fail: the parent folder does not exist, or a folder already has the
// target's name. Both must give one message with the full path.
TEST_F (VLMainMenuTest, AScreenshotThatCannotBeWrittenIsReportedAndLeavesNothingBehind)
{
    makeScreenWithPanel();

    const auto inMissingFolder = temp.getChildFile ("missing").getChildFile ("shot.jpg");
    const auto overAFolder = temp.getChildFile ("shot.png");
    overAFolder.createDirectory();

    const std::pair<const char*, juce::File> cases[] = { { "Save Screenshot...", inMissingFolder },
                                                         { "Save Screenshot without BG...", overAFolder } };

    for (const auto& [item, target] : cases)
    {
        modalManager.dismissAll();
        chooser.answerWith (target);
        pick (item);

        const auto shown = modalManager.getShownModals();
        ASSERT_EQ (shown.size(), 1u) << item;
        auto* message = dynamic_cast<VLSimpleMessageModal*> (shown.front());
        ASSERT_NE (message, nullptr) << item;
        EXPECT_EQ (message->messageLabel.getText(), "Could not save the screenshot: " + target.getFullPathName());
    }

    // The missing folder was not created to make room for the file, and the folder in the way was
    // not replaced by one.
    EXPECT_FALSE (inMissingFolder.exists());
    EXPECT_TRUE (overAFolder.isDirectory());
    // The search is not recursive, which is enough to find a temporary file left next to shot.png.
    EXPECT_TRUE (temp.getFolder().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());

    // A cancelled chooser writes nothing and says nothing.
    modalManager.dismissAll();
    // Drops the answer of the last case, so the chooser now returns no file. Cancelling is not a
    // failure and must not show the error message.
    chooser.answer.clear();
    pick ("Save Screenshot...");
    EXPECT_TRUE (modalManager.getShownModals().empty());
}
