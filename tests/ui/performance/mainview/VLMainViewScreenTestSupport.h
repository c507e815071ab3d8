#pragma once

#include "ui/performance/mainview/VLMainViewScreen.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/loading/VLSampleLoadingModal.h"
#include "ui/shell/modals/VLModalManager.h"
#include "ui/shell/window/VLEditorWindow.h"

#include "../VLPerformanceTestFixture.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <memory>

/** An editor window that does nothing: the screen reaches the window only through its
    editor actions, which the tests replace with recorded ones. */
struct UnusedEditorWindow : public VLEditorWindow
{
    void showScreen (int, bool) override    {}
    void togglePresetEditor() override      {}
    void showPresetXml() override           {}
    void savePresetAs() override            {}
    void saveAsBundle() override            {}
    void saveAsSfz() override               {}
    void openBundleFolder() override        {}
    void openFileWithDialog() override      {}
    void showSequenceManager() override     {}
};

/** Writes down which of the editor's operations the screen asked for. */
struct RecordedEditorActions : public VLMainViewEditorActions
{
    explicit RecordedEditorActions (juce::StringArray& logToUse) : log (logToUse) {}

    void showLibraryBrowser() override  { log.add ("showLibraryBrowser"); }
    void openFileWithDialog() override  { log.add ("openFileWithDialog"); }
    void savePresetAs() override        { log.add ("savePresetAs"); }
    void saveAsSfz() override           { log.add ("saveAsSfz"); }
    void showPresetXml() override       { log.add ("showPresetXml"); }
    void togglePresetEditor() override  { log.add ("togglePresetEditor"); }
    void showPresetEditor() override    { log.add ("showPresetEditor"); }
    void saveAsBundle() override        { log.add ("saveAsBundle"); }
    void openBundleFolder() override    { log.add ("openBundleFolder"); }

    juce::StringArray& log;
};

/** A main view inside a stand-in for the editor: a plain parent that also holds the dialog
    overlay, as the editor does, with the screen's calls to the editor recorded. */
class VLMainViewScreenTest : public VLPerformanceTest
{
protected:
    VLMainViewScreenTest()
    {
        vltest::AudioFileSpec spec;
        spec.frames = 4410;
        vltest::writeAudioFile (temp.getChildFile ("tone.wav"), spec);
    }

    ~VLMainViewScreenTest() override
    {
        // No sample task of a load may outlive the test's folders.
        vltest::pumpMessagesUntil ([this] { return processor.fileManager.isLoadSettled(); });
        destroyScreen();
    }

    void makeScreen()
    {
        screen = std::make_unique<VLMainViewScreen> (processor, processor.instrument, editorWindow, modalManager, lookAndFeel);
        screen->setEditorActions (std::make_unique<RecordedEditorActions> (editorCalls));
        parent.addAndMakeVisible (*screen);
        parent.addChildComponent (modalManager);
        layOutAt (812, 375);
    }

    void destroyScreen()
    {
        screen = nullptr;
    }

    /** The editor's size, given to the screen and the overlay as the editor gives it. */
    void layOutAt (int width, int height)
    {
        parent.setSize (width, height);
        screen->setBounds (parent.getLocalBounds());
        modalManager.setBounds (parent.getLocalBounds());
    }

    /** A preset whose one zone plays tone.wav over the notes, with the given "groups" and
        "ui" attributes and ui children. Every section is there, so loading it adds none
        (which would leave undo steps). */
    static juce::String presetXml (int loNote, int hiNote, const juce::String& groupsAttributes = {},
                                   const juce::String& uiAttributes = " width='812' height='375'",
                                   const juce::String& uiChildren = "<keyboard/>")
    {
        return "<Vellichordium><ui" + uiAttributes + "><tab/>" + uiChildren + "</ui>"
               "<groups" + groupsAttributes + "><group><sample path='tone.wav' loNote='" + juce::String (loNote)
               + "' hiNote='" + juce::String (hiNote) + "' rootNote='60'/></group></groups>"
               "<effects/><tags/><buses/><midi/><modulators/><noteSequences/></Vellichordium>";
    }

    /** Loads a preset as opening a file does; the screen hears presetLoaded. */
    bool loadPreset (const juce::String& xml)
    {
        const juce::URL url (temp.getChildFile ("Demo.vlpreset"));
        return processor.fileManager.loadStateFromXML (juce::parseXML (xml), url, url, {}, "Demo", temp.getFolder(),
                                                      VLLoadingProgress::originUser);
    }

    /** Until the samples have loaded and the loading dialog of a clean load has closed. */
    bool waitForLoadToSettle()
    {
        return vltest::pumpMessagesUntil ([this] { return processor.fileManager.isLoadSettled() && ! modalManager.isVisible(); });
    }

    juce::ValueTree groups() const      { return processor.instrument.groupsTree; }
    juce::ValueTree ui() const          { return processor.instrument.uiTree; }

    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    juce::Component parent;
    VLModalManager modalManager;
    juce::StringArray editorCalls;
    UnusedEditorWindow editorWindow;
    std::unique_ptr<VLMainViewScreen> screen;
};
