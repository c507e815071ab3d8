/*
 * Runs the editor window: it switches between the three screens and fits the window's size to the
 * one shown. showScreen stores the screen in the processor before any sizing, because the sizing
 * methods and resized() branch on that stored value. Sizing goes from getUiSize through
 * updateSizeConstraints, which sets ratio and limits, to applyUiAspectRatio, which derives the
 * height from the width. A loaded preset enters through presetLoaded and refresh. A timer waits
 * until this is the active editor and nothing loads, then does the start-up work once.
 */
#include "ui/editor/window/VLAudioProcessorEditor.h"

#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/choosers/VLChooseLibraryPresetModal.h"
#include "ui/browser/choosers/VLChooseProductLibraryModal.h"
#include "ui/browser/library/VLLibraryBrowser.h"
#include "ui/browser/sequences/VLSequenceManagerModal.h"
#include "ui/shell/dialogs/VLCodeViewerModal.h"
#include "ui/shell/dialogs/VLSpecifySampleLibraryLocationModal.h"
#include "ui/shell/dialogs/VLWelcomeModal.h"
#include "ui/store/account/VLLoginModal.h"
#include "ui/store/version/VLVersionChecker.h"

#include <VLResources.h>

namespace
{
constexpr int defaultUiWidth = 812, defaultUiHeight = 375;
constexpr int maxEditorWidth = 1920, maxEditorHeight = 1080;
constexpr int browserMinimumHeight = 400, browserHeight = 627;
constexpr int presetEditorMinimumWidth = 800, presetEditorMinimumHeight = 600;
constexpr int taskRunnerStopTimeoutMs = 5000;

// One look and feel for every editor of the process; it lives as long as some editor holds it.
juce::SpinLock lookAndFeelLock;
// Holds no ownership, so the last editor to close still destroys the object; the lock above guards
// reading and replacing it.
std::weak_ptr<VLAudioProcessorEditor::DefaultLookAndFeel> sharedLookAndFeel;

/** The editor's height for a width at the panel's ratio. Whole-number arithmetic: a
    floating ratio would make 812 x 375 come out 374 high. */
int heightForWidth (int width, juce::Point<int> uiSize)
{
    // The product is formed in 64 bits before dividing, and the result is rounded down: width 1000
    // with an 812 x 375 panel gives 375000 / 812 = 461. The panel width must not be zero, which
    // getUiSize ensures.
    return (int) ((juce::int64) width * uiSize.y / uiSize.x);
}
} // namespace

//==============================================================================
VLAudioProcessorEditor::DefaultLookAndFeel::DefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

