#pragma once

#include "ui/browser/filebrowser/VLFileBrowser.h"
#include "ui/shell/widgets/VLLabel.h"
#include "ui/store/storepage/VLSampleStoreBrowser.h"
#include "ui/store/detail/VLStoreLibraryScreen.h"

class VLAudioProcessor;
class VLEditorWindow;
class VLModalManager;
class VLOnlineManager;

/** The editor's library screen: a back button to the main view, the title "SAMPLE
    LIBRARIES" and the tabs "SAMPLE STORE" and "FILE BROWSER". The editor makes it when
    the screen is shown and deletes it when another screen is shown, so each visit starts
    afresh. Message thread only. */
class VLLibraryBrowser : public juce::Component,
                         public VLStoreLibraryScreen,
                         private juce::Button::Listener,
                         private VLFileBrowser::Listener
{
public:
    VLLibraryBrowser (VLAudioProcessor& processor, VLEditorWindow& editor, VLModalManager& modalManager,
                      VLOnlineManager& onlineManager);
    ~VLLibraryBrowser() override;

    /** The store tab afresh: the saved login restored, the store page at its top and the
        product list shown anew. The editor calls it, then refreshFileBrowser, every time
        it shows this screen. */
    void refreshStore();

    /** The store tile of that product shows its new state (after an installation or a
        deletion in the store's detail dialog). */
    void refreshStoreTile (const juce::String& productId) override;

    /** The file tab's tree rebuilt. */
    void refreshFileBrowser();

    /** Back to the main view; the editor then deletes this screen. */
    void showMainView() override;

    /** Opens a library or preset chosen on this screen: by its recorded URL, else by its
        path; on success returns to the main view, else says so and stays. */
    void openChosenItem (const juce::String& path, const juce::URL& recordedUrl);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* unableToLoadMessage = "Unable to load this sample library.";

    juce::ImageButton backButton;
    VLLabel titleLabel { {}, "SAMPLE LIBRARIES" };
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    VLSampleStoreBrowser storeBrowser;
    VLFileBrowser fileBrowser;

private:
    void buttonClicked (juce::Button*) override;

    // What the file browser hands over opens one message later: opening returns to the
    // main view, which deletes this screen, and the browser's tree is still handling the
    // click that chose it.
    void sampleLibraryChosen (const juce::String& path, VLSampleLibraryRecord& library) override;
    void presetChosen (const juce::String& path, VLPresetRecord& preset) override;
    void openChosenItemLater (const juce::String& path, const juce::URL& recordedUrl);

    VLAudioProcessor& processor;
    VLEditorWindow& editor;
    VLModalManager& modalManager;
    VLOnlineManager& onlineManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLibraryBrowser)
};
