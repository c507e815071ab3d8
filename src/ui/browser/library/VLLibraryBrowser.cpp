/*
 * Sets a store browser and a file browser into two tabs and turns a choice in the file tree into
 * an opened library. A choice arrives as a path and a record; its URL is copied out, and a message
 * posted to the message thread then asks the processor's file manager to open it. Success leads
 * through showMainView to the editor, which deletes this screen, so nothing may touch its members
 * after that call.
 */
#include "ui/browser/library/VLLibraryBrowser.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/modals/VLModalManager.h"
#include "ui/shell/window/VLEditorWindow.h"

#include <VLResources.h>

VLLibraryBrowser::VLLibraryBrowser (VLAudioProcessor& processorToUse, VLEditorWindow& editorToUse,
                                    VLModalManager& modalManagerToUse, VLOnlineManager& onlineManagerToUse)
    : storeBrowser (processorToUse, onlineManagerToUse, modalManagerToUse, *this),
      fileBrowser (modalManagerToUse, processorToUse.database, processorToUse.fileManager),
      processor (processorToUse),
      editor (editorToUse),
      modalManager (modalManagerToUse),
      onlineManager (onlineManagerToUse)
{
    const auto arrow = juce::ImageCache::getFromMemory (VLResources::BackArrow_png, VLResources::BackArrow_pngSize);
    // The same arrow serves all three states, told apart by opacity: 1.0 at rest, 0.7 under the
    // mouse and 0.3 while pressed.
    backButton.setImages (false, true, true, arrow, 1.0f, {}, arrow, 0.7f, {}, arrow, 0.3f, {});
    backButton.setName ("backButton");
    backButton.addListener (this);
    addAndMakeVisible (backButton);

    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFixedFontHeight (25.0f);
    titleLabel.setFontWeight (VLLabel::regular);
    titleLabel.applyFont();
    titleLabel.setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.9f));
    addAndMakeVisible (titleLabel);

    // The final false keeps the tab component from deleting the page. Both browsers are members of
    // this class and would otherwise be destroyed twice.
    tabs.addTab ("SAMPLE STORE", juce::Colours::white, &storeBrowser, false);
    fileBrowser.addListener (this);
    tabs.addTab ("FILE BROWSER", juce::Colours::white, &fileBrowser, false);
    addAndMakeVisible (tabs);

    refreshFileBrowser();
}

VLLibraryBrowser::~VLLibraryBrowser()
{
    backButton.removeListener (this);
    fileBrowser.removeListener (this);
    storeBrowser.releaseProducts();
}

void VLLibraryBrowser::refreshStore()
{
    storeBrowser.refresh();
}

void VLLibraryBrowser::refreshStoreTile (const juce::String& productId)
{
    storeBrowser.refreshProductTile (productId);
}

void VLLibraryBrowser::refreshFileBrowser()
{
    fileBrowser.refreshTree (fileBrowser.getRootItem());
}

void VLLibraryBrowser::sampleLibraryChosen (const juce::String& path, VLSampleLibraryRecord& library)
{
    // The record comes by reference and may be gone by the time the message runs, so only its URL
    // is taken, by value.
    openChosenItemLater (path, library.fileUrl);
}

void VLLibraryBrowser::presetChosen (const juce::String& path, VLPresetRecord& preset)
{
    openChosenItemLater (path, preset.fileUrl);
}

void VLLibraryBrowser::openChosenItemLater (const juce::String& path, const juce::URL& recordedUrl)
{
    // The screen can be deleted before the message is delivered; the safe pointer is then null and
    // nothing opens.
    juce::Component::SafePointer<VLLibraryBrowser> self (this);

    juce::MessageManager::callAsync ([self, path, recordedUrl]
    {
        if (auto* browser = self.getComponent())
            browser->openChosenItem (path, recordedUrl);
    });
}

void VLLibraryBrowser::showMainView()
{
    editor.showScreen (1, false);
}

void VLLibraryBrowser::openChosenItem (const juce::String& path, const juce::URL& recordedUrl)
{
    auto& fileManager = processor.fileManager;
    bool opened = false;

    // An empty URL, as in a record without a saved place, goes straight to the path.
    if (! recordedUrl.isEmpty())
        opened = fileManager.openFile (recordedUrl, false, false, VLLoadingProgress::originUser).succeeded;

    // This also catches a recorded URL that failed to open, for instance because it no longer
    // matches where the file lies.
    if (! opened)
        opened = fileManager.openFile (juce::URL (juce::File (path)), false, false, VLLoadingProgress::originUser).succeeded;

    if (! opened)
    {
        modalManager.showMessage (unableToLoadMessage);
        return;
    }

    showMainView();
}

void VLLibraryBrowser::buttonClicked (juce::Button* button)
{
    if (button == &backButton)
        showMainView();
}

void VLLibraryBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void VLLibraryBrowser::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    backButton.setBounds (10, 10, 46, 36);
    titleLabel.setBounds ((width - 200) / 2, 10, 200, 36);
    // The tabs start where the button ends, at 10 + 36 = 46, and leave a margin of 10: an 800 by
    // 600 screen gives them 780 by 544.
    tabs.setBounds (10, 46, width - 20, height - 56);
}
