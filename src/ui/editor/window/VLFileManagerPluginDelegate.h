#pragma once

#include "processor/loading/VLFileManagerDelegate.h"

class VLAudioProcessor;
class VLAudioProcessorEditor;

/** The file manager's route to the user interface wherever the processor can have an
    editor: each request goes to the editor open at that moment, looked up afresh under
    the processor's editor lock (held only for the look-up), its overlay or its main view.
    Without an open editor requests are dropped, nothing is kept for a later editor, and a
    question is answered "no" at once so that whatever waits on it goes on. Message thread. */
class VLFileManagerPluginDelegate : public VLFileManagerDelegate
{
public:
    explicit VLFileManagerPluginDelegate (VLAudioProcessor& processor);

    void showMessage (const juce::String& message) override;
    void askYesNoQuestion (const juce::String& message, const juce::String& yesText, const juce::String& noText,
                           std::function<void (bool)> answer, int width, int height, bool stack) override;
    void showChooseLibraryPresetDialog (const juce::Array<juce::URL>& presetUrls, const juce::String& library) override;
    std::shared_ptr<VLModal> createMinVersionModal (const juce::String& minVersion) override;
    std::shared_ptr<VLModal> createMissingLibraryModal (const juce::URL& libraryUrl) override;
    void showVersionCheckModal (std::shared_ptr<VLModal> dialog, int width, int height, bool stack) override;
    void showMissingLibraryModal (std::shared_ptr<VLModal> dialog, int width, int height, bool stack) override;
    void setSampleLoadingModalVisible (bool visible) override;
    void showChooseProductLibraryDialog (const juce::Array<VLSampleLibraryRecord>& libraries) override;
    void presetLoaded() override;
    void loadingStarted (const juce::String& name) override;
    void loadingFinished() override;
    juce::Rectangle<int> getEditorBounds() override;
    juce::Image createEditorSnapshot (juce::Rectangle<int> area) override;
    void setEditorSize (int width, int height) override;
    bool isEditorBusy() override;
    bool hasEditor() override;

private:
    VLAudioProcessorEditor* findEditor() const;

    VLAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (VLFileManagerPluginDelegate)
};
