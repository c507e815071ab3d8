#include "app/application/VLApplication.h"
#include "app/application/VLDisplayCheck.h"
#include "app/application/VLJackMessages.h"
#include "app/commandline/VLCommandLineFiles.h"
#include "app/instance/VLInstanceFolder.h"
#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/mainview/VLStandaloneAudioSettings.h"

#include <iostream>

namespace
{
// How long a later copy keeps trying to reach a running copy that is still starting.
constexpr int handOverWaitMs = 10000;

// JUCE's holder keeps the last plug-in state under this key of our settings file.
const char* const filterStateKey = "filterState";
} // namespace

VLApplication::VLApplication()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
}

VLApplication::~VLApplication()
{
    singleInstance = nullptr;
    noAudioDeviceNotice = nullptr;
    mainWindow = nullptr;
}

const juce::String VLApplication::getApplicationName()     { return "Vellichordium"; }
const juce::String VLApplication::getApplicationVersion()  { return VL_VERSION_STRING; }

// JUCE's own check takes one lock for the whole machine, so a second user could not
// start the program, and its hand-over is empty on Linux: one copy per user is kept by
// our own layer in initialise().
bool VLApplication::moreThanOneInstanceAllowed()           { return true; }

void VLApplication::initialise (const juce::String&)
{
    if (! becomeTheRunningCopy())
        return;

    // Without a display JUCE's window would crash; a start over ssh gets a sentence instead.
    juce::String displayProblem;

    if (! VLDisplayCheck::canOpenDisplay (displayProblem) || ! VLDisplayCheck::windowSystemHasDisplay (displayProblem))
    {
        std::cerr << displayProblem.toStdString() << std::endl;
        VLLogger::getInstance()->logError ("VLApplication::initialise(): " + displayProblem);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // JUCE's device scan probes JACK; without a JACK server that is no error to print.
    VLJackMessages::routeToLog();

    // The holder then finds no saved plug-in state: every run starts fresh, while the
    // audio device set-up in the same file stays.
    appProperties.getUserSettings()->setValue (filterStateKey, juce::String());

    mainWindow.reset (createMainWindow());
    mainWindow->setVisible (true);

    // Ctrl+comma in the main view, and the notice shown while no audio device is open,
    // open the holder's audio settings.
    auto openAudioSettings = [this]
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->showAudioSettingsDialog();
    };

    VLStandaloneAudioSettings::setOpener (openAudioSettings);
    noAudioDeviceNotice = std::make_unique<VLNoAudioDeviceNotice> (*mainWindow, mainWindow->pluginHolder->deviceManager,
                                                                   openAudioSettings);

    if (mainWindow->pluginHolder->deviceManager.getCurrentAudioDevice() == nullptr)
        VLLogger::getInstance()->logError ("VLApplication::initialise(): no audio device is open; the window says so.");

    VLCommandLineFiles::openFirstAccepted (getCommandLineParameterArray(),
                                           juce::File::getCurrentWorkingDirectory(),
                                           [this] (const juce::URL& url) { openInFileManager (url); });
}

bool VLApplication::becomeTheRunningCopy()
{
    juce::String error;
    const auto folder = VLInstanceFolder::find (error);

    if (folder == juce::File())
    {
        VLLogger::getInstance()->logError ("VLApplication::initialise(): no single-instance folder, "
                                           "running without the hand-over: " + error);
        return true;
    }

    // Both run on the hand-over thread; the paths are opened on the message thread.
    auto onPaths = [] (const juce::StringArray& paths)
    {
        juce::MessageManager::callAsync ([paths]
        {
            if (auto* app = dynamic_cast<VLApplication*> (juce::JUCEApplicationBase::getInstance()))
                app->openHandedOverPaths (paths);
        });
    };

    auto onRefused = [] (const juce::String& reason)
    {
        VLLogger::getInstance()->logError ("Refused a message from another copy: " + reason);
    };

    singleInstance = std::make_unique<VLSingleInstance> (folder, onPaths, onRefused);

    // Relative paths mean the folder this copy was started in, not the running copy's.
    const auto paths = VLCommandLineFiles::makeAbsolute (getCommandLineParameterArray(),
                                                         juce::File::getCurrentWorkingDirectory());

    switch (singleInstance->start (paths, handOverWaitMs, error))
    {
        case VLSingleInstance::Role::primary:
            return true;

        case VLSingleInstance::Role::unavailable:
            singleInstance = nullptr;
            VLLogger::getInstance()->logError ("VLApplication::initialise(): running without the hand-over: " + error);
            return true;

        case VLSingleInstance::Role::handedOver:
            singleInstance = nullptr;
            setApplicationReturnValue (0);
            quit();
            return false;

        case VLSingleInstance::Role::failed:
            singleInstance = nullptr;
            std::cerr << "Vellichordium is already running, but the files could not be handed to it: "
                      << error.toStdString() << std::endl;
            setApplicationReturnValue (1);
            quit();
            return false;
    }

    return true;
}

juce::StandaloneFilterWindow* VLApplication::createMainWindow()
{
    // JUCE 7's window builds its holder itself from these arguments: our settings (not
    // owned), no preferred device or set-up, no channel configurations and no automatic
    // opening of MIDI devices.
    return new juce::StandaloneFilterWindow (getApplicationName(),
                                             juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                             appProperties.getUserSettings(), false, {}, nullptr, {}, false);
}

bool VLApplication::openFileFromCommandLine (const juce::String& argument)
{
    return VLCommandLineFiles::openIfAccepted (argument, juce::File::getCurrentWorkingDirectory(),
                                               [this] (const juce::URL& url) { openInFileManager (url); });
}

void VLApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    openFileFromCommandLine (commandLine);
}

void VLApplication::openHandedOverPaths (const juce::StringArray& paths)
{
    if (mainWindow == nullptr)
        return;

    // The paths are absolute already; the working folder only stands in for the scan.
    VLCommandLineFiles::openFirstAccepted (paths, juce::File::getCurrentWorkingDirectory(),
                                           [this] (const juce::URL& url) { openInFileManager (url); });
}

void VLApplication::openInFileManager (const juce::URL& fileUrl)
{
    if (mainWindow == nullptr)
        return;

    auto* processor = dynamic_cast<VLAudioProcessor*> (mainWindow->getAudioProcessor());

    if (processor == nullptr)
        return;

    // Failures reach the user through the file manager and the editor, not here.
    processor->fileManager.openFile (fileUrl, false, false, VLLoadingProgress::originCommandLine);
}

void VLApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // Earliest shown first, topmost last, each with the result 0.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });

        return;
    }

    quit();
}

void VLApplication::shutdown()
{
    // No more hand-overs arrive once the window and its processor are gone.
    singleInstance = nullptr;
    VLStandaloneAudioSettings::setOpener ({});
    noAudioDeviceNotice = nullptr;
    mainWindow = nullptr;

    if (auto* settings = appProperties.getUserSettings())
        settings->saveChanges();
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new VLApplication();
}
