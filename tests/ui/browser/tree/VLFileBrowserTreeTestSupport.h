#pragma once

#include "ui/browser/tree/VLFileBrowserTreeViewItem.h"

#include "database/access/VLDatabase.h"
#include "support/VLCommandRunner.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace vltest
{
/** Writes what the items' tests browse: empty files (listing reads names only) and
    folders, made with their parents. */
inline juce::File touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.create();
    return file;
}

inline juce::File makeFolder (const juce::File& folder)
{
    folder.createDirectory();
    return folder;
}

/** A list of texts, however each was made. */
inline juce::StringArray lines (std::initializer_list<juce::String> texts)
{
    juce::StringArray result;

    for (const auto& text : texts)
        result.add (text);

    return result;
}

/** The item below `item` whose path ends with the text, searched through the sub-items
    it holds now (those of open folders). */
inline VLFileBrowserTreeViewItem* findItemByPathEnd (juce::TreeViewItem& item, const juce::String& pathEnd)
{
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        if (auto* c = dynamic_cast<VLFileBrowserTreeViewItem*> (item.getSubItem (i)))
        {
            if (c->path.endsWith (pathEnd))
                return c;

            if (auto* found = findItemByPathEnd (*c, pathEnd))
                return found;
        }
    }

    return nullptr;
}

/** Hears every request of the items, in order, as "operation: arguments" lines, and
    toggles favourites in the database as the browser does. */
/** Until a library opened for the first time has all its presets' items. */
inline void waitUntilFilledIn (juce::TreeViewItem& item)
{
    if (auto* i = dynamic_cast<VLFileBrowserTreeViewItem*> (&item))
    {
        EXPECT_TRUE (pumpMessagesUntil ([i] { return ! i->isFillingIn(); }, 30000));
    }
}

struct RecordingTreeListener : public VLFileBrowserTreeViewItem::Listener
{
    explicit RecordingTreeListener (VLDatabase& db) : database (db) {}

    void folderSelected (const juce::String& path) override                 { calls.add ("folderSelected: " + path); }
    void folderDeselected (const juce::String& path) override               { calls.add ("folderDeselected: " + path); }
    void sampleLibrarySelected (const juce::String& path, VLSampleLibraryRecord& library) override
    {
        calls.add ("sampleLibrarySelected: " + path + " #" + juce::String (library.sampleLibraryId));
    }
    void sampleLibraryDeselected (const juce::String& path) override        { calls.add ("sampleLibraryDeselected: " + path); }
    void loadSampleLibraryRequested (const juce::String& path, VLSampleLibraryRecord& library) override
    {
        calls.add ("loadSampleLibraryRequested: " + path + " #" + juce::String (library.sampleLibraryId));
    }
    void loadPresetRequested (const juce::String& path, VLPresetRecord& preset) override
    {
        calls.add ("loadPresetRequested: " + path + " #" + juce::String (preset.presetId));
    }
    void itemMoved (const juce::String& oldPath, const juce::String& newPath, int databaseId) override
    {
        calls.add ("itemMoved: " + oldPath + " -> " + newPath + " #" + juce::String (databaseId));

        if (onItemMoved)
            onItemMoved();
    }
    void renameItem (VLFileBrowserTreeViewItem* item) override                   { calls.add ("renameItem: " + item->path); }
    void deleteItem (VLFileBrowserTreeViewItem* item) override                   { calls.add ("deleteItem: " + item->path); }
    void convertSampleLibraryToFolder (VLFileBrowserTreeViewItem* item) override { calls.add ("convertSampleLibraryToFolder: " + item->path); }
    void convertFolderToSampleLibrary (VLFileBrowserTreeViewItem* item) override { calls.add ("convertFolderToSampleLibrary: " + item->path); }
    VLSampleLibraryRecord toggleSampleLibraryFavorite (int id) override
    {
        calls.add ("toggleSampleLibraryFavorite: #" + juce::String (id));
        return database.toggleSampleLibraryFavorite (id);
    }
    VLPresetRecord togglePresetFavorite (int id) override
    {
        calls.add ("togglePresetFavorite: #" + juce::String (id));
        return database.togglePresetFavorite (id);
    }
    void itemMoveFailed (const juce::String& message) override                   { calls.add ("itemMoveFailed: " + message); }

    VLDatabase& database;
    juce::StringArray calls;
    std::function<void()> onItemMoved;
};

/** A temporary sample-library folder, a real database file beside it and a listener. */
class FileBrowserTreeTest : public ::testing::Test
{
protected:
    juce::File library (const juce::String& relativePath) const { return libraryRoot.getChildFile (relativePath); }

    /** An item of the given kind over a path (the root's children are built when it opens). */
    std::unique_ptr<VLFileBrowserTreeViewItem> makeItem (VLFileBrowserItemType type, const juce::File& file,
                                                        const juce::String& filter = {},
                                                        const VLSampleLibraryRecord& record = {})
    {
        return std::make_unique<VLFileBrowserTreeViewItem> (&listener, &database, file.getFullPathName(), record,
                                                            VLPresetRecord(), type,
                                                            type == VLFileBrowserItemType::SampleLibrary ? record.sampleLibraryId : 0,
                                                            file.getFileNameWithoutExtension(), filter, &matchingItemPaths,
                                                            &matchingFolderPaths);
    }

    std::unique_ptr<VLFileBrowserTreeViewItem> makeRoot (const juce::String& filter = {})
    {
        return makeItem (VLFileBrowserItemType::Root, libraryRoot, filter);
    }

    static VLFileBrowserTreeViewItem* child (juce::TreeViewItem& item, int index)
    {
        return dynamic_cast<VLFileBrowserTreeViewItem*> (item.getSubItem (index));
    }

    /** Each child as "<kind> <display name>", in order. */
    static juce::StringArray describeChildren (juce::TreeViewItem& item)
    {
        static const char* const kinds[] = { "root", "folder", "library", "preset" };
        juce::StringArray lines;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* c = child (item, i))
                lines.add (juce::String (kinds[(int) c->type]) + " " + c->displayName);

        return lines;
    }

    /** Opens the item (building its children), waits for the rows written meanwhile, and
        describes the children. */
    static juce::StringArray open (juce::TreeViewItem& item)
    {
        item.setOpen (false);
        item.setOpen (true);
        waitUntilFilledIn (item);
        return describeChildren (item);
    }


    /** Rows of the database file, through the sqlite3 program, one "a|b" line each. */
    juce::StringArray sqlite (const juce::String& sql) const
    {
        const auto outcome = runCommand ({ "/usr/bin/sqlite3", databaseFile.getFullPathName(), sql },
                                         CapturedStreams::outputAndError);
        EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
        return juce::StringArray::fromLines (outcome.output.trimEnd());
    }

    ScopedTempFolder temp;
    const juce::File libraryRoot { makeFolder (temp.getChildFile ("Sample Libraries")) };
    const juce::File databaseFile { temp.getChildFile ("SampleLibrary.db") };
    VLDatabase database { [this] { return libraryRoot; }, databaseFile };
    RecordingTreeListener listener { database };
    juce::Array<juce::String> matchingItemPaths, matchingFolderPaths;
};
} // namespace vltest
