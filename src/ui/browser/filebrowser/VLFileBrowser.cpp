/*
 * Shows the sample-library folder as a tree with a search box and a detail pane, and passes on to
 * listeners what the user wants loaded. A new search text, a rescan, a removed library and a
 * cleared database all end in refreshTree, which refills the two match lists and then closes and
 * reopens items so that they are rebuilt. The root item gets those lists by address, so they must
 * be filled before anything reopens. Selection callbacks set selectedLibraryPath, and that one
 * string decides the layout, the length of the painted rule and whether the pane shows.
 */
#include "ui/browser/filebrowser/VLFileBrowser.h"

#include "processor/loading/VLFileManager.h"
#include "ui/browser/tree/VLFileBrowserImages.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
const juce::Colour ruleColour (0xffd3d3d3);

constexpr int controlRowHeight = 30;
constexpr int controlButtonWidth = 30;
constexpr int searchIndexFolderKind = 0;
constexpr int searchIndexLibraryKind = 1;
constexpr int maximumLevelsUp = 10;

void setButtonImage (juce::ImageButton& button, const juce::Image& image)
{
    // The first false leaves the button's size to the layout in resized. One image serves all
    // three states, told apart by opacity: 1.0 at rest, 0.8 under the mouse, 0.3 while pressed.
    button.setImages (false, true, true,
                      image, 1.0f, juce::Colours::transparentBlack,
                      image, 0.8f, juce::Colours::transparentBlack,
                      image, 0.3f, juce::Colours::transparentBlack);
}

juce::File fileOf (const VLSearchIndexRecord& entry)
{
    // The index keeps paths as UTF-8 bytes; converting them explicitly keeps folder names with
    // accents or other non-ASCII characters intact.
    return juce::File (juce::String::fromUTF8 (entry.path.c_str()));
}
} // namespace

// The root item is given the addresses of the two match lists, so the class declares them before
// it: they exist when it is built and are destroyed after it.
VLFileBrowser::VLFileBrowser (VLModalManager& modalManagerToUse, VLDatabase& databaseToUse, VLFileManager& fileManagerToUse)
    : database (databaseToUse),
      modalManager (modalManagerToUse),
      fileManager (fileManagerToUse),
      rootItem (this, &databaseToUse, fileManagerToUse.sampleLibraryFolder.getFullPathName(), {}, {},
                VLFileBrowserItemType::Root, 0, {}, {}, &matchingItemPaths, &matchingFolderPaths)
{
    // Hiding the root opens it, which lists the first level.
    treeView.setRootItemVisible (false);
    treeView.setMultiSelectEnabled (true);
    treeView.setRootItem (&rootItem);
    addAndMakeVisible (treeView);

    setButtonImage (newFolderButton, VLFileBrowserImages::newFolder());
    newFolderButton.addListener (this);
    addAndMakeVisible (newFolderButton);

    searchBox.setMultiLine (false);
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    searchBox.setColour (juce::TextEditor::textColourId, juce::Colour (0xff808080));
    searchBox.setTextToShowWhenEmpty ("Search", juce::Colour (0xffd3d3d3));
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);

    setButtonImage (menuButton, VLFileBrowserImages::menuBars());
    addAndMakeVisible (menuButton);
    menuButton.addListener (this);

    detail.addListener (this);
    // Added without being made visible: updateDetailVisibility shows the pane once a library is
    // selected.
    addChildComponent (detail);

    searchText = {};
    refreshTree (rootItem);

    // Registered last, so that a notification finds a browser whose tree is already built.
    database.addListener (this);
}

VLFileBrowser::~VLFileBrowser()
{
    newFolderButton.removeListener (this);
    menuButton.removeListener (this);
    searchBox.removeListener (this);
    detail.removeListener (this);
    // Unregistering comes before the cancel: the other way round, a removal notified in between
    // could queue a new refresh for a browser being destroyed.
    database.removeListener (this);
    cancelPendingUpdate();

    // The root item is destroyed before the tree that shows it.
    treeView.setRootItem (nullptr);
}

//==============================================================================
void VLFileBrowser::paint (juce::Graphics& g)
{
    // Half the width matches resized, where the tree column and the pane have equal flex. The rule
    // falls in the 2 pixel margin above the controls: at height 400 the row starts at 370 and the
    // line is at 369.
    const auto width = selectedLibraryPath.isNotEmpty() ? getWidth() / 2 : getWidth();
    const auto y = (float) (getHeight() - (controlRowHeight + 1));

    g.setColour (ruleColour);
    g.drawLine (0.0f, y, (float) width, y, 1.0f);
}

