/*
 * Checks the main view's own parts: its child order and defaults, the settings it takes over, the
 * library menu and the names in it, the browse button, and the dialogs for low memory and for
 * loading. The screen's calls to the editor land in a list of names, and dialogs are read back
 * from the modal manager. The loading tests put messages into the file manager's progress queue
 * and follow them into the dialog's log, which empties the queue.
 */
#include "VLMainViewScreenTestSupport.h"

#include "foundation/ids/VLIds.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"

using namespace vltest::ui;

TEST_F (VLMainViewScreenTest, ChildrenAreStackedInTheOrderTheyAreMadeVisible)
{
    makeScreen();

    // Listed from back to front: index 0 is painted first, and later children lie over earlier
    // ones.
    const juce::Component* expected[] = {
        &screen->getLogo(), &screen->getFilenameBox(), &screen->getVolumeInput(), &screen->getVolumeMeter(),
        &screen->getVoiceCountOverlay(), &screen->getTuneInput(), &screen->getKeyboard(), &screen->getModWheelSlider(),
        &screen->getPitchBendSlider(), &screen->getFileButton(), &screen->getBrowseButton(), &screen->getPerformanceView(),
    };

    ASSERT_EQ (screen->getNumChildComponents(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
        EXPECT_EQ (screen->getChildComponent (i), expected[i]) << i;

    // The overlay holds its place in the stack although it is hidden.
    EXPECT_FALSE (screen->getVoiceCountOverlay().isVisible());
    EXPECT_EQ (screen->getKeyboard().findColour (juce::MidiKeyboardComponent::blackNoteColourId), juce::Colour (0xff555555));
    EXPECT_EQ (screen->getBrowseButton().getButtonText(), "BROWSE");
    EXPECT_EQ (screen->getFileButton().getButtonText(), "FILE...");
    EXPECT_EQ (screen->getVolumeInput().caption.getText(), "VOLUME");
    EXPECT_EQ (screen->getTuneInput().caption.getText(), "TUNE");
    EXPECT_EQ (screen->getVolumeInput().slider.getRange(), juce::Range<double> (-100.0, 12.0));
    EXPECT_EQ (screen->getTuneInput().slider.getRange(), juce::Range<double> (-36.0, 36.0));
    EXPECT_EQ (screen->getTuneInput().slider.getTextFromValue (1.5), "1.50 st");
    EXPECT_FALSE (screen->getWantsKeyboardFocus());
}

TEST_F (VLMainViewScreenTest, SettingsGiveTheVoiceLimitsTheKeyboardResponseAndTheBarebonesLayout)
{
    struct Case
    {
        const char* name;
        bool withSettings;
        juce::String overlayText;
        bool keyboardResponds, barebones;
    };

    // Each stored value differs from the default of the second case (64 against 100 voices, 8
    // against 32, and both flags reversed), so a setting that was not read cannot pass by chance.
    const Case cases[] = {
        { "stored settings", true, "Voices: 0/64  Osc: 0/8", false, true },
        { "no settings object", false, "Voices: 0/100  Osc: 0/32", true, false },
    };

    // The pointer is kept because the second case sets the processor's own to null.
    auto* settings = processor.settings;
    settings->setValue ("maxVoices", 64);
    settings->setValue ("maxOscillatorVoices", 8);
    settings->setValue ("onscreenKeyboardShouldRespondToComputerKeyboard", false);
    settings->setValue ("forceBarebonesLayout", true);

    for (const auto& c : cases)
    {
        processor.settings = c.withSettings ? settings : nullptr;
        makeScreen();
        ASSERT_TRUE (loadPreset (presetXml (48, 60)));

        EXPECT_EQ (screen->getVoiceCountOverlay().getText(), c.overlayText) << c.name;
        EXPECT_EQ (screen->getKeyboard().respondToComputerKeyboard, c.keyboardResponds) << c.name;
        EXPECT_EQ (screen->isBarebonesLayout(), c.barebones) << c.name;
        EXPECT_EQ (screen->getPerformanceView().isNaturalSize(), c.barebones) << c.name;
        // makeScreen builds the new screen before it lets go of the old one, so without this two
        // screens would exist at once for a moment.
        destroyScreen();
    }

    // Puts the settings object back, so that the processor is torn down with the one it started
    // with.
    processor.settings = settings;
}

TEST_F (VLMainViewScreenTest, BrowseOpensTheLibraryBrowser)
{
    makeScreen();
    TestWindow window (parent);

    window.clickOn (screen->getBrowseButton());

    // Comparing the whole list also shows that the click asked for nothing else.
    EXPECT_EQ (editorCalls, juce::StringArray ("showLibraryBrowser"));
}

TEST_F (VLMainViewScreenTest, TheLibraryMenuListsThePresetsByNameWithTheCurrentOneTicked)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60)));     // from Demo.vlpreset
    const juce::File folder = temp.getFolder();
    // Set after the load, because loadPreset hands the file manager an empty library. None of
    // these files is written: the menu works from the URLs alone.
    processor.fileManager.libraryPresetUrls = { juce::URL (folder.getChildFile ("Soft Keys.vlpreset")),
                                                juce::URL (folder.getChildFile ("Demo.vlpreset")),
                                                juce::URL (folder.getChildFile ("Pads.v2.vlpreset")) };

    struct Item { int id; juce::String text; bool enabled, ticked; };
    // Ids are the list index plus one, as a popup menu uses 0 for no choice. The current preset is
    // ticked and disabled, so it cannot be picked again.
    const Item expected[] = { { 1, "Soft Keys", true, false }, { 2, "Demo", false, true }, { 3, "Pads.v2", true, false } };

    const auto menu = screen->createLibraryPresetMenu();
    juce::PopupMenu::MenuItemIterator items (menu);

    for (const auto& item : expected)
    {
        // The iterator has an item to give only after next() has returned true, so a short menu
        // must stop the test here.
        ASSERT_TRUE (items.next());
        const auto& actual = items.getItem();
        EXPECT_EQ (actual.itemID, item.id);
        EXPECT_EQ (actual.text, item.text);
        EXPECT_EQ (actual.isEnabled, item.enabled) << item.text;
        EXPECT_EQ (actual.isTicked, item.ticked) << item.text;
    }

    EXPECT_FALSE (items.next());
}

