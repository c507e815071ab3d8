#pragma once

#include "ui/browser/filebrowser/VLFileBrowser.h"
#include "../tree/VLFileBrowserTreeTestSupport.h"

#include "../VLSettingsScreenTestSupport.h"

#include <memory>

namespace vltest
{
/** A small picture written as a PNG: a solid block, so tests can find it on screen. */
inline juce::File writeCoverPng (const juce::File& file, juce::Colour colour, int width = 120, int height = 90)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics (image).fillAll (colour);

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

/** What the browser's listener (the library screen) was asked to load, in order. */
struct RecordingBrowserListener : public VLFileBrowser::Listener
{
    void sampleLibraryChosen (const juce::String& path, VLSampleLibraryRecord& library) override
    {
        calls.add ("library: " + path + " #" + juce::String (library.sampleLibraryId));
        libraries.add (library);
    }

    void presetChosen (const juce::String& path, VLPresetRecord& preset) override
    {
        calls.add ("preset: " + path + " #" + juce::String (preset.presetId));
    }

    juce::StringArray calls;
    juce::Array<VLSampleLibraryRecord> libraries;
};

/** The browser as the library screen holds it, with the editor's dialog overlay over it. */
struct BrowserHost : public juce::Component
{
    BrowserHost (VLDatabase& database, VLFileManager& fileManager, int width, int height)
        : browser (manager, database, fileManager)
    {
        addAndMakeVisible (browser);
        addChildComponent (manager);
        browser.addListener (&listener);
        setSize (width, height);
    }

    ~BrowserHost() override { browser.removeListener (&listener); }

    void resized() override
    {
        browser.setBounds (getLocalBounds());
        manager.setBounds (getLocalBounds());
    }

    VLModalManager manager;
    VLFileBrowser browser;
    RecordingBrowserListener listener;
};

/** A sample-library folder of folders, bundles, an archive and loose presets, with the
    processor's database indexed over it:

        Ensembles/Bowed/Strings.vlbundle    (presets Legato, Pizzicato)
        Ensembles/Bowed/Cellos.vlbundle
        Ensembles/Brass/Horns.vlbundle
        Ensembles/Winds.vlbundle
        Keys/Piano.vlbundle                 (a cover picture named in its info file)
        Keys/Organ.vllibrary                (an archive)
        Specials/100% Pads_1.vlbundle, Specials/Bob's "Best".vlbundle
        Loose.vlpreset */
class FileBrowserTest : public VLSettingsScreenTest
{
protected:
    FileBrowserTest()
    {
        for (const auto* preset : { "Ensembles/Bowed/Strings.vlbundle/Legato.vlpreset",
                                    "Ensembles/Bowed/Strings.vlbundle/Pizzicato.vlpreset",
                                    "Ensembles/Bowed/Cellos.vlbundle/Sustain.vlpreset",
                                    "Ensembles/Brass/Horns.vlbundle/Swell.vlpreset",
                                    "Ensembles/Winds.vlbundle/Flutes.vlpreset",
                                    "Keys/Piano.vlbundle/Grand.vlpreset",
                                    "Specials/100% Pads_1.vlbundle/Warm.vlpreset",
                                    "Specials/Bob's \"Best\".vlbundle/Bright.vlpreset",
                                    "Loose.vlpreset" })
            touch (library (preset));

        touch (library ("Keys/Organ.vllibrary"));
        writeCoverPng (library ("Keys/Piano.vlbundle/cover.png"), juce::Colour (0xff2e7d32));
        library ("Keys/Piano.vlbundle/VLLibraryInfo.xml")
            .replaceWithText ("<?xml version=\"1.0\"?>\n<VellichordiumLibraryInfo name=\"Piano\" coverArt=\"cover.png\"/>\n");

        processor.fileManager.sampleLibraryFolder = libraryRoot;
        rescanAndWait();
    }

    juce::File library (const juce::String& relativePath) const { return libraryRoot.getChildFile (relativePath); }

    /** Starts a rescan (one rebuild of the index; the database's own call by default) and
        waits until that rebuild has finished: the switch of the current generation ends
        it, and it holds the rebuild lock until then. */
    void rescanAndWait (const std::function<void()>& startRescan = {})
    {
        auto& database = processor.database;
        const auto before = database.getCurrentSearchIndex();

        if (startRescan)
            startRescan();
        else
            database.rebuildSearchIndexAsync();

        ASSERT_TRUE (pumpMessagesUntil ([&] { return database.getCurrentSearchIndex() != before; }, 30000));
        const juce::ScopedLock finished (database.getRebuildLock());
    }

    std::unique_ptr<BrowserHost> makeHost (int width = 640, int height = 360)
    {
        return std::make_unique<BrowserHost> (processor.database, processor.fileManager, width, height);
    }

    static VLFileBrowserTreeViewItem* child (juce::TreeViewItem& item, int index)
    {
        return dynamic_cast<VLFileBrowserTreeViewItem*> (item.getSubItem (index));
    }

    /** The item below `item` whose path ends with the text, searched through open items. */
    static VLFileBrowserTreeViewItem* find (juce::TreeViewItem& item, const juce::String& pathEnd)
    {
        return findItemByPathEnd (item, pathEnd);
    }

    /** The display names of the item's children, in order. */
    static juce::StringArray describeChildrenOf (juce::TreeViewItem& item)
    {
        juce::StringArray names;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            names.add (child (item, i)->displayName);

        return names;
    }

    /** The tree as text: one line per item built, indented two blanks per level, with
        every folder and library opened on the way. */
    static juce::StringArray describeOpened (juce::TreeViewItem& item, int depth = 0)
    {
        juce::StringArray lines;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* c = child (item, i);
            lines.add (juce::String::repeatedString ("  ", depth) + c->displayName);

            if (c->type != VLFileBrowserItemType::Preset)
            {
                c->setOpen (true);
                waitUntilFilledIn (*c);
                lines.addArray (describeOpened (*c, depth + 1));
            }
        }

        return lines;
    }

    ScopedTempFolder temp;
    const juce::File libraryRoot { temp.getChildFile ("Sample Libraries") };
};
} // namespace vltest
