/*
 * Opens a plug-in processor's editor without the shared fixture and drives its main view directly,
 * by calling its button and key handlers. After each step the processor's currentScreen tells
 * which screen the editor went to.
 */
#include "processor/core/VLAudioProcessor.h"
#include "ui/editor/plugin/VLPluginEditorFactory.h"
#include "ui/editor/window/VLAudioProcessorEditor.h"
#include "ui/performance/mainview/VLMainViewScreen.h"
#include "ui/shell/window/VLEditorScreen.h"

#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

TEST (VLMainViewEditorRoute, TheMainViewOfARealEditorSwitchesItsScreens)
{
    // The type is static and read while the processor is constructed, so it is set just before and
    // put back just after.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    VLAudioProcessor processor (std::make_unique<VLPluginEditorFactory>());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<VLAudioProcessorEditor*> (opened.get());
    ASSERT_NE (editor, nullptr);
    auto& mainView = editor->getMainView();

    mainView.buttonClicked (&mainView.getBrowseButton());
    EXPECT_EQ (processor.currentScreen, libraryBrowserScreen);

    editor->showScreen (mainViewScreen, false);
    EXPECT_TRUE (mainView.keyPressed (juce::KeyPress (juce::KeyPress::F12Key)));
    EXPECT_EQ (processor.currentScreen, presetEditorScreen);

    // The main view's F12 is a toggle and works even while the preset editor shows.
    EXPECT_TRUE (mainView.keyPressed (juce::KeyPress (juce::KeyPress::F12Key)));
    EXPECT_EQ (processor.currentScreen, mainViewScreen);
}
