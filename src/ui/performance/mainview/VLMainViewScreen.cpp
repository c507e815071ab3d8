/*
 * Connects the main screen's controls to the processor, its instrument and its file manager, and
 * carries changes both ways. The central path is refreshForPreset(), run when a preset has loaded:
 * it moves the tree listeners to the new trees, rebuilds the panel and refills the inputs, the
 * keyboard and the name box. In the other direction, edits in VOLUME and TUNE go to the
 * instrument, while buttons and shortcuts go to the file manager or through editorActions. The
 * constructor attaches no tree, so tree changes are followed only after the first
 * refreshForPreset(). One loading dialog is created here and reused.
 */
#include "ui/performance/mainview/VLMainViewScreen.h"

#include "foundation/logging/VLLogger.h"
#include "processor/instrument/VLInstrument.h"
#include "ui/browser/loading/VLSampleLoadingModal.h"
#include "ui/performance/mainview/VLStandaloneAudioSettings.h"
#include "ui/shell/modals/VLModalManager.h"
#include "ui/shell/window/VLEditorScreen.h"

namespace
{
// The range is in the unit of the suffix. A double click returns to 0, which means unity gain for
// VOLUME and no transposition for TUNE, so 0 has to lie inside any range passed in.
void setUpInput (VLNumericInput& input, const juce::String& caption, const juce::String& suffix, double minimum, double maximum)
{
    input.setCaptionText (caption);
    input.setTextValueSuffix (suffix);
    input.setNormalisableRange ({ minimum, maximum });
    input.slider.setNumDecimalPlacesToDisplay (2);
    input.setDoubleClickReturnValue (0.0);
    input.setFontHeight (20);
}

// Gain 1 gives 0 dB and gain 2 about 6.02 dB. Gain 0 gives silenceDecibels, -100, instead of minus
// infinity, so the result can always be shown at the bottom of the VOLUME range.
double decibelsOfGain (float gain)
{
    return juce::Decibels::gainToDecibels ((double) gain, VLMainViewScreen::silenceDecibels);
}
} // namespace

// Members are built in the order the header declares them, not in the order of this list.
// performanceView receives *this while later members such as the keyboard do not exist yet, so it
// must not call back into the screen before the body runs.
VLMainViewScreen::VLMainViewScreen (VLAudioProcessor& processorToUse, VLInstrument& instrumentToUse, VLEditorWindow& editorToUse,
                                    VLModalManager& modalManagerToUse, VLLookAndFeel& lookAndFeelToUse)
    : processor (processorToUse),
      instrument (instrumentToUse),
      editor (editorToUse),
      modalManager (modalManagerToUse),
      lookAndFeel (lookAndFeelToUse),
      editorActions (VLMainViewEditorActions::forEditor (editorToUse)),
      filenameBox (processorToUse.fileManager),
      performanceView (processorToUse, *this),
      keyboard (processorToUse.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard),
      pitchBendSlider (processorToUse.pitchBendModWheelState),
      modWheelSlider (processorToUse.pitchBendModWheelState),
      volumeMeter (&processorToUse.scopeBuffer),
      voiceCountOverlay (&processorToUse.scopeBuffer, processorToUse.getMaxVoices(), processorToUse.getMaxOscillatorVoices())
{
    performanceView.rebuild();

    sampleLoadingModal = std::make_shared<VLSampleLoadingModal> (processor, processor.fileManager.getProgress());

    addAndMakeVisible (logo);
    addAndMakeVisible (filenameBox);

    setUpInput (volumeInput, "VOLUME", " dB", silenceDecibels, volumeMaximumDecibels);
    volumeInput.addListener (this);
    addAndMakeVisible (volumeInput);
    addAndMakeVisible (volumeMeter);

    // Clicks pass through to what lies beneath, and addChildComponent leaves the overlay's
    // visibility untouched instead of showing it.
    voiceCountOverlay.setInterceptsMouseClicks (false, false);
    addChildComponent (voiceCountOverlay);

    // Three octaves either way, in whole semitones because of the snapping.
    setUpInput (tuneInput, "TUNE", " st", -36.0, 36.0);
    tuneInput.setWholeNumberSnapping();
    tuneInput.addListener (this);
    addAndMakeVisible (tuneInput);

    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colours::black.brighter (0.5f));
    keyboard.respondToComputerKeyboard = processor.getOnscreenKeyboardShouldRespondToComputerKeyboard();
    addAndMakeVisible (keyboard);
    addAndMakeVisible (modWheelSlider);
    addAndMakeVisible (pitchBendSlider);

    rebuildMainMenu();

    fileButton.addListener (this);
    // The menu opens on the press, not on the release.
    fileButton.setTriggeredOnMouseDown (true);
    addAndMakeVisible (fileButton);
    browseButton.addListener (this);
    addAndMakeVisible (browseButton);
    filenameBox.addButtonListener (this);
    addAndMakeVisible (performanceView);

    // The screen has many listener bases; the cast names the one meant for this call. Each
    // registration from here on needs its counterpart in the destructor.
    processor.addListener (static_cast<VLAudioProcessor::Listener*> (this));
    processor.fileManager.addListener (this);
    processor.onlineManager.addListener (this);
    processor.fileManager.recentFiles.addListener (this);
    processor.fileManager.presetName.addListener (this);
    processor.database.addListener (this);

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