void VLFileBrowser::resized()
{
    juce::FlexBox controlRow;
    controlRow.flexDirection = juce::FlexBox::Direction::row;
    controlRow.items.add (juce::FlexItem (newFolderButton).withWidth ((float) controlButtonWidth));
    controlRow.items.add (juce::FlexItem (searchBox).withFlex (1.0f).withMargin ({ 2.0f, 0.0f, 2.0f, 0.0f }));
    controlRow.items.add (juce::FlexItem (menuButton).withWidth ((float) controlButtonWidth));

    // The nested boxes are held by reference, not copied, so the inner ones have to stay alive
    // until performLayout at the end of this method.
    juce::FlexBox treeColumn;
    treeColumn.flexDirection = juce::FlexBox::Direction::column;
    treeColumn.items.add (juce::FlexItem (treeView).withFlex (1.0f));
    treeColumn.items.add (juce::FlexItem (controlRow).withHeight ((float) controlRowHeight).withMargin ({ 2.0f, 0.0f, 0.0f, 0.0f }));

    juce::FlexBox whole;
    whole.flexDirection = juce::FlexBox::Direction::row;
    whole.items.add (juce::FlexItem (treeColumn).withFlex (1.0f));

    // With no library selected the pane is left out of the layout, and the tree column takes the
    // full width.
    if (selectedLibraryPath.isNotEmpty())
        whole.items.add (juce::FlexItem (detail).withFlex (1.0f));

    whole.performLayout (getLocalBounds());
}

//==============================================================================
void VLFileBrowser::setSearchText (const juce::String& text, bool force)
{
    // Pressing Return again on an unchanged text costs no rebuild, and keeps the selection a
    // rebuild would lose.
    if (! force && text == searchText)
        return;

    searchText = text;
    refreshTree (rootItem);
}

void VLFileBrowser::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Typing alone does not search.
    if (&editor == &searchBox)
        setSearchText (searchBox.getText(), false);
}

void VLFileBrowser::collectMatchingFolders (const juce::File& rootFolder)
{
    matchingFolderPaths.clearQuick();

    for (const auto& entry : database.search (searchText, searchIndexFolderKind, rootFolder))
        matchingFolderPaths.add (fileOf (entry).getFullPathName());
}

void VLFileBrowser::collectMatchingItems (const juce::File& rootFolder)
{
    // Only appends: refreshTree has emptied the item list, and the folder list already holds the
    // folders that matched by themselves.
    for (const auto& entry : database.search (searchText, searchIndexLibraryKind, rootFolder))
    {
        const auto library = fileOf (entry);
        matchingItemPaths.add (library.getFullPathName());

        if (searchText.isEmpty())
            continue;

        // The folders on the way down to the library have to show for it to be reached.
        auto folder = library.getParentDirectory();

        // With the root at /S, the library /S/A/B/Lib adds /S/A/B, then /S/A, and stops at /S. At
        // most ten folders are added for one library.
        for (int level = 0; level < maximumLevelsUp; ++level)
        {
            if (folder == rootFolder || folder.getFullPathName().isEmpty() || ! folder.exists())
                break;

            // Several libraries can share a folder, and the folder may have matched the search
            // itself.
            matchingFolderPaths.addIfNotAlreadyThere (folder.getFullPathName());

            const auto parent = folder.getParentDirectory();

            // The top of a file system is its own parent; without this check the climb would stay
            // there until the level limit.
            if (parent == folder)
                break;

            folder = parent;
        }
    }
}

// The item passed in only says what to close and reopen; the match lists and the filter text are
// always renewed for the whole tree.
void VLFileBrowser::refreshTree (VLFileBrowserTreeViewItem& item)
{
    // Cleared even when there is no search, so that no matches of the previous one remain.
    matchingItemPaths.clearQuick();
    matchingFolderPaths.clearQuick();

    if (searchText.isNotEmpty())
    {
        const auto rootFolder = fileManager.sampleLibraryFolder;
        // Folders go first, because collecting them empties the folder list to which collecting
        // the items then adds.
        collectMatchingFolders (rootFolder);
        collectMatchingItems (rootFolder);
    }

    rootItem.filterText = searchText;

    std::unique_ptr<juce::XmlElement> openness;

    // Taken before the item is closed, since afterwards its open state would be lost. The scroll
    // position is not included.
    if (treeView.getRootItem() != nullptr)
        openness = treeView.getOpennessState (false);

    // Reopening rebuilds the item and everything open below it, each child taking the
    // search from its parent; the items are new, so the selection goes.
    item.setOpen (false);

    // This is what opens the item again, along with whatever was open below it. The false leaves
    // the old selection unrestored.
    if (openness != nullptr)
        treeView.restoreOpennessState (*openness, false);
}

//==============================================================================
void VLFileBrowser::updateDetailVisibility()
{
    // Showing or hiding a child does not lay out its parent, so that is done here; the repaint
    // redraws the rule at its new length. Callers set selectedLibraryPath first.
    detail.setVisible (selectedLibraryPath.isNotEmpty());
    resized();
    repaint();
}

void VLFileBrowser::folderSelected (const juce::String&)
{
    resized();
}

void VLFileBrowser::folderDeselected (const juce::String&)
{
    resized();
}

// With several libraries selected, the pane shows the one reported last.
void VLFileBrowser::sampleLibrarySelected (const juce::String& path, VLSampleLibraryRecord& library)
{
    selectedLibraryPath = path;
    detail.showSampleLibrary (path, library);
    updateDetailVisibility();
}

