/*
 * Implements one row of the file browser's tree, which lists its own children from disk when it is
 * opened and matches them with database rows. A sample library shows presets with known rows at
 * once and has a worker write the rest, which come back to the message thread in batches through
 * presetRowsArrived. Rebuilding deletes the child items, so those batches, the context menu and
 * drops hold items weakly. Loading, renaming, deleting and favourite changes go to the listener,
 * whereas a drop moves the files here and then reports each move.
 */
#include "ui/browser/tree/VLFileBrowserTreeViewItem.h"

#include "database/access/VLDatabase.h"
#include "foundation/files/VLFileBrowser.h"
#include "foundation/files/VLFileSearch.h"
#include "foundation/library/VLLibraryInfoFile.h"
#include "foundation/logging/VLLogger.h"
#include "ui/browser/tree/VLFileBrowserImages.h"
#include "ui/browser/tree/VLFileBrowserTreeViewItemComponent.h"
#include "ui/browser/tree/VLMoveWithoutReplacing.h"
#include "ui/shell/fonts/VLFontLibrary.h"

namespace
{
const juce::Colour selectedRowColour (0xffadd8e6);
const juce::Colour rowColour = juce::Colours::white.withAlpha ((juce::uint8) 0xb2);

// Rows written on the worker reach the tree in posts of this many.
constexpr size_t rowsPerPost = 100;

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    // Paths that differ only in case compare as equal, and the stable sort keeps them in the order
    // in which they were listed.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
}

bool containsPathIgnoringCase (const juce::Array<juce::String>* paths, const juce::String& path)
{
    // A null list matches nothing, which leaves the filters below to decide by name alone.
    if (paths != nullptr)
        for (const auto& candidate : *paths)
            if (candidate.equalsIgnoreCase (path))
                return true;

    return false;
}

/** The preset's row, added first when the file has none (-1 when that failed). The
    database may fill the library fields in from the library it finds; they are copies. */
VLPresetRecord findOrAddPresetRow (VLDatabase& database, const juce::File& file, juce::String libraryName,
                                   int sampleLibraryId, juce::String productId)
{
    // An id of -1 marks a row that does not exist, here and in the other lookups of this file.
    if (const auto row = database.getPresetByFileUrl (juce::URL (file)); row.presetId != -1)
        return row;

    const auto newId = database.addPresetFile (file, file.getFileNameWithoutExtension(), libraryName, sampleLibraryId, productId);
    return newId == -1 ? VLPresetRecord() : database.getPreset (newId);
}

juce::TreeView* findTreeView (juce::Component* component)
{
    // The component itself is tested first because findParentComponentOfClass starts at its
    // parent. A null component fails the cast and comes out as null below.
    if (auto* tree = dynamic_cast<juce::TreeView*> (component))
        return tree;

    return component != nullptr ? component->findParentComponentOfClass<juce::TreeView>() : nullptr;
}
} // namespace

// The two path lists are kept as pointers and handed on to each child, so they must outlive the
// whole subtree.
VLFileBrowserTreeViewItem::VLFileBrowserTreeViewItem (Listener* listenerToUse, VLDatabase* databaseToUse,
                                                      const juce::String& itemPath,
                                                      const VLSampleLibraryRecord& library, const VLPresetRecord& preset,
                                                      VLFileBrowserItemType itemType, int itemDatabaseId,
                                                      const juce::String& name, const juce::String& searchText,
                                                      const juce::Array<juce::String>* itemPaths,
                                                      const juce::Array<juce::String>* folderPaths)
    : database (databaseToUse),
      type (itemType),
      databaseId (itemDatabaseId),
      displayName (name),
      path (itemPath),
      libraryRecord (library),
      presetRecord (preset),
      listener (listenerToUse),
      filterText (searchText),
      matchingItemPaths (itemPaths),
      matchingFolderPaths (folderPaths)
{
    // The suffix goes only into the text that is drawn: a library named "Strings" shows as
    // "Strings [Sample Library]", while its path and record stay as they were.
    if (type == VLFileBrowserItemType::SampleLibrary)
        displayName << " [Sample Library]";
    else if (type == VLFileBrowserItemType::Preset)
        displayName << " [Preset]";
}