VLMainViewScreen::~VLMainViewScreen()
{
    // The screen has to leave these lists itself, because the processor and its managers outlive
    // it and would go on calling a deleted object. It happens in the body, while the screen's own
    // buttons, inputs and trees still exist.
    processor.database.removeListener (this);
    processor.fileManager.presetName.removeListener (this);
    processor.fileManager.recentFiles.removeListener (this);
    processor.onlineManager.removeListener (this);
    processor.fileManager.removeListener (this);
    processor.removeListener (static_cast<VLAudioProcessor::Listener*> (this));
    // Works even if refreshForPreset() never ran: removing a listener from an invalid ValueTree
    // does nothing.
    groupsTree.removeListener (this);
    uiTree.removeListener (this);
    filenameBox.removeButtonListener (this);
    browseButton.removeListener (this);
    fileButton.removeListener (this);
    tuneInput.removeListener (this);
    volumeInput.removeListener (this);
}

// The previous route is destroyed here. The new one must not be null, since the BROWSE button and
// the shortcuts call it without a check.
void VLMainViewScreen::setEditorActions (std::unique_ptr<VLMainViewEditorActions> actions)
{
    editorActions = std::move (actions);
}

//==============================================================================
void VLMainViewScreen::refreshForPreset()
{
    // The old panel goes first, while the screen still listens to the old trees. The listeners
    // then move, so that later edits of the new preset arrive here.
    performanceView.clear();
    listenToTrees();
    // Copied before the rebuild, so that a panel asking its host through isBarebonesLayout() gets
    // the setting for this preset.
    barebonesLayout = processor.getForceBarebonesLayout();
    performanceView.rebuild();

    // Loading a preset never changes it: a gain louder than the input's maximum is only
    // shown clamped, with no write-back and so no undo step.
    const auto decibels = decibelsOfGain (instrument.getMasterGain());
    // A gain of 5 is about 13.98 dB and shows as 12; notifying would send 12 dB back through
    // numericInputValueChanged() and lower the gain to about 3.98. A gain of 2, about 6.02 dB,
    // fits the range and is sent normally.
    volumeInput.setValue (decibels, decibels > volumeMaximumDecibels ? juce::dontSendNotification : juce::sendNotificationAsync);
    tuneInput.setValue (instrument.getGlobalTuning(), juce::sendNotificationAsync);

    // Needs listenToTrees() to have run, because the colour ranges are read from the uiTree member
    // and not from the instrument.
    refreshKeyboardColours();
    placeKeyboardOverMappedKeys();

    loadBackgroundImage();
    repaint();

    auto& fileManager = processor.fileManager;
    filenameBox.setNameButtonEnabled ((bool) fileManager.hasLibraryPresets.getValue());
    filenameBox.setLeftArrowVisible (fileManager.hasPreviousPreset());
    filenameBox.setRightArrowVisible (fileManager.hasNextPreset());
}

void VLMainViewScreen::listenToTrees()
{
    uiTree.removeListener (this);
    uiTree = instrument.uiTree;
    uiTree.addListener (this);

    groupsTree.removeListener (this);
    groupsTree = instrument.groupsTree;
    groupsTree.addListener (this);
}

// Scrolls the keyboard so that the keys the instrument plays are in view, using the lowest and
// highest mapped note. Gaps between them do not matter.
void VLMainViewScreen::placeKeyboardOverMappedKeys()
{
    int lo = -1, hi = -1;

    for (int note = 0; note < 128; ++note)
    {
        if (instrument.mappedKeys[(size_t) note])
        {
            lo = lo < 0 ? note : lo;
            hi = note;
        }
    }

    const auto keyWidth = keyboard.getRectangleForKey (0).getWidth();

    // Equal ends mean either no mapped key, both still -1, or a single one; the keyboard then
    // stays where it is. The width check also guards the division below.
    if (lo == hi || keyWidth <= 0.0f)
        return;

    // A range narrower than the keyboard is centred in it.
    const auto rangeOctaves = (hi - lo) / 12.0;
    // Key 0 is a white key and an octave has seven of them. A keyboard 560 wide with keys 16 wide
    // shows 35 white keys, which is 5 octaves.
    const auto visibleOctaves = (int) ((float) keyboard.getWidth() / keyWidth) / 7.0;

    // With notes 48 to 72 and 5 visible octaves, 3 octaves are spare: -36 semitones, halved to
    // -18, so the view starts at 30 and the range sits in its middle. A range wider than the
    // keyboard starts at its lowest note.
    if (rangeOctaves < visibleOctaves)
        lo += (int) ((visibleOctaves - rangeOctaves) * -12.0) / 2;

    // Centring a low range can go below the first note: a start of 12 moved by -18 would be -6.
    keyboard.setLowestVisibleKey (juce::jmax (lo, 0));
}

