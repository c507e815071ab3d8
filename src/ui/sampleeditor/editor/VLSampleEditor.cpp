/*
 * Wires the preset editor's two panes and top bar to the processor and the editor window. The
 * lists do not talk to each other: a group selection arrives here as a listener call, and the
 * group indexes are passed on to the sample list. Undo, redo and "New" act on the processor, while
 * the other file commands go to the editor window. A timer cuts the stream of edits into undo
 * steps, and layout changes feed the remembered window size. Everything that can call back is
 * detached in the destructor before the members go.
 */
#include "ui/sampleeditor/editor/VLSampleEditor.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/shell/window/VLEditorScreen.h"
#include "ui/shell/window/VLEditorWindow.h"

#include "VLResources.h"

namespace
{
// Sets how finely edits undo: edits 100 ms and 400 ms after a tick undo together, while one at 600
// ms falls into the next step.
constexpr int transactionPeriodMs = 500;

juce::Image embeddedImage (const char* data, int size)
{
    // The cache keys an image by the address of its data, so asking again for the same resource
    // can reuse the decoded image.
    return juce::ImageCache::getFromMemory (data, size);
}

void setButtonImage (juce::ImageButton& button, const juce::Image& image, float normalOpacity)
{
    // The three flags size the button to the image, rescale the image with later bounds and keep
    // its proportions. The opacities are the caller's at rest, 0.8 under the mouse and 0.3 when
    // pressed; the transparent overlays leave the image's own colours alone.
    button.setImages (true, true, true, image, normalOpacity, juce::Colours::transparentBlack, image, 0.8f,
                      juce::Colours::transparentBlack, image, 0.3f, juce::Colours::transparentBlack);
}
} // namespace

// The lists are built from the constructor's parameters because the processor member is declared
// after them and is not bound yet. They keep pointers into the processor, which therefore has to
// outlive this screen.
VLSampleEditor::VLSampleEditor (VLAudioProcessor& processorToUse, VLEditorWindow& editorToUse,
                                VLModalManager& modalManagerToUse)
    : groupList (&modalManagerToUse, &processorToUse.instrument, &processorToUse.undoManager),
      sampleList (&modalManagerToUse, processorToUse.formatManager, &processorToUse.instrument, &processorToUse.undoManager,
                  &processorToUse.fileManager, processorToUse.keyboardState),
      processor (processorToUse),
      editor (editorToUse),
      modalManager (modalManagerToUse)
{
    setButtonImage (closeButton, embeddedImage (VLResources::CloseIcon_png, VLResources::CloseIcon_pngSize), 1.0f);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    fileButton.addListener (this);
    addAndMakeVisible (fileButton);

    setButtonImage (undoButton, embeddedImage (VLResources::Undo_png, VLResources::Undo_pngSize), 0.5f);
    setButtonImage (redoButton, embeddedImage (VLResources::Redo_png, VLResources::Redo_pngSize), 0.5f);

    for (auto* button : { &undoButton, &redoButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFixedFontHeight (25.0f);
    titleLabel.setFontWeight (VLLabel::bold);
    titleLabel.applyFont();
    titleLabel.setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.1f, 0.1f, 0.1f, 0.9f));
    addAndMakeVisible (titleLabel);

    groupList.addListener (this);
    addAndMakeVisible (groupList);
    sampleList.addListener (this);
    addAndMakeVisible (sampleList);
    addAndMakeVisible (resizerBar);

    // Negative sizes are fractions of the total and positive ones are pixels, in the order
    // minimum, maximum, preferred. At a width of 1000 the groups may take 200 to 400 pixels, and
    // the bar is fixed at 8.
    layout.setItemLayout (0, -0.2, -0.4, -0.2);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.2, -0.8, -0.8);

    // Runs whether the screen is shown or not: edits made elsewhere are grouped the same way.
    startTimer (transactionPeriodMs);
}

VLSampleEditor::~VLSampleEditor()
{
    // The child components are members and still exist while this body runs, so each can be told
    // to forget this screen before it is destroyed.
    stopTimer();
    closeButton.removeListener (this);
    fileButton.removeListener (this);
    undoButton.removeListener (this);
    redoButton.removeListener (this);
    groupList.removeListener (this);
    sampleList.removeListener (this);
}

void VLSampleEditor::refresh()
{
    ++numRefreshes;

    // Old indexes would point into another preset's samples after a load, so the selection goes
    // before the lists are rebuilt.
    if (auto& stage = sampleList.getStage(); ! stage.selection.isEmpty())
        stage.setSelection ({}, true);

    // This has to precede the row selection: updating asks the group list for its row count, and
    // that call is what moves it to the instrument's current section.
    groupList.table.updateContent();

    // A change of row comes back through groupSelectionChanged and fills the sample pane. A preset
    // without groups leaves nothing to select.
    if (groupList.table.getNumRows() > 0)
        groupList.table.selectRow (0);
}

