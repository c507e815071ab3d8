#pragma once

#include "processor/loading/VLFileManagerDelegate.h"

/** The delegate of a file manager without a user interface (no editor yet, offline
    tools): every request becomes log lines, every question is answered "no" at once,
    and nothing is shown or opened. */
class VLFileManagerHeadlessDelegate : public VLFileManagerDelegate
{
public:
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
};