void VLMainViewScreen::showSampleLoadingModal (bool resetText)
{
    modalManager.showModal (sampleLoadingModal, loadingModalWidth, loadingModalHeight, true);

    if (resetText)
    {
        // The log is restarted before the waiting messages are taken, so that they land in the new
        // log.
        sampleLoadingModal->sampleLibraryLoadingBegins ({});
        sampleLoadingModal->drainLoadingMessages();
    }
}

bool VLMainViewScreen::isShownScreen() const
{
    return processor.currentScreen == mainViewScreen;
}

void VLMainViewScreen::setBackgroundScrollOffset (juce::Point<int> offset)
{
    if (background.setScrollOffset (offset))
        repaint();
}

//==============================================================================
void VLMainViewScreen::buttonClicked (juce::Button* button)
{
    if (button == &fileButton)
    {
        // The menu answers later, when the editor may already be closed, so the callback holds a
        // weak reference and not this.
        juce::WeakReference<VLMainViewScreen> screen (this);
        mainMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton),
                                [screen] (int result)
                                {
                                    if (screen != nullptr)
                                        screen->handleMainMenuResult (result);
                                });
        return;
    }

    if (button == &browseButton)
    {
        editorActions->showLibraryBrowser();
        return;
    }

    // The name box reports its three buttons through one listener, and they are told apart by
    // component name. These strings have to match the names the box gives them; an unknown name
    // does nothing.
    const auto name = button->getName();

    if (name == "VLFileNameBox.LeftArrowButton")
        openNeighbourPreset (false);
    else if (name == "VLFileNameBox.RightArrowButton")
        openNeighbourPreset (true);
    else if (name == "VLFileNameBox.FileNameButton")
        showLibraryPresetMenu();
}

void VLMainViewScreen::openNeighbourPreset (bool next)
{
    // The file manager looks for the neighbour first when it knows none, and opens nothing without one.
    auto& fileManager = processor.fileManager;

    if (next)
        fileManager.loadNextPreset();
    else
        fileManager.loadPreviousPreset();
}

juce::String VLMainViewScreen::presetMenuName (const juce::URL& presetUrl)
{
    // For a remote preset the URL's parameters are left out, so they cannot end up in the name.
    const auto path = presetUrl.isLocalFile() ? presetUrl.getLocalFile().getFullPathName() : presetUrl.toString (false);
    // Both separators count, so Windows paths work too. With neither present, -1 + 1 starts the
    // name at 0.
    const auto nameStart = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1;
    // The last dot may belong to a folder: in "/lib.d/Piano" it is at 4 and the name starts at 7,
    // so the whole of "Piano" is kept. "Grand.v2.sfz" becomes "Grand.v2".
    const auto dot = path.lastIndexOfChar ('.');

    // A name that only starts with a dot keeps it.
    return dot > nameStart ? path.substring (nameStart, dot) : path.substring (nameStart);
}

juce::PopupMenu VLMainViewScreen::createLibraryPresetMenu() const
{
    juce::PopupMenu menu;
    const auto& fileManager = processor.fileManager;
    const auto current = fileManager.getCurrentPresetUrl();

    for (int i = 0; i < fileManager.libraryPresetUrls.size(); ++i)
    {
        const auto& url = fileManager.libraryPresetUrls.getReference (i);
        const auto isCurrent = url == current;
        // IDs start at 1 because a popup menu returns 0 when it is dismissed. The current preset
        // is ticked and disabled, so it cannot be picked again.
        menu.addItem (i + 1, presetMenuName (url), ! isCurrent, isCurrent);
    }

    return menu;
}

void VLMainViewScreen::showLibraryPresetMenu()
{
    auto menu = createLibraryPresetMenu();

    if (menu.getNumItems() == 0)
        return;

    auto& nameButton = filenameBox.getNameButton();
    // 204 of 255 is 80 percent opacity.
    nameButton.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 204));

    juce::WeakReference<VLMainViewScreen> screen (this);
    // The ID is turned back into an index, so item 3 loads preset 2. The weak reference covers a
    // screen deleted while the menu was open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&nameButton).withMinimumWidth (nameButton.getWidth()),
                        [screen] (int result)
                        {
                            if (result > 0 && screen != nullptr)
                                screen->processor.fileManager.loadLibraryPresetByIndex (result - 1);
                        });
}