VLAudioProcessorEditor::DefaultLookAndFeel::~DefaultLookAndFeel()
{
    // JUCE keeps only a raw pointer to the default, so it has to be cleared before this object
    // goes; JUCE then falls back to its own look and feel.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

std::shared_ptr<VLAudioProcessorEditor::DefaultLookAndFeel> VLAudioProcessorEditor::DefaultLookAndFeel::acquire()
{
    const juce::SpinLock::ScopedLockType lock (lookAndFeelLock);

    // Lookup and creation happen under one lock, so two callers cannot each find nothing and
    // create an instance of their own.
    if (auto live = sharedLookAndFeel.lock())
        return live;

    auto created = std::make_shared<DefaultLookAndFeel>();
    sharedLookAndFeel = created;
    return created;
}

//==============================================================================
VLAudioProcessorEditor::VLAudioProcessorEditor (VLAudioProcessor& processorToUse, VLInstrument& instrument)
    : juce::AudioProcessorEditor (processorToUse),
      lookAndFeel (DefaultLookAndFeel::acquire()),
      tooltipWindow (this),
      processor (&processorToUse),
      mainView (processorToUse, instrument, *this, modalManager, *lookAndFeel),
      presetEditor (processorToUse, *this, modalManager),
      uiTree (instrument.uiTree),
      fileActions (processorToUse, modalManager, *this)
{
    // The overlay starts hidden and is added with addChildComponent, which leaves it so. Being
    // always on top, it stays above screens that are added later.
    modalManager.setVisible (false);
    modalManager.setAlwaysOnTop (true);

    addAndMakeVisible (mainView);
    addAndMakeVisible (tooltipWindow);
    addChildComponent (modalManager);

    // The first sizing below records itself as the last size; the previous editor's is taken first.
    const int lastWidth = processor->lastEditorWidth, lastHeight = processor->lastEditorHeight;

    // The editor is still 0 x 0 here, so on a locked screen updateSizeConstraints sees a panel
    // larger than the window and takes the panel's size, if the display has room for it.
    refresh();

    setResizable (true, true);

    if (lastWidth > 0 && lastHeight > 0)
    {
        // Reached only when an earlier editor left a size behind; that size then replaces the one
        // refresh() chose from the panel.
        setResizeLimits (defaultUiWidth, defaultUiHeight, maxEditorWidth, maxEditorHeight);
        setSize (lastWidth, lastHeight);
    }

    // Old and new screen are the same here, so force is needed to get past the early return. The
    // browser or preset editor is then built up again; the main view is already in place and needs
    // nothing.
    showScreen (processor->currentScreen, true);
    // Ticks every 100 ms until timerCallback finds the right moment and stops it.
    startTimer (100);
    processor->fileManager.addListener (this);
}

VLAudioProcessorEditor::~VLAudioProcessorEditor()
{
    // Leaving the listener list comes first, so no preset notification reaches an editor that is
    // partly taken apart.
    processor->fileManager.removeListener (this);
    setLookAndFeel (nullptr);
    uiTree = {};

    // The check is stopped before its dialog goes: the running job may still be using it.
    stopUpdateCheck();
    versionChecker.reset();

    removeChildComponent (&presetEditor);
    libraryBrowser.reset();
    removeChildComponent (&mainView);
}

void VLAudioProcessorEditor::stopUpdateCheck()
{
    // Waits at most 5000 ms for the job to end.
    taskRunner.stopAndClear (taskRunnerStopTimeoutMs);
}

int VLAudioProcessorEditor::getCurrentScreen() const noexcept
{
    return processor->currentScreen;
}

//==============================================================================
void VLAudioProcessorEditor::showScreen (int screen, bool force)
{
    auto& current = processor->currentScreen;

    if (! force && screen == current)
        return;

    const int oldScreen = current;
    // Stored before any setSize below, because resized() reads it: with the old value, the
    // browser's or preset editor's size would be recorded as the main view's.
    current = screen;
    const bool changed = oldScreen != screen;

    if (changed)
    {
        if (oldScreen == libraryBrowserScreen && libraryBrowser != nullptr)
        {
            // The browser is destroyed when left and built anew next time, while the preset editor
            // is a member and is only hidden and detached.
            removeChildComponent (libraryBrowser.get());
            libraryBrowser.reset();
        }
        else if (oldScreen == presetEditorScreen)
        {
            presetEditor.setVisible (false);
            removeChildComponent (&presetEditor);
        }
    }

    switch (screen)
    {
        case mainViewScreen:
            if (changed)
            {
                // Brings back the size the main view had before another screen changed it; zero
                // means none was recorded yet. updateSizeForScreen then restores the locked ratio,
                // and may still enlarge the window for a bigger panel.
                if (processor->mainViewWidth > 0 && processor->mainViewHeight > 0)
                    setSize (processor->mainViewWidth, processor->mainViewHeight);

                if (force)
                    applyUiAspectRatio();

                updateSizeForScreen();
            }
            break;

        case libraryBrowserScreen:
            if (libraryBrowser == nullptr)
                libraryBrowser = std::make_unique<VLLibraryBrowser> (*processor, *this, modalManager, processor->onlineManager);

            addAndMakeVisible (*libraryBrowser);
            modalManager.toFront (false);

            // The browser may take any shape, so the ratio is released before the height changes.
            if (aspectLocked)
            {
                aspectLocked = false;
                updateSizeConstraints();
            }

            // Only a window too low for the browser grows: 812 x 375 becomes 812 x 627, while one
            // 400 or more high keeps its size.
            if (getHeight() < browserMinimumHeight)
                setSize (getWidth(), browserHeight);

            // Needed even though resized() places the browser too: when the size did not change,
            // resized() is not called and a new browser would have no bounds.
            libraryBrowser->setBounds (getLocalBounds());
            libraryBrowser->refreshStore();
            libraryBrowser->refreshFileBrowser();
            break;

        case presetEditorScreen:
            addAndMakeVisible (presetEditor);
            modalManager.toFront (false);
            presetEditor.refresh();
            updateSizeForScreen();
            break;

        default:
            break;
    }
}

void VLAudioProcessorEditor::togglePresetEditor()
{
    // The visible flag alone says nothing about being attached to this window, so the parent is
    // checked as well. From the library browser the toggle goes straight to the preset editor.
    if (presetEditor.isVisible() && presetEditor.getParentComponent() == this)
        showScreen (mainViewScreen, false);
    else if (processor->currentScreen != presetEditorScreen)
        showScreen (presetEditorScreen, false);
}

//==============================================================================
juce::Point<int> VLAudioProcessorEditor::getUiSize() const
{
    if (mainView.isBarebonesLayout())
        return { defaultUiWidth, defaultUiHeight };

    // A missing side takes its own default: a height of 500 alone gives 812 x 500. A side that is
    // zero, negative or text without a number discards both, so callers can divide by either
    // result.
    const int width = uiTree.getProperty (VLIds::width, defaultUiWidth);
    const int height = uiTree.getProperty (VLIds::height, defaultUiHeight);

    if (width <= 0 || height <= 0)
        return { defaultUiWidth, defaultUiHeight };

    return { width, height };
}

void VLAudioProcessorEditor::updateSizeForScreen()
{
    if (processor->currentScreen != presetEditorScreen)
    {
        // With the browser showing, only the ratio is released; the window keeps the size the user
        // gave it.
        if (libraryBrowser != nullptr && libraryBrowser->isVisible())
        {
            if (aspectLocked)
            {
                aspectLocked = false;
                updateSizeConstraints();
            }

            return;
        }

        aspectLocked = true;
        updateSizeConstraints();
        applyUiAspectRatio();
        return;
    }

    auto* settings = processor->settings;
    // Without settings or a stored value the preset editor opens at 1024 x 768. The minimums apply
    // to each side separately, so a stored 700 x 900 opens as 800 x 900.
    const int width = settings != nullptr ? settings->getIntValue ("sampleEditorWidth", 1024) : 1024;
    const int height = settings != nullptr ? settings->getIntValue ("sampleEditorHeight", 768) : 768;

    // Set although this screen has no fixed ratio: updateSizeConstraints returns early when
    // unlocked, and would not reach the branch that sets the preset editor's limits.
    aspectLocked = true;
    updateSizeConstraints();
    setSize (juce::jmax (width, presetEditorMinimumWidth), juce::jmax (height, presetEditorMinimumHeight));
}

void VLAudioProcessorEditor::updateSizeConstraints()
{
    auto* limits = getConstrainer();

    if (limits == nullptr)
        return;

    if (! aspectLocked)
    {
        // A ratio of 0 switches the constrainer's fixed proportion off.
        limits->setFixedAspectRatio (0.0);
        return;
    }

    if (processor->currentScreen == presetEditorScreen)
    {
        limits->setFixedAspectRatio (0.0);
        // The maximum is kept but raised where needed, so it cannot fall below the new minimum.
        limits->setSizeLimits (defaultUiWidth, defaultUiHeight,
                                    juce::jmax (limits->getMaximumWidth(), defaultUiWidth),
                                    juce::jmax (limits->getMaximumHeight(), defaultUiHeight));
        return;
    }

    const auto ui = getUiSize();
    limits->setFixedAspectRatio ((double) ui.x / (double) ui.y);

    // A panel larger than the window in either direction makes the window take the panel's full
    // size; otherwise the width stays and only the height follows the ratio. A 1000 x 700 window
    // with an 812 x 375 panel becomes 1000 x 461.
    if (ui.x > getWidth() || ui.y > getHeight())
    {
        // A panel larger than the display would put the window out of reach: the size stays.
        const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        // When the panel does not fit, only the ratio has been set. The callers that go on to
        // applyUiAspectRatio then fit the height: a 2400 x 1200 panel on a 1920 x 1080 display
        // leaves an 812 wide window 406 high.
        if (display != nullptr && ui.x < display->totalArea.getWidth() && ui.y < display->totalArea.getHeight())
            setSize (ui.x, ui.y);
    }
    else
    {
        setSize (getWidth(), heightForWidth (getWidth(), ui));
    }
}

void VLAudioProcessorEditor::applyUiAspectRatio()
{
    if (processor->currentScreen != presetEditorScreen)
        setSize (getWidth(), heightForWidth (getWidth(), getUiSize()));
}

//==============================================================================
void VLAudioProcessorEditor::refresh()
{
    // Taken over first, because getUiSize reads the panel size from this tree in the steps below.
    uiTree = processor->instrument.uiTree;
    presetEditor.refresh();

    // A preset loaded while the browser shows leaves the browser's free size alone.
    if (processor->currentScreen != libraryBrowserScreen || libraryBrowser == nullptr)
    {
        if (! aspectLocked)
        {
            aspectLocked = true;
            updateSizeConstraints();
        }

        updateSizeConstraints();
        applyUiAspectRatio();
    }

    mainView.refreshForPreset();

    // An editor opened while samples are loading has missed the start notification, so the main
    // view is told here.
    if (processor->fileManager.progress.loading)
        static_cast<VLFileManager::Listener&> (mainView).sampleLibraryLoadingBegins ({});
}

void VLAudioProcessorEditor::presetLoaded()
{
    refresh();
}

void VLAudioProcessorEditor::valueTreeRedirected (juce::ValueTree& tree)
{
    if (tree.hasType (VLIds::ui))
        updateSizeConstraints();
}

//==============================================================================
void VLAudioProcessorEditor::showPresetXml()
{
    const auto state = processor->fileManager.createStateXml (false);
    modalManager.showModal (std::make_shared<VLCodeViewerModal> (state.get()), getWidth() - 40, getHeight() - 40, false);
}

void VLAudioProcessorEditor::showChooseLibraryPresetDialog (const juce::Array<juce::URL>& presets, const juce::URL& library)
{
    modalManager.showModal (std::make_shared<VLChooseLibraryPresetModal> (*processor, presets, library), 320, 300, false);
}

void VLAudioProcessorEditor::showChooseProductLibraryDialog (const juce::Array<VLSampleLibraryRecord>& records)
{
    modalManager.showModal (std::make_shared<VLChooseProductLibraryModal> (*processor, records), 320, 300, false);
}

void VLAudioProcessorEditor::setSampleLoadingModalVisible (bool visible)
{
    mainView.showSampleLoadingModal (visible);
}

void VLAudioProcessorEditor::showSequenceManager()
{
    modalManager.showModal (std::make_shared<VLSequenceManagerModal> (*processor, modalManager), 400, 210, true);
}

void VLAudioProcessorEditor::createNewPreset()
{
    processor->fileManager.createNewPreset();
}

void VLAudioProcessorEditor::setKeyboardRespondsToComputerKeys (bool shouldRespond)
{
    mainView.getKeyboard().respondToComputerKeyboard = shouldRespond;
}

//==============================================================================
bool VLAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return VLEditorFileActions::isInterestedInFileDrag (files);
}

void VLAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    fileActions.filesDropped (files);
}

//==============================================================================
void VLAudioProcessorEditor::timerCallback()
{
    auto& fileManager = processor->fileManager;

    // The timer keeps running on this return, so the test repeats at the next tick.
    if (processor->getActiveEditor() != this || fileManager.progress.loading)
        return;

    // From here on the work happens once per editor.
    stopTimer();

    versionChecker = std::make_shared<VLVersionChecker> (*processor);
    taskRunner.addTask ([checker = versionChecker.get(), editor = juce::Component::SafePointer<VLAudioProcessorEditor> (this)]
                        {
                            // The editor waits for this job before the checker goes, so the plain pointer holds.
                            if (checker->checkForNewerVersion())
                                juce::MessageManager::callAsync ([editor]
                                                                 {
                                                                     if (editor != nullptr)
                                                                         editor->showVersionCheckerIfStillOpen();
                                                                 });
                        });

    // refresh() follows the verification so the window shows the preset as it stands afterwards.
    if (fileManager.progress.isVerificationDue() && fileManager.isLoadSettled())
    {
        fileManager.verifyPreset (true);
        refresh();
    }

    showFirstRunDialogs();
}

void VLAudioProcessorEditor::showVersionCheckerIfStillOpen()
{
    if (versionChecker == nullptr)
        return;

    // The fetched version is put into the dialog before it is shown. The overlay receives a shared
    // pointer, and the editor keeps its own.
    versionChecker->showFetchedVersion();
    modalManager.showModal (versionChecker, 500, 280, false);
}