TEST_F (VLMainViewScreenTest, PresetNamesInTheMenuLoseFolderAndExtensionOnly)
{
    // Only the last extension goes, so "Pads.v2.vlpreset" gives "Pads.v2", and a dot in a folder
    // name does not count. A name that is nothing but an extension stays whole instead of becoming
    // empty. A backslash ends a folder as a slash does, which leaves "Name" of "Odd\Name".
    const std::pair<juce::String, juce::String> cases[] = {
        { "/lib/Strings/Warm Pad.vlpreset", "Warm Pad" },
        { "/lib/Strings/Pads.v2.vlpreset", "Pads.v2" },
        { "/lib/Strings.vlbundle/Plain", "Plain" },
        { "/lib/Strings/.vlpreset", ".vlpreset" },
        { "/lib/Strings/Odd\\Name.vlpreset", "Name" },
    };

    for (const auto& [path, name] : cases)
        EXPECT_EQ (VLMainViewScreen::presetMenuName (juce::URL (juce::File (path))), name) << path;
}

TEST_F (VLMainViewScreenTest, WithoutLibraryPresetsTheNameButtonOpensNoMenu)
{
    makeScreen();
    ASSERT_TRUE (loadPreset (presetXml (48, 60)));
    TestWindow window (parent);

    auto& nameButton = screen->getFilenameBox().getNameButton();
    // The button is enabled by hand, so that a missing menu is due to the empty library and not to
    // a button that ignores clicks.
    nameButton.setEnabled (true);
    window.clickOn (nameButton);

    EXPECT_EQ (waitForMenuWindow (*window.getContent().getTopLevelComponent(), 300), nullptr);
}

TEST_F (VLMainViewScreenTest, ALowMemoryWarningShowsTheMessage)
{
    makeScreen();

    screen->lowMemoryWarning();

    const auto shown = modalManager.getShownModals();
    ASSERT_EQ (shown.size(), 1u);
    // The cast gives null for any other kind of dialog, so the next check also proves the type.
    auto* message = dynamic_cast<VLSimpleMessageModal*> (shown.front());
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->messageLabel.getText(),
               "ERROR: The operating system has notified us that we are using too much RAM. We are going to unload the current preset.");
}

TEST_F (VLMainViewScreenTest, ALoadThatBeginsShowsTheLoadingDialogOverOtherDialogsWithTheWaitingMessages)
{
    makeScreen();
    // Another dialog is opened first, so that the order of the shown dialogs can tell whether the
    // loading dialog comes out on top.
    modalManager.showMessage ("Something else");
    processor.fileManager.getProgress().addMessage ({ "first.wav: OK", false });
    processor.fileManager.getProgress().addMessage ({ "second.wav: ERROR", true });

    screen->sampleLibraryLoadingBegins ("Demo");

    const auto shown = modalManager.getShownModals();
    ASSERT_EQ (shown.size(), 2u);
    auto& dialog = *screen->getSampleLoadingModal();
    EXPECT_EQ (shown.back(), &dialog);
    EXPECT_EQ (dialog.getBounds().getWidth(), 400);
    EXPECT_EQ (dialog.getBounds().getHeight(), 290);
    // The log opens with a text of its own, so only its end is compared. The two messages keep the
    // order in which they were queued.
    EXPECT_TRUE (dialog.getLogText().endsWith ("\nfirst.wav: OK\nsecond.wav: ERROR"));
    EXPECT_TRUE (dialog.hasErrors());
    // Messages are taken out of the queue as they are shown; left in it, they would turn up a
    // second time.
    EXPECT_TRUE (processor.fileManager.getProgress().popMessages().empty());
}

TEST_F (VLMainViewScreenTest, ShowingTheLoadingDialogAgainKeepsOrRestartsItsLog)
{
    makeScreen();
    auto& dialog = *screen->getSampleLoadingModal();
    screen->showSampleLoadingModal (true);
    processor.fileManager.getProgress().addMessage ({ "late.wav: OK", false });

    // With false the log stays as it is, and the message queued above is left waiting.
    screen->showSampleLoadingModal (false);
    EXPECT_FALSE (dialog.getLogText().contains ("late.wav"));

    // With true the log starts again from its opening text and then takes in what is waiting, so
    // "late.wav" appears now, exactly once.
    screen->showSampleLoadingModal (true);
    EXPECT_EQ (dialog.getLogText(), "Depending on the size of the sample library, loading may take a while.\n\nlate.wav: OK");
}