VLFileBrowserTreeViewItem::~VLFileBrowserTreeViewItem() = default;

bool VLFileBrowserTreeViewItem::mightContainSubItems()
{
    // Answered from the type without looking at the disk, so an empty folder can also be opened.
    return type != VLFileBrowserItemType::Preset;
}

juce::String VLFileBrowserTreeViewItem::getUniqueName() const
{
    // TreeView matches saved openness by these names, which itemDropped relies on when it reopens
    // the tree. They must therefore stay the same across a rebuild and differ between siblings,
    // hence the full path. The prefix means that a folder turned into a sample library no longer
    // matches its saved state.
    switch (type)
    {
        case VLFileBrowserItemType::Root:           return "Root";
        case VLFileBrowserItemType::Folder:         return "Folder_" + path;
        case VLFileBrowserItemType::SampleLibrary:  return "SampleLibrary_" + path;
        case VLFileBrowserItemType::Preset:         return "Preset_" + path;
    }

    return {};
}

bool VLFileBrowserTreeViewItem::canBeSelected() const
{
    return type != VLFileBrowserItemType::Root;
}

std::unique_ptr<juce::Component> VLFileBrowserTreeViewItem::createItemComponent()
{
    return std::make_unique<VLFileBrowserTreeViewItemComponent> (this);
}

//==============================================================================
void VLFileBrowserTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    // Closing keeps the children; the next opening throws them away and lists the disk again.
    // Closing and reopening an item is thus the way to refresh it.
    if (isNowOpen && type != VLFileBrowserItemType::Preset)
        rebuildChildren();
}

void VLFileBrowserTreeViewItem::rebuildChildren()
{
    clearSubItems();
    // Makes presetRowsArrived ignore batches still on their way from an earlier fill. The flag is
    // cleared here too, because the final batch of that fill will be ignored and can no longer
    // clear it.
    ++fillGeneration;
    fillingIn = false;

    const juce::File folder (path);

    const auto addChildren = [&]
    {
        if (type == VLFileBrowserItemType::SampleLibrary)
            addSampleLibraryPresets (folder);
        else
            addFolderChildren (folder);
    };

    // Each child is looked up by its file URL and registered when it is new: as one batch
    // that is one read of the rows and one transaction, not a scan and a commit per child.
    if (database != nullptr)
        database->runWriteBatch (addChildren);
    else
        addChildren();
}

void VLFileBrowserTreeViewItem::addSampleLibraryPresets (const juce::File& libraryFolder)
{
    // The library's folder and its direct sub-folders, in the order they are listed.
    const auto files = findChildFilesMatching (libraryFolder, 1, juce::File::findFiles, "*.vlpreset");

    if (database == nullptr)
        return;

    // Presets with rows show at once; the rows of the others are written on the worker.
    std::vector<ListedPreset> missing;

    for (int i = 0; i < files.size(); ++i)
    {
        // The position in the listing travels with the file, so a preset whose row arrives late
        // can still be put in its place.
        ListedPreset preset { i, files.getReference (i), database->getPresetByFileUrl (juce::URL (files.getReference (i))) };

        if (preset.row.presetId == -1)
            missing.push_back (std::move (preset));
        else
            addListedPresetChild (preset);
    }

    if (! missing.empty())
        writeMissingPresetRowsOnWorker (std::move (missing));
}

