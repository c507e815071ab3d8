/*
 * Connects the processor to the editor window through an interface, so the processor needs no
 * knowledge of the window class. The plugin's entry point builds the processor and hands it this
 * factory, which then answers its requests.
 */
#include "ui/editor/plugin/VLPluginEditorFactory.h"

#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"
#include "ui/editor/window/VLFileManagerPluginDelegate.h"

juce::AudioProcessorEditor* VLPluginEditorFactory::createEditor (VLAudioProcessor& processor)
{
    return new VLAudioProcessorEditor (processor, processor.instrument);
}

std::unique_ptr<VLFileManagerDelegate> VLPluginEditorFactory::createFileManagerDelegate (VLAudioProcessor& processor)
{
    return std::make_unique<VLFileManagerPluginDelegate> (processor);
}

void VLPluginEditorFactory::setKeyboardRespondsToComputerKeys (juce::AudioProcessorEditor& editor, bool shouldRespond)
{
    // An editor of another class is left untouched.
    if (auto* window = dynamic_cast<VLAudioProcessorEditor*> (&editor))
        window->setKeyboardRespondsToComputerKeys (shouldRespond);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The level is set first, so it already holds while the processor is constructed.
    VLLogger::getInstance()->setLogLevel (VLLogger::detailLevel);
    return new VLAudioProcessor (std::make_unique<VLPluginEditorFactory>());
}