// Several rows can be selected, so losing one need not empty the pane. With A and B selected and B
// shown, deselecting B moves the pane to A, while deselecting A leaves B in place. When no library
// remains selected the path is cleared, whichever one was reported.
void VLFileBrowser::sampleLibraryDeselected (const juce::String& path)
{
    if (selectedLibraryPath == path)
        selectedLibraryPath.clear();

    VLFileBrowserTreeViewItem* stillSelected = nullptr;

    for (int i = 0; i < treeView.getNumSelectedItems() && stillSelected == nullptr; ++i)
        if (auto* item = dynamic_cast<VLFileBrowserTreeViewItem*> (treeView.getSelectedItem (i)))
            if (item->type == VLFileBrowserItemType::SampleLibrary)
                stillSelected = item;

    if (stillSelected == nullptr)
        selectedLibraryPath.clear();
    else if (selectedLibraryPath.isEmpty())
    {
        // The library shown went: the pane moves to one that is still selected.
        selectedLibraryPath = stillSelected->path;
        detail.showSampleLibrary (stillSelected->path, stillSelected->libraryRecord);
    }

    updateDetailVisibility();
}

//==============================================================================
void VLFileBrowser::loadClicked (const juce::String& path, VLSampleLibraryRecord& library)
{
    // The pane's button and the tree's own request share one route to the listeners.
    loadSampleLibraryRequested (path, library);
}

void VLFileBrowser::loadSampleLibraryRequested (const juce::String& path, VLSampleLibraryRecord& library)
{
    // Copies: what a listener opens may change the tree item or pane these came from.
    const auto pathToLoad = path;
    auto libraryToLoad = library;
    // All listeners get the same copy in turn: a change one makes to the record is seen by the
    // next, but does not reach the tree item or the pane.
    listeners.call ([&] (Listener& l) { l.sampleLibraryChosen (pathToLoad, libraryToLoad); });
}

void VLFileBrowser::loadPresetRequested (const juce::String& path, VLPresetRecord& preset)
{
    // Copied for the same reason as in loadSampleLibraryRequested.
    const auto pathToLoad = path;
    auto presetToLoad = preset;
    listeners.call ([&] (Listener& l) { l.presetChosen (pathToLoad, presetToLoad); });
}

VLSampleLibraryRecord VLFileBrowser::toggleSampleLibraryFavorite (int sampleLibraryId)
{
    return database.toggleSampleLibraryFavorite (sampleLibraryId);
}

VLPresetRecord VLFileBrowser::togglePresetFavorite (int presetId)
{
    return database.togglePresetFavorite (presetId);
}

//==============================================================================
void VLFileBrowser::buttonClicked (juce::Button* button)
{
    if (button == &menuButton)
        showMenu();
    else if (button == &newFolderButton)
        showNewFolderDialog();
}

juce::PopupMenu VLFileBrowser::createMenu()
{
    juce::PopupMenu menu;
    menu.addItem (rescanMenuItem, "Rescan Samples Folder");
    menu.addItem (showFolderMenuItem, "Show Samples Folder...");
    return menu;
}

void VLFileBrowser::showMenu()
{
    // The menu returns at once and answers later, when the browser may already be gone; the safe
    // pointer is then null and the answer is dropped.
    juce::Component::SafePointer<VLFileBrowser> self (this);

    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                                [self] (int itemId)
                                {
                                    if (auto* browser = self.getComponent())
                                        browser->handleMenuResult (itemId);
                                });
}

// A menu dismissed without a choice gives 0, which matches neither entry, so nothing happens.
void VLFileBrowser::handleMenuResult (int itemId)
{
    if (itemId == rescanMenuItem)
        rescan();
    else if (itemId == showFolderMenuItem)
        fileManager.showSampleLibraryFolder();
}

void VLFileBrowser::rescan()
{
    // The tree follows the disk at once; the search finds new entries once the rebuild is done.
    database.rebuildSearchIndexAsync();
    refreshTree (rootItem);
}

//==============================================================================
void VLFileBrowser::sampleLibraryRemoved (int)
{
    // May run on another thread, under the database's lock, or inside an operation that
    // still uses tree items: the rebuild waits for the message thread, once for many removals.
    triggerAsyncUpdate();
}

void VLFileBrowser::handleAsyncUpdate()
{
    // Starts from the root, because the notification's library id was not kept and the row may
    // have been anywhere in the tree.
    refreshTree (rootItem);
}

void VLFileBrowser::databaseCleared()
{
    // Refreshed before asking, so the tree already reflects the emptied database while the
    // question is open and stays that way after a "No".
    refreshTree (rootItem);

    juce::Component::SafePointer<VLFileBrowser> self (this);

    modalManager.showYesNo (databaseClearedQuestion, "Yes", "No",
                            [self] (bool yes)
                            {
                                // The answer may come after the browser was destroyed, so the
                                // pointer is checked before a "Yes" starts the rescan, which
                                // refreshes the tree once more.
                                if (auto* browser = self.getComponent(); browser != nullptr && yes)
                                    browser->rescan();
                            },
                            300, 140, true);
}