void VLFileBrowserTreeViewItem::addListedPresetChild (const ListedPreset& preset)
{
    // Applied both to presets shown at once and to those arriving from the worker. A preset that
    // is filtered out still has its row in the database.
    if (! passesPresetFilter (preset.file, libraryRecord.name, preset.file.getFileNameWithoutExtension()))
        return;

    // Before the first child listed after it, so arrivals keep the listing's order.
    int position = getNumSubItems();

    // With children listed at 0, 2 and 5, a preset with index 3 stops at the third child and goes
    // in at position 2. If no child has a higher index, it goes to the end.
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        if (auto* item = dynamic_cast<VLFileBrowserTreeViewItem*> (getSubItem (i)); item != nullptr && item->listingIndex > preset.index)
        {
            position = i;
            break;
        }
    }

    auto* child = new VLFileBrowserTreeViewItem (listener, database, preset.file.getFullPathName(), {}, preset.row,
                                                 VLFileBrowserItemType::Preset, preset.row.presetId, preset.row.name,
                                                 filterText, matchingItemPaths, matchingFolderPaths);
    // Later arrivals compare themselves with this index, so a child without it would be misplaced
    // against them.
    child->listingIndex = preset.index;
    addSubItem (child, position);
}

void VLFileBrowserTreeViewItem::writeMissingPresetRowsOnWorker (std::vector<ListedPreset> missing)
{
    fillingIn = true;
    // The worker only carries this reference along; it is resolved in the posted callback, on the
    // message thread where the items live.
    juce::WeakReference<VLFileBrowserTreeViewItem> self (this);

    // The job gets copies of the generation and the library record, so it never reads this item.
    // The database is captured as a plain pointer and must outlive the job.
    database->runOnWorker ([self, generation = fillGeneration, db = database, library = libraryRecord,
                            missing = std::move (missing)]
    {
        std::vector<ListedPreset> arrived;

        // The item may be gone or rebuilt by the time a post arrives: it checks both.
        const auto post = [&] (bool last)
        {
            juce::MessageManager::callAsync ([self, generation, presets = std::move (arrived), last]
            {
                if (auto* item = self.get())
                    item->presetRowsArrived (generation, presets, last);
            });

            // A moved-from vector has no guaranteed content, so it is reset before the next batch
            // is collected.
            arrived = {};
        };

        db->runWriteBatch ([&]
        {
            // Copied because the captured list is const inside this lambda, while the row has to
            // be filled in.
            for (auto preset : missing)
            {
                // Stopping early leaves the remaining files without rows. What has been collected
                // is still posted below, and the next opening finds the others missing again.
                if (! db->continueWriteBatch())
                    break;

                // Another thread may have written the row meanwhile.
                preset.row = findOrAddPresetRow (*db, preset.file, library.name, library.sampleLibraryId, library.productId);

                // A preset whose row could not be written gets no child, but the rest carry on.
                if (preset.row.presetId == -1)
                    continue;

                arrived.push_back (std::move (preset));

                if (arrived.size() >= rowsPerPost)
                    post (false);
            }
        });

        // Sent even when nothing is left over, since only the last post clears fillingIn. With 250
        // new rows the posts hold 100, 100 and 50; with 200 they hold 100, 100 and none.
        post (true);
    });
}

void VLFileBrowserTreeViewItem::presetRowsArrived (int generation, const std::vector<ListedPreset>& presets, bool last)
{
    // If the item was rebuilt as generation 4 while a job of generation 3 was running, the rebuild
    // has listed the same files itself. Adding the old job's presets would show them twice.
    if (generation != fillGeneration)
        return;

    for (const auto& preset : presets)
        addListedPresetChild (preset);

    if (last)
        fillingIn = false;
}

void VLFileBrowserTreeViewItem::addFolderChildren (const juce::File& folder)
{
    auto subfolders = findChildFilesMatching (folder, 0, juce::File::findDirectories, "*");
    sortByPathIgnoringCase (subfolders);

    // Plain folders come first. A subfolder that is a sample library is left to the second pass,
    // which adds it as a library, so that it does not appear as both.
    for (const auto& subfolder : subfolders)
        if (passesFolderFilter (subfolder) && ! isSampleLibraryFolder (subfolder))
            addChild (subfolder.getFullPathName(), {}, {}, VLFileBrowserItemType::Folder, 0,
                      subfolder.getFileNameWithoutExtension());

    // Presets and sample libraries are sorted together, so the two kinds mix by path below the
    // folders.
    auto entries = findLibraryFiles (folder, 0);
    sortByPathIgnoringCase (entries);

    for (const auto& entry : entries)
    {
        if (! passesEntryFilter (entry))
            continue;

        if (isPresetFile (entry))
            addPresetChild (entry);
        else if (isSampleLibraryFolder (entry))
            addSampleLibraryChild (entry, entry.getFileNameWithoutExtension());
        // Anything else (a ".zip" archive) is not shown.
    }
}

