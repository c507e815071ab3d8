#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VLAudioProcessor;
class VLModal;

/** The per-instrument settings: a column of tab buttons down the left edge ("Main",
    "Velocity", "MPE") and, to their right, the page of the chosen tab. Only the shown page
    exists; switching tabs destroys it and builds the next. Message thread only. */
class VLPerInstrumentUserSettingsPanel : public juce::Component
{
public:
    /** The hosting dialog shows the MPE page's questions and messages; it may be null. */
    VLPerInstrumentUserSettingsPanel (VLAudioProcessor& processor, VLModal* hostingDialog);
    ~VLPerInstrumentUserSettingsPanel() override;

    /** Builds the page of the tab and switches its button on; a name of no tab leaves no page. */
    void showTab (const juce::String& name);

    const juce::String& getCurrentTab() const noexcept     { return currentTab; }
    juce::Component* getPage() const noexcept               { return page.get(); }
    juce::DrawableButton* getTabButton (const juce::String& name) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int tabSize = 70;

private:
    void addTab (const juce::String& name);
    std::unique_ptr<juce::Component> createPage (const juce::String& name);

    VLAudioProcessor& processor;
    VLModal* hostingDialog;
    juce::String currentTab;
    juce::OwnedArray<juce::DrawableButton> tabButtons;
    std::unique_ptr<juce::Component> page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLPerInstrumentUserSettingsPanel)
};
