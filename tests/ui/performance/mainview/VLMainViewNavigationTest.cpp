/*
 * Checks how the main view moves from preset to preset: with the arrows beside the name, the
 * library menu under it and the F5 key. The fixture writes the presets to the temporary folder and
 * loads one through the file manager together with the whole list, which is what gives it
 * neighbours. After each step the tests ask the file manager which preset is current, and wait for
 * a load to settle before the next click.
 */
#include "VLMainViewScreenTestSupport.h"

using namespace vltest::ui;

/** A library of three presets, the middle one loaded. */
class VLMainViewNavigationTest : public VLMainViewScreenTest
{
protected:
    VLMainViewNavigationTest()
    {
        // The order here is the order of the neighbours: Alpha is 0, Beta 1 and Gamma 2. The
        // contents are the same, so only the name tells which one is loaded.
        for (const auto* name : { "Alpha", "Beta", "Gamma" })
        {
            const auto file = temp.getChildFile (juce::String (name) + ".vlpreset");
            file.replaceWithText (presetXml (48, 60));
            library.add (juce::URL (file));
        }
    }

    /** Loads one of them, the others listed beside it, and waits until nothing covers the screen. */
    bool loadFromLibrary (int index)
    {
        const auto& url = library.getReference (index);
        // A failed load returns false at once, without waiting for a settling that has nothing to
        // do with it.
        return processor.fileManager.loadPresetFromUrl (url, url, library, false, VLLoadingProgress::originUser).succeeded
            && waitForLoadToSettle();
    }

    juce::String currentPresetName() const { return VLMainViewScreen::presetMenuName (processor.fileManager.getCurrentPresetUrl()); }

    juce::Array<juce::URL> library;
};

TEST_F (VLMainViewNavigationTest, TheArrowsOpenTheNeighboursAndShowOnlyWhereThereIsOne)
{
    makeScreen();
    TestWindow window (parent);
    ASSERT_TRUE (loadFromLibrary (1));
    auto& box = screen->getFilenameBox();

    EXPECT_TRUE (box.getLeftArrowButton().isVisible());
    EXPECT_TRUE (box.getRightArrowButton().isVisible());

    window.clickOn (box.getRightArrowButton());
    EXPECT_EQ (currentPresetName(), "Gamma");
    EXPECT_FALSE (box.getRightArrowButton().isVisible());
    // The loading dialog has to be gone first, or it would lie over the arrow and take the next
    // click.
    ASSERT_TRUE (waitForLoadToSettle());

    window.clickOn (box.getLeftArrowButton());
    EXPECT_EQ (currentPresetName(), "Beta");
}

TEST_F (VLMainViewNavigationTest, WithoutANeighbourAnArrowOpensNothing)
{
    makeScreen();
    ASSERT_TRUE (loadFromLibrary (0));

    // The first preset has no left neighbour and its arrow is hidden, so the handler is called
    // directly instead of through a click.
    screen->buttonClicked (&screen->getFilenameBox().getLeftArrowButton());

    EXPECT_EQ (currentPresetName(), "Alpha");
    EXPECT_TRUE (processor.fileManager.previousPresetUrl.isEmpty());
}

TEST_F (VLMainViewNavigationTest, APresetPickedFromTheLibraryMenuLoadsAndADismissedMenuLoadsNothing)
{
    makeScreen();
    TestWindow window (parent);
    ASSERT_TRUE (loadFromLibrary (0));
    auto& nameButton = screen->getFilenameBox().getNameButton();

    window.clickOn (nameButton);
    auto* menu = waitForMenuWindow (*window.getContent().getTopLevelComponent());
    ASSERT_NE (menu, nullptr);
    saveScreenshot (pictureWithMenu (parent, *menu), "mainview", "library-preset-menu");
    juce::PopupMenu::dismissAllActiveMenus();
    // The result of a dismissed menu arrives on the message loop; without this pause the check
    // could pass before a wrong load had begun.
    vltest::pumpMessagesFor (50);
    EXPECT_EQ (currentPresetName(), "Alpha");

    window.clickOn (nameButton);
    menu = waitForMenuWindow (*window.getContent().getTopLevelComponent());
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (pressMenuEntry (*menu, "Gamma"));
    EXPECT_TRUE (vltest::pumpMessagesUntil ([this] { return currentPresetName() == "Gamma"; }));
    // Picking from the menu keeps the whole list, so the arrows still have their neighbours.
    EXPECT_EQ (processor.fileManager.libraryPresetUrls, library);
}

TEST_F (VLMainViewNavigationTest, F5OpensTheCurrentPresetAgain)
{
    makeScreen();
    ASSERT_TRUE (loadFromLibrary (1));
    // Only the file on disk changes; the loaded preset keeps its old volume. The slider can reach
    // -12 only if F5 reads the file again.
    library[1].getLocalFile().replaceWithText (presetXml (48, 60, " volume='-12dB'"));

    EXPECT_TRUE (screen->keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));

    EXPECT_EQ (currentPresetName(), "Beta");
    EXPECT_NEAR (screen->getVolumeInput().slider.getValue(), -12.0, 1e-4);
}
