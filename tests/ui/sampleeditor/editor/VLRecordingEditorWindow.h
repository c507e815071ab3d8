#pragma once

#include "ui/shell/window/VLEditorWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vltest
{
/** The editor window as the preset editor screen sees it: what it was asked for, written
    down, and its children filling it at every resize, as the screens fill the real one. */
struct RecordingEditorWindow : public juce::Component,
                               public VLEditorWindow
{
    void showScreen (int screen, bool force) override  { asked.add ("showScreen " + juce::String (screen) + (force ? " forced" : "")); }
    void togglePresetEditor() override                { asked.add ("togglePresetEditor"); }
    void showPresetXml() override                     { asked.add ("showPresetXml"); }
    void savePresetAs() override                      { asked.add ("savePresetAs"); }
    void saveAsBundle() override                      { asked.add ("saveAsBundle"); }
    void saveAsSfz() override                         { asked.add ("saveAsSfz"); }
    void openBundleFolder() override                  { asked.add ("openBundleFolder"); }
    void openFileWithDialog() override                { asked.add ("openFileWithDialog"); }
    void showSequenceManager() override               { asked.add ("showSequenceManager"); }

    void resized() override
    {
        for (auto* child : getChildren())
            child->setBounds (getLocalBounds());
    }

    juce::StringArray asked;
};
} // namespace vltest
