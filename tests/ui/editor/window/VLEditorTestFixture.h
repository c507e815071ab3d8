#pragma once

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/editor/plugin/VLPluginEditorFactory.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"
#include "ui/shell/dialogs/VLSimpleMessageModal.h"

#include "support/VLTestSupport.h"
#include "VLUITestSupport.h"

#include <gtest/gtest.h>

namespace vltest
{
/** A processor made as a plug-in client makes it, with the editor factory, so it has
    the plug-in delegate. */
inline std::unique_ptr<VLAudioProcessor> makePluginProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<VLAudioProcessor> (std::make_unique<VLPluginEditorFactory>());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** The texts of the message dialogs the overlay shows, bottom first. */
inline juce::StringArray shownMessages (VLModalManager& modalManager)
{
    juce::StringArray texts;

    for (auto* modal : modalManager.getShownModals())
        if (auto* message = dynamic_cast<VLSimpleMessageModal*> (modal))
            texts.add (message->messageLabel.getText());

    return texts;
}

template <typename ModalType>
ModalType* findShown (VLModalManager& modalManager)
{
    for (auto* modal : modalManager.getShownModals())
        if (auto* found = dynamic_cast<ModalType*> (modal))
            return found;

    return nullptr;
}
} // namespace vltest

/** A processor as a host holds it, and its editor opened the way a host opens it (so it
    is the processor's active editor). */
class VLEditorTest : public ::testing::Test
{
protected:
    VLAudioProcessorEditor& openEditor()
    {
        openedEditor.reset (processor->createEditorIfNeeded());
        auto* opened = dynamic_cast<VLAudioProcessorEditor*> (openedEditor.get());
        EXPECT_NE (opened, nullptr);
        return *opened;
    }

    void closeEditor()      { openedEditor.reset(); }

    VLAudioProcessorEditor& getEditor()     { return *dynamic_cast<VLAudioProcessorEditor*> (openedEditor.get()); }

    /** Gives the preset's panel a size, as a loaded preset does, and tells the editor. */
    void setUiSize (const juce::var& width, const juce::var& height)
    {
        auto ui = processor->instrument.uiTree;
        ui.setProperty (VLIds::width, width, nullptr);
        ui.setProperty (VLIds::height, height, nullptr);
        getEditor().refresh();
    }

    std::unique_ptr<VLAudioProcessor> processor = vltest::makePluginProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> openedEditor;
};