void VLFileBrowserTreeViewItem::addPresetChild (const juce::File& file)
{
    if (database == nullptr)
        return;

    // A preset directly in a folder belongs to no library, hence the empty name and the id of -1.
    // If its row can be neither found nor added, it is not shown.
    if (const auto row = findOrAddPresetRow (*database, file, {}, -1, {}); row.presetId != -1)
        addChild (file.getFullPathName(), {}, row, VLFileBrowserItemType::Preset, row.presetId, row.name);
}

void VLFileBrowserTreeViewItem::addSampleLibraryChild (const juce::File& file, const juce::String& name)
{
    if (database == nullptr)
        return;

    auto row = database->getSampleLibraryByFileUrl (juce::URL (file));

    // A library seen for the first time is registered and then read back by its new id, so the
    // child carries the stored record. If either step fails, no child is added.
    if (row.sampleLibraryId == -1)
    {
        auto rowName = name;
        juce::String productId;
        const auto newId = database->addOrUpdateSampleLibrary (file, rowName, productId, {});

        if (newId == -1)
            return;

        row = database->getSampleLibrary (newId);

        if (row.sampleLibraryId == -1)
            return;
    }

    addChild (file.getFullPathName(), row, {}, VLFileBrowserItemType::SampleLibrary, row.sampleLibraryId, row.name);
}

void VLFileBrowserTreeViewItem::addChild (const juce::String& childPath, const VLSampleLibraryRecord& library,
                                          const VLPresetRecord& preset, VLFileBrowserItemType childType, int childId,
                                          const juce::String& childName)
{
    // The search text and match lists go down with each child, so a subfolder opened later filters
    // its own content in the same way. The parent owns the new item.
    addSubItem (new VLFileBrowserTreeViewItem (listener, database, childPath, library, preset, childType, childId,
                                               childName, filterText, matchingItemPaths, matchingFolderPaths));
}

//==============================================================================
bool VLFileBrowserTreeViewItem::passesFolderFilter (const juce::File& folder) const
{
    // For the search "str", a folder "Strings" passes by name, and a folder "Orchestra" passes
    // only if it is among the matching folder paths.
    return ! isFiltering()
        || containsPathIgnoringCase (matchingFolderPaths, folder.getFullPathName())
        || folder.getFileNameWithoutExtension().containsIgnoreCase (filterText);
}

// The folder tested by name is this item, the direct parent of the entry. With the search "str",
// the entries of "Strings" all pass, but those of "Strings/Solo" need a match of their own,
// because only "Solo" is compared.
bool VLFileBrowserTreeViewItem::passesEntryFilter (const juce::File& entry) const
{
    // Inside a folder whose name matches, everything is shown.
    return ! isFiltering()
        || containsPathIgnoringCase (matchingItemPaths, entry.getFullPathName())
        || juce::File (path).getFileName().containsIgnoreCase (filterText);
}

bool VLFileBrowserTreeViewItem::passesPresetFilter (const juce::File& file, const juce::String& libraryName,
                                                    const juce::String& presetName) const
{
    // A match on the library's name lets all of its presets through, whatever they are called.
    return ! isFiltering()
        || containsPathIgnoringCase (matchingItemPaths, file.getFullPathName())
        || libraryName.containsIgnoreCase (filterText)
        || presetName.containsIgnoreCase (filterText);
}