void VLSampleEditor::groupSelectionCleared()
{
    sampleList.setSelectedGroups ({});
}

void VLSampleEditor::groupSelectionChanged (int)
{
    // The row passed in is just the last one clicked; several can be selected, so the whole set is
    // fetched.
    sampleList.setSelectedGroups (groupList.getSelectedGroupIndexes());
}

void VLSampleEditor::timerCallback()
{
    // This marks a boundary that takes effect with the next edit, so idle ticks leave no empty
    // steps in the undo history.
    processor.undoManager.beginNewTransaction();
}

//==============================================================================
void VLSampleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void VLSampleEditor::resized()
{
    const int width = getWidth(), height = getHeight();
    closeButton.setBounds (10, 10, 46, 36);
    fileButton.setBounds (66, 10, 100, 30);
    undoButton.setBounds (176, 10, 30, 30);
    redoButton.setBounds (216, 10, 30, 30);
    // Centred on the whole width, not on the space beside the buttons: at 1024 it starts at 412.
    titleLabel.setBounds ((width - 200) / 2, 0, 200, topBarHeight);

    juce::Component* panes[] = { &groupList, &resizerBar, &sampleList };
    // The array order has to match the item numbers given to the layout, where the bar is item 1.
    // The last two flags put the panes side by side and stretch each to the full height below the
    // top bar.
    layout.layOutComponents (panes, 3, 0, topBarHeight, width, height - topBarHeight, false, true);

    storeSizeWhileShown();
}

void VLSampleEditor::storeSizeWhileShown()
{
    // Layouts made while the screen is hidden must not replace the size it had when last shown.
    if (! isVisible())
        return;

    auto* settings = processor.settings;

    if (settings == nullptr)
        return;

    // The stored sizes start at 0, so the first visible layout with a real size is written; after
    // that a dimension is written when it differs from its last stored value.
    if (getWidth() != lastStoredWidth)
    {
        lastStoredWidth = getWidth();
        settings->setValue ("sampleEditorWidth", lastStoredWidth);
    }

    if (getHeight() != lastStoredHeight)
    {
        lastStoredHeight = getHeight();
        settings->setValue ("sampleEditorHeight", lastStoredHeight);
    }

    settings->saveIfNeeded();
}

//==============================================================================
void VLSampleEditor::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // Hidden first, so a resize during the change of screen finds this one invisible and
        // stores nothing.
        setVisible (false);
        editor.showScreen (mainViewScreen, false);
    }
    else if (button == &undoButton || button == &redoButton)
    {
        // Whatever was undone or redone, the samples reload to match the tree.
        if (button == &undoButton)
            processor.undoManager.undo();
        else
            processor.undoManager.redo();

        // Runs after the tree has changed, and also when there was nothing to undo or redo, since
        // the result of those calls is not consulted.
        processor.fileManager.beginSampleLoading();
    }
    else if (button == &fileButton)
    {
        // The menu answers later, when this screen may already be gone; the callback tests this
        // pointer before using it.
        const juce::Component::SafePointer<VLSampleEditor> safeThis (this);
        createFileMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton),
                                        [safeThis] (int result)
                                        {
                                            if (safeThis != nullptr)
                                                safeThis->fileMenuItemChosen (result);
                                        });
    }
}

juce::PopupMenu VLSampleEditor::createFileMenu()
{
    juce::PopupMenu menu;
    // A popup menu is not a child of this screen and does not inherit its look, so it is handed
    // over.
    menu.setLookAndFeel (&getLookAndFeel());
    fileButton.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::black.withAlpha (0.75f));

    // The ids identify the commands, not their places: "Show Preset XML..." is fourth in the menu
    // but has id 5.
    menu.addItem (newItemId, "New");
    menu.addItem (loadItemId, "Load...");
    menu.addItem (saveItemId, "Save...");
    menu.addItem (showPresetXmlItemId, "Show Preset XML...");
    menu.addSeparator();
    menu.addItem (sequenceManagerItemId, "Sequence Manager...");
    menu.addSeparator();
    menu.addItem (resetWindowSizeItemId, "Reset Window Size");
    return menu;
}

void VLSampleEditor::fileMenuItemChosen (int itemId)
{
    switch (itemId)
    {
        case newItemId:             processor.fileManager.createNewPreset(); break;
        case loadItemId:            editor.openFileWithDialog(); break;
        case saveItemId:            editor.savePresetAs(); break;
        case showPresetXmlItemId:   editor.showPresetXml(); break;
        case sequenceManagerItemId: editor.showSequenceManager(); break;
        case resetWindowSizeItemId:
            // The parent is resized, not this screen, and it is also moved to its origin. Without
            // a parent the command does nothing.
            if (auto* window = getParentComponent())
                window->setBounds (0, 0, resetWidth, resetHeight);
            break;
        default:
            break;
    }
}