//==============================================================================
bool VLMainViewScreen::keyPressed (const juce::KeyPress& key)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    // Command on macOS, Ctrl elsewhere.
    const auto command = ModifierKeys::commandModifier;

    // Modifiers must match exactly, so Shift separates the two save shortcuts whatever their
    // order. The comma shortcut counts only in the standalone program and only if the settings
    // open; otherwise the chain runs on and the key reaches the on-screen keyboard, as any
    // unmatched key does.
    if (key == KeyPress (KeyPress::F5Key))
        processor.fileManager.reloadCurrentPreset();
    else if (key == KeyPress ('o', command, 0))
        editorActions->openFileWithDialog();
    else if (key == KeyPress ('s', command | ModifierKeys::shiftModifier, 0))
        editorActions->saveAsSfz();
    else if (key == KeyPress ('s', command, 0))
        editorActions->savePresetAs();
    else if (key == KeyPress (',', command, 0)
             && processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone
             && VLStandaloneAudioSettings::open())
        return true;
    else if (key == KeyPress (KeyPress::F11Key))
        editorActions->showPresetXml();
    else if (key == KeyPress (KeyPress::F12Key))
        editorActions->togglePresetEditor();
    else
        return keyboard.keyPressed (key);

    return true;
}

bool VLMainViewScreen::keyStateChanged (bool isKeyDown)
{
    // keyPressed() reports presses only, so the keyboard needs this call to notice that a computer
    // key was released.
    return keyboard.keyStateChanged (isKeyDown);
}

//==============================================================================
void VLMainViewScreen::numericInputValueChanged (VLNumericInput* input, double value)
{
    // The bottom of the range means silence and gives a gain of exactly 0; 6 dB gives about 2 and
    // -6 dB about 0.5.
    if (input == &volumeInput)
        instrument.setGlobalVolume (value > silenceDecibels ? (float) juce::Decibels::decibelsToGain (value, silenceDecibels) : 0.0f, true);
    else if (input == &tuneInput)
        instrument.setGlobalTuning ((float) value, true);
}

void VLMainViewScreen::numericInputRightClicked (VLNumericInput* input, const juce::MouseEvent&)
{
    // Both values belong to the whole instrument, so both pass the groups node and only the target
    // number tells them apart.
    if (input == &volumeInput)
        showMidiLearnMenu (VLAudioProcessor::learnInstrumentVolume, instrument.groupsTree);
    else if (input == &tuneInput)
        showMidiLearnMenu (VLAudioProcessor::learnGlobalTuning, instrument.groupsTree);
}

//==============================================================================
void VLMainViewScreen::lowMemoryWarning()
{
    modalManager.showMessage ("ERROR: The operating system has notified us that we are using too much RAM. "
                              "We are going to unload the current preset.");
}

// These events rebuild the whole menu because item IDs are numbered across all submenus, so one
// submenu cannot be replaced alone.
void VLMainViewScreen::midiLearnChanged()                       { rebuildMainMenu(); }
void VLMainViewScreen::recentFilesChanged()                     { rebuildMainMenu(); }
void VLMainViewScreen::favoritesChanged()                       { rebuildMainMenu(); }
void VLMainViewScreen::userLoggedIn()                           { rebuildMainMenu(); }
void VLMainViewScreen::userLoggedOut()                          { rebuildMainMenu(); }
// Registered in the constructor for the file manager's preset name.
void VLMainViewScreen::valueChanged (juce::Value&)              { rebuildMainMenu(); }
void VLMainViewScreen::sampleLibraryDirectoryChanged (const juce::File&) { refreshForPreset(); }

void VLMainViewScreen::presetLoaded()
{
    refreshForPreset();
    rebuildMainMenu();
}

void VLMainViewScreen::sampleLibraryLoadingBegins (const juce::String& text)
{
    VLLogger::getInstance()->logDetail ("sampleLibraryLoadingBegins calls showModal on the VLSampleLoadingModal");
    // The same sequence as showSampleLoadingModal (true), but the new log opens with the given
    // text.
    modalManager.showModal (sampleLoadingModal, loadingModalWidth, loadingModalHeight, true);
    sampleLoadingModal->sampleLibraryLoadingBegins (text);
    sampleLoadingModal->drainLoadingMessages();
}

//==============================================================================
void VLMainViewScreen::loadBackgroundImage()
{
    // Does not repaint; refreshForPreset() and handleTreeChange() do that after the call.
    background.loadImage (instrument.uiTree, processor.fileManager, getHeight());
}

void VLMainViewScreen::paint (juce::Graphics& g)
{
    // A component paints before its children, so the background ends up behind the panel and the
    // controls.
    background.paint (g, getLocalBounds(), instrument.uiTree, performanceView);
}
