/*
 * Checks which key presses the main view handles as shortcuts and which it leaves to the on-screen
 * keyboard. Shortcuts should end as a single named call recorded in editorCalls, while for other
 * keys the result of keyPressed tells whether anything used them. The audio settings shortcut also
 * depends on the kind of processor behind the screen and on an opener being installed.
 */
#include "VLMainViewScreenTestSupport.h"

#include "ui/performance/mainview/VLStandaloneAudioSettings.h"

using namespace vltest::ui;

namespace
{
// In JUCE this is the Ctrl key, except on macOS, where it is the Command key.
const auto command = juce::ModifierKeys::commandModifier;
const auto shift = juce::ModifierKeys::shiftModifier;

/** Installs an opener that counts its calls, and removes it again. */
struct CountingAudioSettingsOpener
{
    CountingAudioSettingsOpener()   { VLStandaloneAudioSettings::setOpener ([this] { ++opened; }); }
    // The opener is shared by the whole program and captures this object, so it must be taken out
    // before the counter goes away.
    ~CountingAudioSettingsOpener()  { VLStandaloneAudioSettings::setOpener ({}); }
    int opened = 0;
};
} // namespace

TEST_F (VLMainViewScreenTest, ShortcutsPressedOnTheKeyboardReachTheEditorsOperations)
{
    makeScreen();
    TestWindow window (parent);
    // The focus is on the keyboard, not on the screen, so each shortcut has to get past the
    // component that plays notes from keys.
    ASSERT_TRUE (window.focus (screen->getKeyboard()));

    const std::pair<juce::KeyPress, const char*> cases[] = {
        { juce::KeyPress ('o', command, 0), "openFileWithDialog" },
        { juce::KeyPress ('s', command | shift, 0), "saveAsSfz" },
        { juce::KeyPress ('s', command, 0), "savePresetAs" },
        { juce::KeyPress (juce::KeyPress::F11Key), "showPresetXml" },
        { juce::KeyPress (juce::KeyPress::F12Key), "togglePresetEditor" },
    };

    for (const auto& [key, operation] : cases)
    {
        // Cleared for each key, so the comparison also fails if a key triggers a second operation.
        editorCalls.clear();
        EXPECT_TRUE (window.pressKey (key)) << operation;
        EXPECT_EQ (editorCalls, juce::StringArray (operation));
    }
}

TEST_F (VLMainViewScreenTest, OtherKeysAreTheKeyboardsToPlayOrRefuse)
{
    makeScreen();

    EXPECT_TRUE (screen->keyPressed (juce::KeyPress ('x')));             // the keyboard's octave key
    EXPECT_FALSE (screen->keyPressed (juce::KeyPress ('q', command, 0)));
    EXPECT_TRUE (editorCalls.isEmpty());

    // The same key as before is now refused, which shows that it was the keyboard that used it.
    screen->getKeyboard().respondToComputerKeyboard = false;
    EXPECT_FALSE (screen->keyPressed (juce::KeyPress ('x')));
}

TEST_F (VLMainViewScreenTest, CtrlCommaOpensTheAudioSettingsOnlyInTheStandaloneProgram)
{
    CountingAudioSettingsOpener opener;
    const juce::KeyPress ctrlComma (',', command, 0);

    makeScreen();     // a processor of no particular deliverable, as a plug-in's
    EXPECT_FALSE (screen->keyPressed (ctrlComma));
    EXPECT_EQ (opener.opened, 0);
    destroyScreen();

    // A processor takes its type from this setting while it is being constructed. It is therefore
    // set just before and put back right after, or processors made later would count as standalone
    // too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    VLAudioProcessor standaloneProcessor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    VLMainViewScreen standaloneScreen (standaloneProcessor, standaloneProcessor.instrument,
                                       editorWindow, modalManager, lookAndFeel);

    EXPECT_TRUE (standaloneScreen.keyPressed (ctrlComma));
    EXPECT_EQ (opener.opened, 1);

    // Without an opener (the program has not installed one) the key is the keyboard's.
    VLStandaloneAudioSettings::setOpener ({});
    EXPECT_FALSE (standaloneScreen.keyPressed (ctrlComma));
}
