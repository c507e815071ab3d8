// The processor the deliverables make: createPluginFilter, with the editor factory.

#include "foundation/logging/VLLogger.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/editor/plugin/VLPluginEditorFactory.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"
#include "ui/editor/window/VLFileManagerPluginDelegate.h"

#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

TEST (VLPluginEditorFactory, TheFactoryLowersTheLogThresholdAndMakesAProcessorWithItsParameters)
{
    // The logger is one shared instance, so a known threshold is set first; otherwise the check
    // after the construction would depend on which tests ran before.
    VLLogger::getInstance()->setLogLevel (VLLogger::infoLevel);
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<VLAudioProcessor*> (processor.get()), nullptr);

    // The factory lowers the threshold for the construction; the stored settings then
    // decide it ("detailedLoggingEnabled" is off in a fresh settings file).
    EXPECT_EQ (VLLogger::getInstance()->getLogLevel(), VLLogger::infoLevel);
    EXPECT_TRUE (processor->hasEditor());

    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 34);
    EXPECT_EQ (parameters[0]->getName (100), "Main Volume");
    EXPECT_EQ (parameters[1]->getName (100), "Main Tuning");
    // The two main parameters come first, which puts the numbered ones two behind their index:
    // index 33 carries param031.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[33])->getParameterID(), "param031");

    VLLogger::getInstance()->setLogLevel (VLLogger::infoLevel);
}

TEST (VLPluginEditorFactory, TheProcessorShowsTheEditorWindowAndRoutesItsFileManagerThroughThePluginDelegate)
{
    // The AudioProcessor constructor reads this type, so it must be set before the processor is
    // made and reset right after, or later processors in this process would count as VST3 too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    std::unique_ptr<VLAudioProcessor> processor (dynamic_cast<VLAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_NE (processor, nullptr);

    ASSERT_NE (dynamic_cast<VLFileManagerPluginDelegate*> (processor->pluginDelegate.get()), nullptr);
    // Compares addresses: the file manager must use the very delegate the processor holds, not
    // another of the same type.
    EXPECT_EQ (&processor->fileManager.getDelegate(), processor->pluginDelegate.get());
    EXPECT_TRUE (processor->fileManager.getDelegate().hasEditor());

    // The caller owns the editor. Declared after the processor, it is destroyed first, as JUCE
    // requires of an active editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<VLAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor->getActiveEditor(), editor.get());
}
