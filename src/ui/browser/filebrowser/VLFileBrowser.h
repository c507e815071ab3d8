#pragma once

#include "database/access/VLDatabase.h"
#include "ui/browser/filebrowser/VLFileBrowserDetail.h"
#include "ui/browser/tree/VLFileBrowserTreeViewItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VLFileManager;
class VLModalManager;

/** The library screen's "FILE BROWSER" tab: the sample-library folder as a tree (the root
    hidden, several rows selectable) above a row of controls (new folder, search box, menu),
    and the detail pane of the selected sample library to its right.

    It carries out what the tree items ask for, searches the database's search index when
    Return is pressed in the search box, and hands libraries and presets to load to its own
    listeners (the library screen). A removed library rebuilds the tree, but never inside
    the notification: the removal may be running on another thread, holding the database's
    lock, or be in the middle of an operation that still uses tree items. One coalesced
    refresh runs on the message thread afterwards. Message thread only otherwise. */
class VLFileBrowser : public juce::Component,
                      public VLFileBrowserDetail::Listener,
                      public VLFileBrowserTreeViewItem::Listener,
                      public juce::DragAndDropContainer,
                      private juce::Button::Listener,
                      private juce::TextEditor::Listener,
                      public VLDatabase::Listener,
                      private juce::AsyncUpdater
{
public:
    /** Told what the user chose to load. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sampleLibraryChosen (const juce::String& path, VLSampleLibraryRecord& library) = 0;
        virtual void presetChosen (const juce::String& path, VLPresetRecord& preset) = 0;
    };

    /** The three services belong to the editor and the processor and outlive the browser. */
    VLFileBrowser (VLModalManager& modalManager, VLDatabase& database, VLFileManager& fileManager);
    ~VLFileBrowser() override;

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    /** Rebuilds the item's children from disk and the database with the search in force,
        reopening what was open (the root item rebuilds everything). The selection is lost. */
    void refreshTree (VLFileBrowserTreeViewItem& item);

    /** Searches for the text (empty: no search) when it differs from the one in force or
        when forced; otherwise nothing. */
    void setSearchText (const juce::String& text, bool force);

    const juce::String& getSearchText() const noexcept                  { return searchText; }
    const juce::String& getSelectedLibraryPath() const noexcept         { return selectedLibraryPath; }
    const juce::Array<juce::String>& getMatchingItemPaths() const noexcept      { return matchingItemPaths; }
    const juce::Array<juce::String>& getMatchingFolderPaths() const noexcept    { return matchingFolderPaths; }
    VLFileBrowserTreeViewItem& getRootItem() noexcept                   { return rootItem; }

    /** The entries of the menu button's menu, and what a chosen one does (0: nothing). */
    enum MenuItemId { rescanMenuItem = 1, showFolderMenuItem = 2 };
    static juce::PopupMenu createMenu();
    void handleMenuResult (int itemId);

    /** What the new-folder button does: asks for a name, then creates the folder in the
        selected folder (beside a selected loose preset; nowhere inside a library). */
    void showNewFolderDialog();

    /** The question asked after the database was cleared. */
    static constexpr const char* databaseClearedQuestion
        = "The database was successfully cleared.\n\nWould you like to scan the preset directory for presets?";

    void paint (juce::Graphics&) override;
    void resized() override;

    // VLFileBrowserDetail::Listener
    void loadClicked (const juce::String& path, VLSampleLibraryRecord& library) override;

    // VLFileBrowserTreeViewItem::Listener
    void folderSelected (const juce::String& path) override;
    void folderDeselected (const juce::String& path) override;
    void sampleLibrarySelected (const juce::String& path, VLSampleLibraryRecord& library) override;
    void sampleLibraryDeselected (const juce::String& path) override;
    void loadSampleLibraryRequested (const juce::String& path, VLSampleLibraryRecord& library) override;
    void loadPresetRequested (const juce::String& path, VLPresetRecord& preset) override;
    void itemMoved (const juce::String& oldPath, const juce::String& newPath, int databaseId) override;
    void renameItem (VLFileBrowserTreeViewItem* item) override;
    void deleteItem (VLFileBrowserTreeViewItem* item) override;
    void convertSampleLibraryToFolder (VLFileBrowserTreeViewItem* item) override;
    void convertFolderToSampleLibrary (VLFileBrowserTreeViewItem* item) override;
    VLSampleLibraryRecord toggleSampleLibraryFavorite (int sampleLibraryId) override;
    VLPresetRecord togglePresetFavorite (int presetId) override;
    void itemMoveFailed (const juce::String& message) override;

    // VLDatabase::Listener
    void sampleLibraryRemoved (int sampleLibraryId) override;
    void databaseCleared() override;

    VLFileBrowserDetail detail;
    juce::TreeView treeView { "Sample List" };
    juce::ImageButton newFolderButton, menuButton;
    juce::TextEditor searchBox { "Search Box" };

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void handleAsyncUpdate() override;

    void showMenu();
    void rescan();

    /** Replaces the folder list with the index's folders under the root folder that match. */
    void collectMatchingFolders (const juce::File& rootFolder);
    /** Appends the matching libraries under the root folder, and the folders on the way up
        to each of them. */
    void collectMatchingItems (const juce::File& rootFolder);

    /** Shows the pane while a library is selected, hides it otherwise, and lays out. */
    void updateDetailVisibility();

    // The item operations. A dialog's answer may come after the tree was rebuilt (a
    // database notification) and a database call may rebuild it: they work from copies
    // taken when the dialog opened, and find tree items again by path.
    struct ItemCopy
    {
        juce::String path;
        VLFileBrowserItemType type = VLFileBrowserItemType::Folder;
        int databaseId = 0;
        VLSampleLibraryRecord library;
        juce::String parentPath;
    };

    static ItemCopy copyOf (const VLFileBrowserTreeViewItem& item);

    /** The item shown for exactly this path (the root included), or null. */
    VLFileBrowserTreeViewItem* findItem (const juce::String& path);
    /** Refreshes the item shown for the path, or the whole tree when it is gone. */
    void refreshFolder (const juce::String& path);

    /** A message for a typed name that cannot become a file name; empty when it can. */
    static juce::String problemWithName (const juce::String& name);
    /** Whether the path may go to the trash: strictly inside the sample-library folder, no link. */
    bool mayDelete (const juce::File& file) const;

    void renameConfirmed (const ItemCopy& item, const juce::String& newName);
    void rewriteLibraryInfoFile (const ItemCopy& item, const juce::File& libraryFolder, const juce::String& name);
    void deleteConfirmed (const ItemCopy& item);
    bool deleteSampleLibrary (const ItemCopy& item);
    bool deleteFolder (const ItemCopy& item);
    void createFolder (const juce::File& baseFolder, const juce::String& targetItemPath, const juce::String& name);

    juce::ListenerList<Listener> listeners;
    VLDatabase& database;
    VLModalManager& modalManager;
    VLFileManager& fileManager;
    juce::String selectedLibraryPath;
    juce::Array<juce::String> matchingItemPaths;
    juce::Array<juce::String> matchingFolderPaths;
    VLFileBrowserTreeViewItem rootItem;
    juce::String searchText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFileBrowser)
};