//==============================================================================
void VLFileBrowserTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (isSelected() ? selectedRowColour : rowColour);

    g.setColour (juce::Colours::black);
    // Folders made by addFolderChildren have the id 0 and so use the regular font; presets get
    // there only with a row and are bold.
    const auto bold = databaseId > 0 || type == VLFileBrowserItemType::SampleLibrary;
    g.setFont (VLFontLibrary::getFont (bold ? VLFontLibrary::bold : VLFontLibrary::regular).withHeight ((float) height * 0.7f));

    int textX = 5;

    if (type == VLFileBrowserItemType::SampleLibrary || type == VLFileBrowserItemType::Preset)
    {
        const auto isFavorite = type == VLFileBrowserItemType::SampleLibrary ? libraryRecord.isFavorite
                                                                              : presetRecord.isFavorite;
        g.drawImage (isFavorite ? VLFileBrowserImages::favoriteStar() : VLFileBrowserImages::notFavoriteStar(),
                     juce::Rectangle<float> (0.0f, 2.0f, 15.0f, 15.0f), juce::RectanglePlacement::centred);
        // itemClicked uses the same width to recognise a click on the star, so the text start and
        // the clickable area move together.
        textX = starColumnWidth;
    }

    g.drawText (displayName, juce::Rectangle<int> (textX, 0, width, height), juce::Justification::centredLeft, true);
}

void VLFileBrowserTreeViewItem::itemClicked (const juce::MouseEvent& e)
{
    // Releasing the mouse after a drag must neither open the menu nor toggle a star.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    // The menu may outlive this item; the star click below needs it still here.
    juce::WeakReference<VLFileBrowserTreeViewItem> self (this);

    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        showContextMenu (e.eventComponent);

    if (self != nullptr && e.mods.isLeftButtonDown() && e.position.x < (float) starColumnWidth
        && (type == VLFileBrowserItemType::SampleLibrary || type == VLFileBrowserItemType::Preset))
        toggleFavorite();
}

void VLFileBrowserTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // A folder neither opens nor closes here: only its arrow does that.
    if (listener == nullptr)
        return;

    if (type == VLFileBrowserItemType::SampleLibrary)
        listener->loadSampleLibraryRequested (path, libraryRecord);
    else if (type == VLFileBrowserItemType::Preset)
        listener->loadPresetRequested (path, presetRecord);
}

void VLFileBrowserTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    if (listener == nullptr)
        return;

    // Presets fall through both branches: selecting one tells the listener nothing.
    if (isFolderKind())
    {
        if (isNowSelected)
            listener->folderSelected (path);
        else
            listener->folderDeselected (path);
    }
    else if (type == VLFileBrowserItemType::SampleLibrary)
    {
        if (isNowSelected)
            listener->sampleLibrarySelected (path, libraryRecord);
        else
            listener->sampleLibraryDeselected (path);
    }
}

void VLFileBrowserTreeViewItem::toggleFavorite()
{
    if (listener == nullptr)
        return;

    // A failed toggle answers with an empty row; the item keeps the one it has.
    if (type == VLFileBrowserItemType::SampleLibrary)
    {
        // The listener makes the change and returns the updated row. Storing it here is what makes
        // the repaint below show the other star.
        if (const auto row = listener->toggleSampleLibraryFavorite (databaseId); row.sampleLibraryId != -1)
            libraryRecord = row;
    }
    else if (type == VLFileBrowserItemType::Preset)
    {
        if (const auto row = listener->togglePresetFavorite (databaseId); row.presetId != -1)
            presetRecord = row;
    }

    repaintItem();
}

//==============================================================================
juce::var VLFileBrowserTreeViewItem::getDragSourceDescription()
{
    // The text names only the kind of item that is dragged; itemDropped takes the items to move
    // from the tree's selection.
    switch (type)
    {
        case VLFileBrowserItemType::Preset:         return "Preset";
        case VLFileBrowserItemType::SampleLibrary:  return "SampleLibrary";
        case VLFileBrowserItemType::Root:
        case VLFileBrowserItemType::Folder:         return "Folder";
    }

    return {};
}

bool VLFileBrowserTreeViewItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (! isFolderKind())
        return false;

    const auto description = details.description.toString();
    // A drag that starts on a preset is refused, so a preset can move only as part of a selection
    // dragged by a folder or library.
    return description == "SampleLibrary" || description == "Folder";
}

void VLFileBrowserTreeViewItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    if (! isFolderKind())
        return;

    const juce::File folder (path);

    if (! folder.isDirectory())
    {
        VLLogger::getInstance()->logError ("For some reason, a folder TreeViewItem exists for the folder \"" + path
                                           + "\", but that doesn't seem to be a directory.");
        return;
    }

    juce::Component::SafePointer<juce::TreeView> tree (findTreeView (details.sourceComponent.get()));

    if (tree == nullptr || tree->getNumSelectedItems() == 0)
        return;

    // Has to be taken before the loop, which closes the folders it touches. The false leaves out
    // the scroll position.
    const auto savedOpenness = tree->getOpennessState (false);

    // Listeners may rebuild parts of the tree while items move: everything is held weakly.
    juce::Array<juce::WeakReference<VLFileBrowserTreeViewItem>> selection;

    for (int i = 0; i < tree->getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<VLFileBrowserTreeViewItem*> (tree->getSelectedItem (i)))
            if (item->type != VLFileBrowserItemType::Root)
                selection.add (item);

    juce::WeakReference<VLFileBrowserTreeViewItem> self (this);
    auto* const moveListener = listener;

    for (auto& reference : selection)
    {
        auto* item = reference.get();

        if (item == nullptr)
            continue;

        const juce::File source (item->path);

        if (source.getParentDirectory() == folder)
            continue;   // already here

        // Moving "A" into "A/B" would put a folder inside itself. Only this item is skipped; the
        // rest of the selection is still tried.
        if (folder == source || folder.isAChildOf (source))
        {
            VLLogger::getInstance()->logError ("itemDropped(): \"" + source.getFullPathName() + "\" cannot be moved into \""
                                               + folder.getFullPathName() + "\", which is itself or lies inside it.");
            continue;
        }

        // If the folder already holds "Pads", the item arrives as "Pads2"; the false asks for a
        // plain number without brackets.
        const auto target = folder.getNonexistentChildFile (source.getFileNameWithoutExtension(),
                                                            source.getFileExtension(), false);

        if (! moveWithoutReplacing (source, target))
        {
            const auto message = "Unable to move \"" + source.getFileName() + "\" into \"" + folder.getFileName() + "\".";
            VLLogger::getInstance()->logError ("itemDropped(): " + message + " (" + source.getFullPathName() + " to "
                                               + target.getFullPathName() + ")");

            if (moveListener != nullptr)
                moveListener->itemMoveFailed (message);

            // The first failure ends the drop, so the user sees one message. Items moved before it
            // stay where they are now.
            break;
        }

        // Read before the listener is told, because that call may delete the item. Presets and
        // folders report 0.
        const auto movedId = item->type == VLFileBrowserItemType::SampleLibrary ? item->databaseId : 0;

        if (moveListener != nullptr)
            moveListener->itemMoved (source.getFullPathName(), target.getFullPathName(), movedId);

        // If the listener's reaction deleted this item, its parent can no longer be asked for, so
        // the remaining items are not moved.
        if (self == nullptr)
            break;

        // Closing the old parent makes the restore at the end open it again, and opening is what
        // lists its folder afresh without the moved item.
        if (reference != nullptr)
            if (auto* parent = reference->getParentItem())
                parent->setOpen (false);

        if (auto* parent = getParentItem())
            parent->setOpen (false);
        else
            setOpen (false);
    }

    // Reopening rebuilds the touched folders from disk, this item's parent (and so this item) included.
    if (tree != nullptr && savedOpenness != nullptr)
        tree->restoreOpennessState (*savedOpenness, false);
}

