#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VLModal;
class VLModalManager;

/** The body of the settings dialogs: a column of square tab buttons down the left edge and,
    to their right, the page of the chosen tab. Only the shown page exists; switching tabs
    destroys it (a page that applies its values when it goes does so then) and builds the
    next. The dialogs differ only in their tabs and pages and in where the tabs, the page
    and the separating line sit. Message thread only. */
class VLSettingsTabPanel : public juce::Component
{
public:
    ~VLSettingsTabPanel() override;

    /** Builds the page of the tab and switches its button on; the tab already shown is
        left as it is, and a name of no tab leaves no page. */
    void showTab (const juce::String& name);

    const juce::String& getCurrentTab() const noexcept     { return currentTab; }
    juce::Component* getPage() const noexcept               { return page.get(); }
    juce::DrawableButton* getTabButton (const juce::String& name) const;

    /** The manager of the dialog holding the panel; null while that dialog is not shown. */
    VLModalManager* getModalManager() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int tabSize = 70;

protected:
    /** Where the pieces sit, in pixels. */
    struct Placement
    {
        int firstTabOffset;     // from the top edge to the first tab button
        int pageEndMargin;      // kept free right of the page
        int separatorOffset;    // from the tabs' right edge to the separating line
    };

    /** The hosting dialog may be null. */
    VLSettingsTabPanel (VLModal* hostingDialog, Placement placement);

    /** Appends a tab button with its icon; the first tab added is shown at once. */
    void addTab (const juce::String& name);

    /** The page of a tab, or null for a name of no tab. */
    virtual std::unique_ptr<juce::Component> createPage (const juce::String& name) = 0;

    VLModal* getHostingDialog() const noexcept              { return hostingDialog; }

private:
    void showTabOfButtonThatIsOn();

    VLModal* const hostingDialog;
    const Placement placement;
    juce::String currentTab;
    juce::OwnedArray<juce::DrawableButton> tabButtons;
    std::unique_ptr<juce::Component> page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSettingsTabPanel)
};
