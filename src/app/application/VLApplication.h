#pragma once

#include "app/application/VLNoAudioDeviceNotice.h"
#include "app/instance/VLSingleInstance.h"
#include "foundation/settings/VLSettings.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

/** The standalone program: JUCE's plug-in holder and window around the one processor,
    its own settings file for the window and the audio device, one copy per user, and
    the preset, bundle or library named on the command line opened at start and when
    the program is started again. */
class VLApplication : public juce::JUCEApplication
{
public:
    VLApplication();
    ~VLApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** A new, not yet visible main window whose holder keeps its settings in ours. */
    virtual juce::StandaloneFilterWindow* createMainWindow();

    /** Opens the file one argument names, when it qualifies; true when it did. */
    bool openFileFromCommandLine (const juce::String& argument);

private:
    /** False when another copy runs: this one has handed its files over (or failed to)
        and quits. */
    bool becomeTheRunningCopy();
    void openHandedOverPaths (const juce::StringArray& paths);
    void openInFileManager (const juce::URL& fileUrl);

    VLSettings appProperties { "VellichordiumStandalone.xml" };
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<VLNoAudioDeviceNotice> noAudioDeviceNotice; // inside mainWindow, gone before it
    std::unique_ptr<VLSingleInstance> singleInstance;

    JUCE_DECLARE_NON_COPYABLE (VLApplication)
};