//==============================================================================
juce::PopupMenu VLFileBrowserTreeViewItem::createContextMenu() const
{
    juce::PopupMenu menu;
    const juce::File file (path);
    const auto favoriteCaption = [] (bool isFavorite) { return isFavorite ? "Unmark as Favorite" : "Mark as Favorite"; };

    switch (type)
    {
        case VLFileBrowserItemType::SampleLibrary:
            menu.addItem (loadMenuItem, "Load Sample Library...");
            menu.addItem (favoriteMenuItem, favoriteCaption (libraryRecord.isFavorite));
            menu.addSeparator();
            menu.addItem (renameMenuItem, "Rename Sample Library...");
            menu.addItem (deleteMenuItem, "Delete Sample Library...");

            // Offered only for a library that is a folder on disk and whose record has no product
            // id.
            if (file.isDirectory() && libraryRecord.productId.isEmpty())
                menu.addItem (turnIntoFolderMenuItem, "Turn this sample library into a folder");

            menu.addItem (revealMenuItem, "Reveal in Explorer");
            break;

        case VLFileBrowserItemType::Preset:
            menu.addItem (loadMenuItem, "Load Preset...");
            menu.addItem (favoriteMenuItem, favoriteCaption (presetRecord.isFavorite));
            menu.addItem (revealMenuItem, "Reveal in Explorer");
            break;

        case VLFileBrowserItemType::Folder:
            // A folder that has vanished from disk gets no entries, and showContextMenu then shows
            // no menu, as for the root.
            if (file.isDirectory())
            {
                // Hidden files count: deleting the folder would delete them too.
                const auto isEmpty = file.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
                menu.addItem (renameMenuItem, "Rename Folder...");
                // The entry stays visible but is greyed out unless the folder is empty.
                menu.addItem (deleteMenuItem, "Delete Folder...", isEmpty);
                menu.addItem (markAsSampleLibraryMenuItem, "Mark this folder as a sample library");
                menu.addItem (revealMenuItem, "Reveal in Explorer");
            }
            break;

        case VLFileBrowserItemType::Root:
            break;
    }

    return menu;
}

void VLFileBrowserTreeViewItem::showContextMenu (juce::Component* targetComponent)
{
    auto menu = createContextMenu();

    if (menu.getNumItems() == 0)
        return;

    // The tree may rebuild, deleting this item, while the menu is open.
    juce::WeakReference<VLFileBrowserTreeViewItem> self (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (targetComponent).withMousePosition(),
                        [self] (int itemId)
                        {
                            if (auto* item = self.get())
                                item->handleContextMenuResult (itemId);
                        });
}

void VLFileBrowserTreeViewItem::handleContextMenuResult (int itemId)
{
    // The rename, delete and convert cases touch nothing of this item after their call, so the
    // listener is free to rebuild the tree in response.
    switch (itemId)
    {
        case renameMenuItem:
            if (listener != nullptr)
                listener->renameItem (this);
            break;

        case deleteMenuItem:
            if (listener != nullptr)
                listener->deleteItem (this);
            break;

        case markAsSampleLibraryMenuItem:
            if (listener != nullptr)
                listener->convertFolderToSampleLibrary (this);
            break;

        case turnIntoFolderMenuItem:
            if (listener != nullptr)
                listener->convertSampleLibraryToFolder (this);
            break;

        case loadMenuItem:
            if (listener != nullptr && type == VLFileBrowserItemType::SampleLibrary)
                listener->loadSampleLibraryRequested (path, libraryRecord);
            else if (listener != nullptr && type == VLFileBrowserItemType::Preset)
                listener->loadPresetRequested (path, presetRecord);
            break;

        case favoriteMenuItem:
            // Without a database id there is no row whose mark could be changed.
            if (databaseId > 0)
                toggleFavorite();
            break;

        case revealMenuItem:
            revealInSystemFileBrowser();
            break;

        // Also reached when the menu is dismissed, which JUCE reports as 0.
        default:
            break;
    }
}

void VLFileBrowserTreeViewItem::revealInSystemFileBrowser() const
{
    // The opener starts the file browser with an argument vector: no name reaches a shell.
    const juce::File file (path);

    // A plain folder is opened itself. For a sample library or a preset file the containing folder
    // is opened, so "Lib/Pad.vlpreset" opens "Lib". A path that no longer exists does nothing.
    if (file.isDirectory() && ! isSampleLibraryFolder (file))
        showFolderInFileBrowser (file);
    else if (file.exists())
        showFolderInFileBrowser (file.getParentDirectory());
}