void VLAudioProcessorEditor::showFirstRunDialogs()
{
    auto* settings = processor->settings;

    if (settings != nullptr && ! settings->getBoolValue ("welcomeScreenAlreadyShown", false))
    {
        auto* owner = processor;
        // The callback captures the processor rather than the editor, and makes the login dialog
        // only when it is called.
        modalManager.showModal (std::make_shared<VLWelcomeModal> ([owner]
                                                                  {
                                                                      return std::make_shared<VLLoginModal> (*owner, owner->onlineManager, true);
                                                                  }),
                                320, 300, false);
        // Recorded as soon as the dialog is shown, not when it is answered. The return keeps the
        // sample library dialog from following at once; with the timer stopped, that question
        // waits for a later editor.
        settings->setValue ("welcomeScreenAlreadyShown", true);
        return;
    }

    if (processor->fileManager.progress.sampleLibraryFolderStatus != 0)
        modalManager.showModal (VLSpecifySampleLibraryLocationModal::forProcessor (*processor, false), 320, 240, false);
}

//==============================================================================
void VLAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The image cache saves decoding the picture at each repaint. fillDestination keeps its
    // proportions and covers the whole window, so edges of the picture may be cut off.
    const auto background = juce::ImageCache::getFromMemory (VLResources::EditorBackground_jpg, VLResources::EditorBackground_jpgSize);
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void VLAudioProcessorEditor::resized()
{
    processor->lastEditorWidth = getWidth();
    processor->lastEditorHeight = getHeight();

    // Sizes taken on the other screens must not overwrite this pair, which showScreen uses to
    // return to the main view.
    if (processor->currentScreen == mainViewScreen)
    {
        processor->mainViewWidth = getWidth();
        processor->mainViewHeight = getHeight();
    }

    const auto area = getLocalBounds();
    // Hidden screens are sized as well, so they already fit when shown.
    mainView.setBounds (area);
    modalManager.setBounds (area);
    presetEditor.setBounds (area);

    if (libraryBrowser != nullptr)
        libraryBrowser->setBounds (area);
}
