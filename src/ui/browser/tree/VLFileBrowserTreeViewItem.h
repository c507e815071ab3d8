#pragma once

#include "database/rows/VLLibraryRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VLDatabase;

enum class VLFileBrowserItemType : juce::int32
{
    Root = 0,
    Folder = 1,
    SampleLibrary = 2,
    Preset = 3
};

/** One node of the file browser's tree: the sample-library folder (the root, never
    shown), a folder, a sample library (folder or archive) or a preset file.

    Children are built from disk and the library database each time the item opens, so
    the tree follows the disk and the database learns of every library and preset browsed
    to. Apart from moving dropped items on disk, an item changes nothing itself: every
    request goes to its Listener. While a search is active, the search text and the
    browser's two lists of matching paths travel from item to item as children are built,
    and items hide what does not match. Message thread only. */
class VLFileBrowserTreeViewItem : public juce::TreeViewItem
{
public:
    /** The owner of the tree: it carries out what the items ask for. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void folderSelected (const juce::String& path) = 0;
        virtual void folderDeselected (const juce::String& path) = 0;
        virtual void sampleLibrarySelected (const juce::String& path, VLSampleLibraryRecord& library) = 0;
        virtual void sampleLibraryDeselected (const juce::String& path) = 0;
        virtual void loadSampleLibraryRequested (const juce::String& path, VLSampleLibraryRecord& library) = 0;
        virtual void loadPresetRequested (const juce::String& path, VLPresetRecord& preset) = 0;
        /** A dropped item was moved on disk; the id is the library's for a library, else 0. */
        virtual void itemMoved (const juce::String& oldPath, const juce::String& newPath, int databaseId) = 0;
        virtual void renameItem (VLFileBrowserTreeViewItem* item) = 0;
        virtual void deleteItem (VLFileBrowserTreeViewItem* item) = 0;
        virtual void convertSampleLibraryToFolder (VLFileBrowserTreeViewItem* item) = 0;
        virtual void convertFolderToSampleLibrary (VLFileBrowserTreeViewItem* item) = 0;
        /** Flips the flag; returns the updated row (id -1 when it failed). */
        virtual VLSampleLibraryRecord toggleSampleLibraryFavorite (int sampleLibraryId) = 0;
        virtual VLPresetRecord togglePresetFavorite (int presetId) = 0;
        /** A dropped item could not be moved; the message names it, for the user to see. */
        virtual void itemMoveFailed (const juce::String& message) = 0;
    };

    /** Libraries get " [Sample Library]" and presets " [Preset]" after their display name. */
    VLFileBrowserTreeViewItem (Listener* listener, VLDatabase* database, const juce::String& path,
                               const VLSampleLibraryRecord& libraryRecord, const VLPresetRecord& presetRecord,
                               VLFileBrowserItemType type, int databaseId, const juce::String& displayName,
                               const juce::String& filterText, const juce::Array<juce::String>* matchingItemPaths,
                               const juce::Array<juce::String>* matchingFolderPaths);

    ~VLFileBrowserTreeViewItem() override;

    bool mightContainSubItems() override;
    /** Keys the tree's saved openness: kind and path, so it survives rebuilds. */
    juce::String getUniqueName() const override;
    /** Opening rebuilds the children from disk and the database; closing keeps them. */
    void itemOpennessChanged (bool isNowOpen) override;
    bool canBeSelected() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    /** Right or Ctrl click: the context menu. Left click left of x 20 on a library or
        preset: toggles its favourite. */
    void itemClicked (const juce::MouseEvent& e) override;
    /** Loads a library or preset; never opens or closes a folder. */
    void itemDoubleClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    /** Folders (and the root) take dragged folders and libraries, never presets. */
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details) override;
    /** Moves the tree's selected items into this folder, then reopens what was open. */
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int insertIndex) override;

    /** True while a library opened for the first time still has presets without rows: the
        database's worker writes those rows and their items join the library as they arrive,
        in the order of the listing, so opening a large library never holds the screen. */
    bool isFillingIn() const noexcept      { return fillingIn; }

    /** Shows the item's menu at the mouse, attached to the target component. */
    void showContextMenu (juce::Component* targetComponent);

    /** The entries showContextMenu shows; empty for the root and a vanished folder. */
    juce::PopupMenu createContextMenu() const;

    /** What a chosen menu entry does; 0 (nothing chosen) does nothing. */
    void handleContextMenuResult (int itemId);

    // Menu entry ids.
    enum MenuItemId
    {
        renameMenuItem = 1,
        deleteMenuItem = 2,
        markAsSampleLibraryMenuItem = 3,
        turnIntoFolderMenuItem = 4,
        loadMenuItem = 5,
        favoriteMenuItem = 6,
        revealMenuItem = 7
    };

    // The star column: clicks left of this x toggle the favourite.
    static constexpr int starColumnWidth = 20;

    VLDatabase* database;
    /** The browser changes it when it converts a folder into a library or back. */
    VLFileBrowserItemType type;
    /** The library's or preset's row id; 0 for the root and folders. */
    int databaseId;
    juce::String displayName;
    juce::String path;
    VLSampleLibraryRecord libraryRecord;
    VLPresetRecord presetRecord;
    Listener* listener;
    juce::String filterText;
    const juce::Array<juce::String>* matchingItemPaths;
    const juce::Array<juce::String>* matchingFolderPaths;

private:
    /** A preset of the library listing, by its place in the listing. */
    struct ListedPreset
    {
        int index;
        juce::File file;
        VLPresetRecord row;
    };

    void rebuildChildren();
    void addFolderChildren (const juce::File& folder);
    void addSampleLibraryPresets (const juce::File& libraryFolder);
    void addPresetChild (const juce::File& file);
    void addSampleLibraryChild (const juce::File& file, const juce::String& name);
    void addListedPresetChild (const ListedPreset& preset);
    void writeMissingPresetRowsOnWorker (std::vector<ListedPreset> missing);
    void presetRowsArrived (int generation, const std::vector<ListedPreset>& presets, bool last);
    void addChild (const juce::String& childPath, const VLSampleLibraryRecord& library, const VLPresetRecord& preset,
                   VLFileBrowserItemType childType, int childId, const juce::String& childName);

    bool isFiltering() const noexcept      { return filterText.isNotEmpty(); }
    bool passesFolderFilter (const juce::File& folder) const;
    bool passesEntryFilter (const juce::File& entry) const;
    bool passesPresetFilter (const juce::File& file, const juce::String& libraryName, const juce::String& presetName) const;

    bool isFolderKind() const noexcept     { return type == VLFileBrowserItemType::Root || type == VLFileBrowserItemType::Folder; }
    void toggleFavorite();
    void revealInSystemFileBrowser() const;

    int listingIndex = -1;   // a library's preset: its place in the library's listing
    int fillGeneration = 0;  // counts rebuilds, so rows for children cleared since are dropped
    bool fillingIn = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VLFileBrowserTreeViewItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFileBrowserTreeViewItem)
};
