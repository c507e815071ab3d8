#pragma once

#include "processor/core/VLEditorFactory.h"

/** The user interface of the deliverables: the editor window, and the file manager's
    route to whichever of its editors is open. */
class VLPluginEditorFactory : public VLEditorFactory
{
public:
    juce::AudioProcessorEditor* createEditor (VLAudioProcessor& processor) override;
    std::unique_ptr<VLFileManagerDelegate> createFileManagerDelegate (VLAudioProcessor& processor) override;
    void setKeyboardRespondsToComputerKeys (juce::AudioProcessorEditor& editor, bool shouldRespond) override;
};
