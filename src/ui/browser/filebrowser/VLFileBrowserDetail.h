#pragma once

#include "database/rows/VLLibraryRecords.h"
#include "ui/shell/widgets/VLLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The pane beside the file browser's tree while a sample library is selected: the
    library's name, a "LOAD" button, its cover art and, when the pane is tall enough, its
    path. It shows only what the browser hands it: no database, nothing changed on disk.
    Message thread only. */
class VLFileBrowserDetail : public juce::Component,
                            private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** "LOAD" was pressed: the path and record last given to showSampleLibrary. */
        virtual void loadClicked (const juce::String& path, VLSampleLibraryRecord& library) = 0;
    };

    VLFileBrowserDetail();
    ~VLFileBrowserDetail() override;

    /** Shows the library: the path as the tree item has it and the item's row. */
    void showSampleLibrary (juce::String path, VLSampleLibraryRecord library);

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    /** The name shown for a library: the row's name, else the path's file name, without
        its extension only for an existing ".vlbundle" folder (an archive keeps its own). */
    static juce::String displayNameFor (const juce::String& path, const VLSampleLibraryRecord& library);

    /** The picture of a cover-art URL: only an existing local regular file of at most
        maxCoverArtBytes is read; anything else (none, a web address, a missing file, a
        folder, a FIFO or device, an undecodable file) is the null image. */
    static juce::Image loadCoverArt (const juce::URL& coverArtUrl);

    static constexpr juce::int64 maxCoverArtBytes = 64 * 1024 * 1024;

    /** The path shows only in a pane taller than this. */
    static constexpr int minimumHeightForPath = 200;

    void paint (juce::Graphics&) override;
    void resized() override;

    const VLSampleLibraryRecord& getLibraryRecord() const noexcept  { return libraryRecord; }
    const juce::String& getPath() const noexcept                    { return path; }

    VLLabel nameLabel, pathLabel;
    juce::TextButton loadButton { "LOAD" };
    juce::ImageComponent coverImage;

private:
    void buttonClicked (juce::Button*) override;

    juce::ListenerList<Listener> listeners;
    VLSampleLibraryRecord libraryRecord;
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLFileBrowserDetail)
};
