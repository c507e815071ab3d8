// The file browser's operations that change the sample-library folder on disk: moves,
// renames, deletions, conversions between libraries and folders, and new folders. Each
// keeps the database's rows and search index in step and reports what fails.

#include "ui/browser/filebrowser/VLFileBrowser.h"

#include "foundation/files/VLFileNameCheck.h"
#include "foundation/library/VLLibraryInfoFile.h"
#include "foundation/logging/VLLogger.h"
#include "processor/loading/VLFileManager.h"
#include "ui/browser/tree/VLMoveWithoutReplacing.h"
#include "ui/shell/dialogs/VLSimpleTextboxModal.h"
#include "ui/shell/modals/VLModalManager.h"

namespace
{
// The four sizes are for modalManager's dialogs: the name pair serves both renaming and creating a
// folder, the question pair only the deletion prompt.
constexpr int nameDialogWidth = 300;
constexpr int nameDialogHeight = 110;
constexpr int deleteQuestionWidth = 300;
constexpr int deleteQuestionHeight = 200;
// The kind is the last argument of addPresetToSearchIndex. A conversion enters the same item again
// with the other kind, so the index stops treating a library as a folder or the reverse.
constexpr int folderKind = 0;
constexpr int sampleLibraryKind = 1;

// Written into an information file when no product row supplies a version, as for a library
// without a product ID.
const VLVersionNumber firstVersion { 1, 0, 0 };

void logError (const juce::String& message)
{
    VLLogger::getInstance()->logError (message);
}

// exists() follows a symbolic link and is false when the link's target is gone, yet the link still
// occupies the name. Testing both keeps a dangling link from being taken for a free name.
bool existsOrIsLink (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

//==============================================================================
VLFileBrowser::ItemCopy VLFileBrowser::copyOf (const VLFileBrowserTreeViewItem& item)
{
    // Dialog answers arrive later, when the tree may have been refreshed and the item deleted, so
    // callbacks carry these values and never the item's pointer.
    ItemCopy copy;
    copy.path = item.path;
    copy.type = item.type;
    copy.databaseId = item.databaseId;
    copy.library = item.libraryRecord;

    // A parent that is missing or of another class leaves parentPath empty, which refreshFolder
    // takes as a request to refresh from the root.
    if (auto* parent = dynamic_cast<const VLFileBrowserTreeViewItem*> (item.getParentItem()))
        copy.parentPath = parent->path;

    return copy;
}

VLFileBrowserTreeViewItem* VLFileBrowser::findItem (const juce::String& path)
{
    // The search goes depth first, an item before its children, and the first equal path wins. It
    // is a std::function because the lambda has to call itself. Only items already in the tree can
    // be found, so a folder whose children have not been added yields null for them.
    std::function<VLFileBrowserTreeViewItem* (VLFileBrowserTreeViewItem&)> search = [&] (VLFileBrowserTreeViewItem& item)
        -> VLFileBrowserTreeViewItem*
    {
        if (item.path == path)
            return &item;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* child = dynamic_cast<VLFileBrowserTreeViewItem*> (item.getSubItem (i)))
                if (auto* found = search (*child))
                    return found;

        return nullptr;
    };

    return search (rootItem);
}

void VLFileBrowser::refreshFolder (const juce::String& path)
{
    // A path no longer in the tree falls back to the root, so a change on disk is still shown when
    // the parent item has gone.
    if (auto* item = path.isNotEmpty() ? findItem (path) : nullptr)
        refreshTree (*item);
    else
        refreshTree (rootItem);
}

juce::String VLFileBrowser::problemWithName (const juce::String& name)
{
    // An empty result means the name can be used; callers test for text and show it as it is. The
    // switch has no default, so a new check result falls through to that same empty answer unless
    // it gets a case here.
    switch (checkFileName (name))
    {
        case VLFileNameCheck::empty:
            return "Please enter a name.";
        case VLFileNameCheck::invalid:
            return quoted (name) + " cannot be used as a name: it may not be \".\" or \"..\" or begin with \".\", "
                   "contain \"/\", \"\\\" or control characters, or be longer than 255 bytes.";
        case VLFileNameCheck::valid:
            break;
    }

    return {};
}

bool VLFileBrowser::mayDelete (const juce::File& file) const
{
    // An unset library folder permits no deletion. isAChildOf is true at any depth but not for the
    // folder itself: with /Samples as the library folder, /Samples/Keys/Piano passes while
    // /Samples and /Other/Piano do not. Symbolic links are turned down even inside it.
    const auto& libraryFolder = fileManager.sampleLibraryFolder;
    return libraryFolder.getFullPathName().isNotEmpty() && file.isAChildOf (libraryFolder) && ! file.isSymbolicLink();
}

//==============================================================================
void VLFileBrowser::itemMoved (const juce::String& oldPath, const juce::String& newPath, int databaseId)
{
    // This runs after the disk has changed, so a database call that fails is logged and the
    // remaining steps go on; nothing is moved back.
    const juce::File oldFile (oldPath), newFile (newPath);

    // Zero or less means there is no single library row to address: renameConfirmed passes 0 for a
    // folder. The rows are then matched by the old and new paths instead of an ID.
    if (databaseId <= 0)
    {
        database.updateMovedSampleLibraries (oldFile, newFile);
    }
    else
    {
        const juce::URL newUrl (newFile);

        if (! database.setSampleLibraryFileUrl (databaseId, newUrl))
            logError ("Unable to tell the internal sample database that sample library ID " + juce::String (databaseId)
                      + " has moved to " + newUrl.toString (false));

        // The library's database name follows its file name without the extension, so a move to
        // Strings.vlbundle names the row Strings.
        const auto newName = newFile.getFileNameWithoutExtension();

        if (! database.renameSampleLibrary (databaseId, newName))
            logError ("Unable to tell the internal sample database that sample library ID " + juce::String (databaseId)
                      + " has been renamed to " + newName);
    }

    // The rows of the presets below go along, so that their favourites stay.
    database.updateMovedPresets (oldFile, newFile);

    // Matches are gathered only while a search is active, and for the folder that now holds the
    // item: after a move to /Samples/Keys/Piano that is /Samples/Keys.
    if (searchText.isNotEmpty())
    {
        const auto parent = newFile.getParentDirectory();
        collectMatchingFolders (parent);
        collectMatchingItems (parent);
    }
}

void VLFileBrowser::itemMoveFailed (const juce::String& message)
{
    modalManager.showMessage (message);
}

//==============================================================================
void VLFileBrowser::renameItem (VLFileBrowserTreeViewItem* item)
{
    // Presets and any other item type are ignored without a message, as is a null item.
    if (item == nullptr || (item->type != VLFileBrowserItemType::Folder && item->type != VLFileBrowserItemType::SampleLibrary))
        return;

    const auto copy = copyOf (*item);
    const auto isLibrary = copy.type == VLFileBrowserItemType::SampleLibrary;
    // The dialog can outlive the browser; the safe pointer then turns null and the answer is
    // dropped.
    juce::Component::SafePointer<VLFileBrowser> self (this);

    // The box opens with the name less its extension, so Strings.vlbundle is edited as Strings and
    // renameConfirmed puts the extension back.
    auto dialog = std::make_shared<VLSimpleTextboxModal> (isLibrary ? "Rename Sample Library:" : "Rename Folder:",
                                                          isLibrary ? "Sample Library name" : "Folder name",
                                                          juce::File (copy.path).getFileNameWithoutExtension(),
                                                          [self, copy] (bool ok, juce::String text)
                                                          {
                                                              if (auto* browser = self.getComponent(); browser != nullptr && ok)
                                                                  browser->renameConfirmed (copy, text);
                                                          });
    modalManager.showModal (dialog, nameDialogWidth, nameDialogHeight, true);
}

// Every check comes before the move, so a refused or failed rename leaves disk, database and tree
// as they were. After the move the order is database, information file, tree.
void VLFileBrowser::renameConfirmed (const ItemCopy& item, const juce::String& newName)
{
    if (const auto problem = problemWithName (newName); problem.isNotEmpty())
    {
        modalManager.showMessage (problem);
        return;
    }

    // Renaming Strings.vlbundle to Brass gives Brass.vlbundle for a library, while a folder
    // Strings.old becomes plain Brass.
    const juce::File source (item.path);
    const auto isLibrary = item.type == VLFileBrowserItemType::SampleLibrary;

    // A library keeps its extension; a folder's is dropped with the old name.
    const auto target = source.getParentDirectory().getChildFile (newName + (isLibrary ? source.getFileExtension() : juce::String()));

    // An unchanged name ends quietly. This has to come before the existence test, which would find
    // the item itself and report its name as taken.
    if (target == source)
        return;

    if (existsOrIsLink (target))
    {
        modalManager.showMessage (quoted (target.getFileName()) + " already exists. Please choose another name.");
        return;
    }

    if (! moveWithoutReplacing (source, target))
    {
        logError ("renameItem(): unable to rename " + source.getFullPathName() + " to " + target.getFullPathName());
        modalManager.showMessage ("Unable to rename " + quoted (source.getFileName()) + " to " + quoted (target.getFileName()) + ".");
        return;
    }

    // The ID is passed on only for a library; 0 sends a folder down the path-matching branch of
    // itemMoved, which covers the libraries below it.
    itemMoved (source.getFullPathName(), target.getFullPathName(), isLibrary ? item.databaseId : 0);

    // The file is written into the new location, so this waits for the move; item still holds the
    // old path, which is needed to recognise a cover inside the library.
    if (isLibrary)
        rewriteLibraryInfoFile (item, target, newName);

    // A rename stays within the same parent, so the parent path copied before the dialog opened is
    // still the one to refresh.
    refreshFolder (item.parentPath);
}

// Gathers the file's contents from two sources: the library record copied from the tree gives
// product ID and cover, and a matching product row then overrides the cover and supplies the
// version.
void VLFileBrowser::rewriteLibraryInfoFile (const ItemCopy& item, const juce::File& libraryFolder, const juce::String& name)
{
    juce::String productId;
    juce::URL coverArt;
    auto version = firstVersion;

    // An ID of -1 marks a record without a database row, whose other fields are not used.
    if (item.library.sampleLibraryId != -1)
    {
        productId = item.library.productId;
        coverArt = item.library.coverArtUrl;
    }

    if (productId.isNotEmpty())
    {
        // The text ID is turned into a number for the lookup, so "42" asks for product 42. If no
        // product is found, the record's cover and version 1.0.0 stay.
        if (const auto product = database.getProductByProductId (productId.getIntValue()); product.id != -1)
        {
            coverArt = product.coverArtUrl;
            version = product.downloadedVersion;
        }
    }

    // A cover inside the library moved with it.
    if (coverArt.isLocalFile())
    {
        // The path inside the library is kept and attached to the new folder: art/cover.png under
        // Old.vlbundle becomes art/cover.png under New.vlbundle. Remote covers and local ones
        // elsewhere keep their URL.
        const juce::File oldFolder (item.path);

        if (const auto cover = coverArt.getLocalFile(); cover.isAChildOf (oldFolder))
            coverArt = juce::URL (libraryFolder.getChildFile (cover.getRelativePathFrom (oldFolder)));
    }

    // The rename is already complete on disk and in the database, so a failure here is reported
    // without undoing it.
    if (! writeLibraryInfoFile (libraryFolder, name, productId, coverArt, version))
        modalManager.showMessage ("The sample library was renamed, but its information file could not be written.");
}

//==============================================================================
void VLFileBrowser::deleteItem (VLFileBrowserTreeViewItem* item)
{
    if (item == nullptr || (item->type != VLFileBrowserItemType::Folder && item->type != VLFileBrowserItemType::SampleLibrary))
        return;

    const auto copy = copyOf (*item);
    const juce::File file (copy.path);
    // The folder question shows the full name and warns of the libraries inside, because
    // deleteFolder takes the whole tree below it; a library is named without its extension.
    const auto question = copy.type == VLFileBrowserItemType::Folder
        ? "Are you sure you want to delete\nthe " + quoted (file.getFileName())
              + " folder? This will also delete any sample libraries inside this folder."
        : "Are you sure you want to delete\nthe " + quoted (file.getFileNameWithoutExtension()) + " sample library?";

    juce::Component::SafePointer<VLFileBrowser> self (this);

    modalManager.showYesNo (question, "Yes", "No",
                            [self, copy] (bool yes)
                            {
                                if (auto* browser = self.getComponent(); browser != nullptr && yes)
                                    browser->deleteConfirmed (copy);
                            },
                            deleteQuestionWidth, deleteQuestionHeight, true);
}

// Both helpers show their own message before returning false, so nothing more is said here and the
// selection stays.
void VLFileBrowser::deleteConfirmed (const ItemCopy& item)
{
    const auto deleted = item.type == VLFileBrowserItemType::SampleLibrary ? deleteSampleLibrary (item)
                                                                           : deleteFolder (item);
    if (! deleted)
        return;

    // The selection referred to what has just gone, so it is cleared before the details and the
    // tree are brought up to date. The layout comes last, once it is settled which details are
    // visible.
    selectedLibraryPath.clear();
    treeView.clearSelectedItems();
    updateDetailVisibility();
    refreshFolder (item.parentPath);
    resized();
}

bool VLFileBrowser::deleteSampleLibrary (const ItemCopy& item)
{
    const juce::File folder (item.path);
    const auto& current = fileManager.libraryUrl;

    // The loaded library may have been opened by its recorded URL or by its path, so both are
    // compared. The empty test matters when nothing is loaded: an empty current URL would equal a
    // record's empty URL and block the deletion.
    if (! current.isEmpty() && (current == item.library.fileUrl || current == juce::URL (folder)))
    {
        modalManager.showMessage ("You can't delete the currently loaded library.");
        return false;
    }

    // Only what the user confirmed in the tree goes, and only from inside the library folder.
    const auto rowNamesAnotherPlace = item.library.sampleLibraryId > 0 && ! item.library.fileUrl.isEmpty()
                                   && item.library.fileUrl.getLocalFile() != folder;

    // A row that records /Samples/A.vlbundle while the tree item is /Samples/B.vlbundle is
    // refused, since folder and row would not be the same library. A library without a row, or
    // with an empty recorded URL, has only to satisfy mayDelete.
    if (! mayDelete (folder) || rowNamesAnotherPlace)
    {
        logError ("deleteItem(): refused to delete " + folder.getFullPathName());
        modalManager.showMessage ("The sample library " + quoted (folder.getFileName())
                                  + " cannot be deleted: it does not lie in the sample library folder as recorded.");
        return false;
    }

    // A cover inside the library goes to the trash with it; one elsewhere is not the library's to delete.
    auto library = item.library;
    // Only this local copy loses its cover URL; the item's own record is unchanged.
    library.coverArtUrl = {};

    if (! fileManager.moveSampleLibraryToTrash (folder, library))
    {
        modalManager.showMessage ("Unable to delete the sample library " + quoted (folder.getFileName()) + ".");
        return false;
    }

    return true;
}

bool VLFileBrowser::deleteFolder (const ItemCopy& item)
{
    const juce::File folder (item.path);

    if (! mayDelete (folder))
    {
        logError ("deleteItem(): refused to delete " + folder.getFullPathName());
        modalManager.showMessage ("The folder " + quoted (folder.getFileName()) + " cannot be deleted.");
        return false;
    }

    // The result tells whether the database rows went; whether the folder itself went is tested on
    // disk in the next step.
    const auto rowsRemoved = fileManager.moveFolderToTrash (folder);

    // Either half can fail alone: files may remain, or the folder may be gone with rows left
    // behind. Returning false makes deleteConfirmed skip its refresh, so this branch does its own.
    if (existsOrIsLink (folder) || ! rowsRemoved)
    {
        modalManager.showMessage ("The folder " + quoted (folder.getFileName()) + " could not be deleted completely.");

        // What did go is shown as it is now.
        refreshFolder (item.parentPath);
        return false;
    }

    return true;
}

//==============================================================================
void VLFileBrowser::convertSampleLibraryToFolder (VLFileBrowserTreeViewItem* item)
{
    // A library that is a single file rather than a directory has no contents to show as a folder,
    // so it is ignored.
    if (item == nullptr || item->type != VLFileBrowserItemType::SampleLibrary || ! juce::File (item->path).isDirectory())
        return;

    const auto copy = copyOf (*item);
    const juce::File oldFolder (copy.path);
    // folder is where the contents lie now and oldFolder is what the database still records. They
    // differ only after a successful rename, and the later steps rely on that difference.
    auto folder = oldFolder;

    if (oldFolder.hasFileExtension (".vlbundle"))
    {
        // Strings.vlbundle becomes Strings. A library directory without that extension skips this
        // block and keeps its name.
        const auto target = oldFolder.getSiblingFile (oldFolder.getFileNameWithoutExtension());

        // Leaving here, before anything has been changed, keeps a name clash from producing a
        // half-converted library.
        if (existsOrIsLink (target))
        {
            modalManager.showMessage (quoted (target.getFileName()) + " already exists, so " + quoted (oldFolder.getFileName())
                                      + " cannot become a folder of that name.");
            return;
        }

        // If the move fails, folder stays equal to oldFolder and the conversion continues under
        // the old name.
        if (moveWithoutReplacing (oldFolder, target))
        {
            folder = target;
        }
        else
        {
            logError ("VLFileBrowser was unable to rename folder " + oldFolder.getFullPathName() + " to " + target.getFullPathName());
            modalManager.showMessage ("Unable to rename " + quoted (oldFolder.getFileName()) + " to " + quoted (target.getFileName()) + ".");
        }
    }

    // The file has travelled with the directory, so it is looked for under the current name. One
    // that is absent needs no deletion.
    const auto infoFile = folder.getChildFile ("VLLibraryInfo.xml");

    if (infoFile.existsAsFile() && ! infoFile.deleteFile())
    {
        logError ("File browser was unable to delete the file " + infoFile.getFullPathName());
        modalManager.showMessage ("Unable to delete " + quoted (infoFile.getFullPathName()) + ".");
    }

    // The database has not been told of the move, so the row is still found under the old URL.
    // Only the library's row is removed, as the directory lives on as a folder.
    if (const auto row = database.getSampleLibraryByFileUrl (juce::URL (oldFolder)); row.sampleLibraryId != -1)
        database.removeSampleLibrary (row.sampleLibraryId);

    if (folder != oldFolder)
        database.updateMovedPresets (oldFolder, folder);

    // This runs even without a rename, because the kind has changed. Old and new paths are equal
    // in that case.
    database.addPresetToSearchIndex (oldFolder, folder, folder.getFileNameWithoutExtension(), folderKind);
    refreshFolder (copy.parentPath);
}

void VLFileBrowser::convertFolderToSampleLibrary (VLFileBrowserTreeViewItem* item)
{
    if (item == nullptr || item->type != VLFileBrowserItemType::Folder || ! juce::File (item->path).isDirectory())
        return;

    const auto copy = copyOf (*item);
    const juce::File oldFolder (copy.path);
    auto folder = oldFolder;

    // Strings becomes Strings.vlbundle, while a folder that already has the extension keeps its
    // name and goes straight to the information file and the database.
    if (! oldFolder.hasFileExtension (".vlbundle"))
    {
        const auto target = oldFolder.withFileExtension (".vlbundle");

        if (existsOrIsLink (target))
        {
            modalManager.showMessage (quoted (target.getFileName()) + " already exists, so " + quoted (oldFolder.getFileName())
                                      + " cannot become a sample library of that name.");
            return;
        }

        // As in the opposite conversion, a failed move is reported and the remaining steps work on
        // the unchanged folder.
        if (moveWithoutReplacing (oldFolder, target))
        {
            folder = target;
        }
        else
        {
            logError ("File browser was unable to rename folder " + oldFolder.getFullPathName() + " to " + target.getFullPathName());
            modalManager.showMessage ("Unable to rename " + quoted (oldFolder.getFileName()) + " to " + quoted (target.getFileName()) + ".");
        }
    }

    auto name = folder.getFileNameWithoutExtension();
    juce::String productId;
    // A row may already exist for this place. It is sought under the old URL because the rows are
    // updated only further down, and its non-empty name and product ID take precedence over the
    // folder's name.
    const auto row = database.getSampleLibraryByFileUrl (juce::URL (oldFolder));

    if (row.sampleLibraryId != -1)
    {
        if (row.name.isNotEmpty())
            name = row.name;

        if (row.productId.isNotEmpty())
            productId = row.productId;
    }

    // An information file already present is kept as it is; the second operand, which writes one,
    // is evaluated only when the file is missing.
    if (! folder.getChildFile ("VLLibraryInfo.xml").existsAsFile()
        && ! writeLibraryInfoFile (folder, name, productId, {}, firstVersion))
    {
        logError ("File browser was unable to create a VLLibraryInfo.xml file for " + folder.getFullPathName());
        modalManager.showMessage ("Unable to write the sample library's information file into " + quoted (folder.getFileName()) + ".");
    }

    // Without a row one is added for the current folder; with a row, its path is changed if the
    // folder was renamed; with a row and no rename there is nothing to do.
    if (row.sampleLibraryId == -1)
    {
        // Copies are handed over so that the call cannot alter name, which the search index entry
        // below still needs.
        auto rowName = name;
        auto rowProductId = productId;
        database.addOrUpdateSampleLibrary (folder, rowName, rowProductId, {});
    }
    else if (folder != oldFolder)
    {
        database.updateMovedSampleLibraries (oldFolder, folder);
    }

    if (folder != oldFolder)
        database.updateMovedPresets (oldFolder, folder);

    database.addPresetToSearchIndex (oldFolder, folder, name, sampleLibraryKind);
    refreshFolder (copy.parentPath);
}

//==============================================================================
void VLFileBrowser::showNewFolderDialog()
{
    // With nothing selected, the new folder goes directly into the sample library folder and the
    // root item is refreshed.
    auto baseFolder = fileManager.sampleLibraryFolder;
    auto targetItemPath = rootItem.path;
    auto allowed = true;

    if (treeView.getNumSelectedItems() > 0)
    {
        auto* selected = treeView.getSelectedItem (0);

        // Beside a preset, in its folder; never inside a library.
        if (selected != nullptr && ! selected->mightContainSubItems())
            selected = selected->getParentItem();

        auto* folderItem = dynamic_cast<VLFileBrowserTreeViewItem*> (selected);

        // A preset directly inside a library ends up here too, because its parent is the library.
        if (folderItem == nullptr || folderItem->type == VLFileBrowserItemType::SampleLibrary)
        {
            allowed = false;
        }
        else
        {
            // The two are set together: one is the place on disk, the other the tree item that
            // createFolder refreshes and opens.
            baseFolder = juce::File (folderItem->path);
            targetItemPath = folderItem->path;
        }
    }

    juce::Component::SafePointer<VLFileBrowser> self (this);

    // The destination is captured by value, so a selection changed before the answer does not
    // redirect the new folder.
    auto dialog = std::make_shared<VLSimpleTextboxModal> ("New Folder:", "Folder name", juce::String(),
                                                          [self, allowed, baseFolder, targetItemPath] (bool ok, juce::String text)
                                                          {
                                                              if (auto* browser = self.getComponent(); browser != nullptr && ok && allowed)
                                                                  browser->createFolder (baseFolder, targetItemPath, text);
                                                          });
    modalManager.showModal (dialog, nameDialogWidth, nameDialogHeight, true);
}

void VLFileBrowser::createFolder (const juce::File& baseFolder, const juce::String& targetItemPath, const juce::String& name)
{
    // The check must precede getChildFile, which would resolve ".." upwards and take an absolute
    // path as it stands. With separators and leading dots ruled out, the result is a direct child
    // of baseFolder.
    if (const auto problem = problemWithName (name); problem.isNotEmpty())
    {
        modalManager.showMessage (problem);
        return;
    }

    // The base folder may have disappeared while the dialog was open; nothing is created then.
    if (! baseFolder.isDirectory())
        return;

    const auto folder = baseFolder.getChildFile (name);

    if (existsOrIsLink (folder))
    {
        modalManager.showMessage (quoted (name) + " already exists. Please choose another name.");
        return;
    }

    if (! folder.createDirectory())
    {
        logError ("Unable to create the folder " + folder.getFullPathName());
        modalManager.showMessage ("Unable to create the folder " + quoted (name) + ".");
        return;
    }

    refreshFolder (targetItemPath);

    // The item is looked up again after the refresh instead of being kept from before it, and
    // opened so that the new folder can be seen.
    if (auto* target = findItem (targetItemPath))
        target->setOpen (true);
}
