#pragma once

#include "engine/host/VLPresetFiles.h"
#include "foundation/files/VLAtomicFileWrite.h"
#include "foundation/threads/TaskRunner.h"
#include "processor/loading/VLFileManagerHeadlessDelegate.h"
#include "processor/loading/VLFileOpenResult.h"
#include "processor/loading/VLLoadingProgress.h"
#include "processor/loading/VLPresetValidationReport.h"
#include "processor/library/VLLibraryArchive.h"
#include "processor/recent/VLRecentFiles.h"
#include "processor/state/VLHostStateSnapshot.h"
#include "store/download/VLLibraryInstallHost.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class VLAudioProcessor;
class VLDatabase;
class VLInstrument;
class VLSamplerSound;
class VLSettings;
struct VLSampleLibraryRecord;
struct VLStoreProduct;

/** Turns preset files, libraries and stored host state into a loaded instrument, and
    knows where the loaded preset lives: the folder relative sample and resource paths
    resolve against, the sample folder and the URL it was loaded from. It owns the record
    of the current load (its progress and messages) and the "Sample Loading Thread".

    It reaches the user interface only through its delegate and tells its listeners about
    loads. Its timer loads the initial preset once the processor's start-up deferral is
    over. One exists per processor; everything but the members marked otherwise runs on
    the message thread. */
class VLFileManager : public VLPresetFiles,
                      public VLLibraryInstallHost,
                      private juce::Timer
{
public:
    /** Told about the library folder and about loads, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sampleLibraryDirectoryChanged (const juce::File& /*newFolder*/) {}
        virtual void sampleLibraryLoadingBegins (const juce::String& /*name*/) {}
        virtual void presetLoaded() {}
        virtual void sampleLibraryLoadingEnds() {}
    };

    /** The settings and the database may be null (tools, tests); so may the delegate,
        which selects the headless one. The timer does not run until initialise(). */
    VLFileManager (VLAudioProcessor& processor, VLSettings* settings,
                   VLDatabase* database = nullptr, VLFileManagerDelegate* delegate = nullptr);
    ~VLFileManager() override;

    /** The start-up step the processor runs once: old temporary folders are cleaned up,
        the preset name shows the title, the sample-library folder is resolved, the timer starts and the messages are emptied. */
    void initialise();

    /** Resolves the sample-library folder, its status and the default library bundle from the settings. */
    void initialiseSampleLibraryDirectory();

    /** Makes the folder the sample-library folder and stores it ("%USERPROFILE%" kept as
        written); the URL text, or else the folder's file URL, is stored beside it. The
        caller makes sure the folder exists and asks the database to re-index. */
    void setSampleLibraryDirectory (const juce::String& path, const juce::String& urlText);

    /** Shows the sample-library folder in the desktop's file browser; nothing for a folder
        that does not exist or without a desktop. */
    void showSampleLibraryFolder() const;

    /** Shows the folder the current preset was loaded from in the desktop's file browser;
        nothing before a preset was loaded, for a folder that is gone or without a desktop. */
    void openCurrentPresetFolder() const;

    /** Deletes temporary library folders recorded more than 48 hours ago and drops the
        rows of folders that are gone. Needs the database; without one it does nothing. */
    void cleanUpTempFolders();

    /** At the first timer tick after the start-up deferral: applies host state that arrived
        meanwhile, or else opens the default library when nothing else is loaded. */
    void loadInitialPreset();

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    VLFileManagerDelegate& getDelegate() noexcept   { return *delegate; }

    VLLoadingProgress& getProgress() noexcept   { return progress; }

    /** Appends an error line for the loading dialog. Safe on any thread. */
    void addLoadingMessage (const juce::String& text);

    //==============================================================================
    /** Makes the preset the current one: the running load is cancelled, the preset tree
        replaced, the instrument and the engine rebuilt and its samples queued for loading.
        Returns false, changing nothing else, when the XML is null or not a preset. */
    bool loadStateFromXML (std::unique_ptr<juce::XmlElement> xml, const juce::URL& presetUrl, const juce::URL& canonicalUrl,
                           const juce::Array<juce::URL>& libraryPresets, const juce::String& name,
                           const juce::File& folder, int loadOrigin);

    /** Empties the engine; optionally the preset tree and the loading progress too. */
    void unloadPreset (bool resetTree, bool resetProgress);

    //==============================================================================
    // Opening files: the entry every part of the program uses, and the dispatch by
    // extension that brings the database rows and the recent files up to date.

    /** Opens a file or folder as the user asked: archives are installed; a bundle outside
        the sample-library folder, when askToInstall is set, is installed only if the user
        says so through the delegate. While that question is open the result only says the
        request was accepted; once answered (at once without an editor) it is the open's own. */
    VLFileOpenResult openFile (const juce::URL& url, bool askToInstall, bool reloadFromState, int loadOrigin);

    /** Opens the file by its extension (folders and bundles as libraries, presets, and the
        loaders that register themselves below); after success records the library and
        preset rows, drops rows of presets that have left the library and adds the file
        to the recent files. The playing preset stays until a new one is known to be readable. */
    VLFileOpenResult loadFileByType (const juce::URL& url, bool install, bool reloadFromState, int loadOrigin);

    /** The favourite presets the main view lists; it refills them, nothing else reads them. */
    void clearFavoriteEntries()                         { favoriteEntries.clear(); }
    void addFavoriteEntry (VLRecentFileEntry entry)     { favoriteEntries.add (std::move (entry)); }

    VLRecentFiles recentFiles;
    juce::Array<VLRecentFileEntry> favoriteEntries;
    juce::MemoryBlock libraryBookmark;      // the library's access token; empty on this platform

    /** Reads one preset file and hands it to loadStateFromXML. */
    VLFileOpenResult loadPresetFromUrl (const juce::URL& presetUrl, const juce::URL& canonicalUrl,
                                        const juce::Array<juce::URL>& libraryPresets, bool reloadFromState, int loadOrigin);

    //==============================================================================
    // Library bundles, archives and installed libraries.

    /** Opens a library folder: one preset is loaded, several are offered through the
        delegate. With install, the folder is first copied into the sample-library folder
        (a free name: "Strings.vlbundle", then "Strings.vlbundle (0)", "(1)" ...); libraryUrl
        names what the user opened and is handed on. */
    VLFileOpenResult openSampleLibrary (const juce::URL& folderUrl, const juce::URL& libraryUrl, bool install,
                                        bool reloadFromState, int loadOrigin);

    /** Refills libraryPresetUrls with the presets of a library folder, four levels deep, in
        search order (presets of nested libraries are theirs), and enters each into the
        database's current search index. */
    void collectLibraryPresets (const juce::File& folder);

    /** Unpacks a library archive into a new temporary folder and returns the folder holding
        the library: the archive's one top-level folder moved up, or the unpack folder
        itself. An empty File on failure, with the temporary folders removed again. */
    juce::File unzipLibraryToTempDir (const juce::URL& archiveUrl);

    /** Copies a folder's content into target, whole or nothing (see copyFolderContents). */
    bool copyDirectoryContents (const juce::File& source, const juce::File& target);

    /** Unpacks a library archive and opens it. With install the library is copied into the
        sample-library folder under the archive's name up to its first "." ("My", "My(2)"
        ...), next to the archive when that lies inside the folder (its rows then follow and
        the archive goes); otherwise, or when the copy fails, it is used from the temporary
        folder, recorded for the start-up clean-up. */
    VLFileOpenResult installLibraryArchive (const juce::URL& archiveUrl, bool install, bool reloadFromState, int loadOrigin);

    /** Opens the library of a store product as the library browser opens one; with several
        libraries the user chooses through the delegate (which counts as success). */
    VLFileOpenResult loadProductLibrary (const VLStoreProduct& product);

    /** Whether the current preset comes from one of the product's libraries. */
    bool isLibraryOfProductLoaded (const VLStoreProduct& product);

    /** Removes the product's libraries (their presets' rows, the folders to the trash), then
        its installation folder unless another product still uses it, then its row. True
        when the product's row was removed. */
    bool deleteProductLibraries (const VLStoreProduct& product);

    /** Moves a library to the trash (the record's own folder when it has a row) and then
        removes its row; its cover image inside the library or the image cache is deleted.
        False, keeping the row, when the folder cannot be moved or lies outside the
        sample-library folder. */
    bool moveSampleLibraryToTrash (const juce::File& folder, const VLSampleLibraryRecord& library);

    /** Moves a folder to the trash and drops the rows of the libraries that were inside it. */
    bool moveFolderToTrash (const juce::File& folder);

    VLArchiveLimits archiveLimits;     // what an archive may unpack to

    // What the store client's installation of downloaded libraries uses.
    juce::File getSampleLibraryFolder() const override     { return sampleLibraryFolder; }
    juce::Result unpackDownloadedArchive (juce::InputStream& archive, const juce::File& folder) override
    {
        return unpackZipArchive (archive, folder, archiveLimits);
    }

    /** Flips the favourite mark of the current preset's database row, when it has one
        the database still knows; currentPresetIsFavorite and presetReady then show it. */
    void toggleCurrentPresetFavorite();

    //==============================================================================
    /** The preset tree as XML; without the state attributes every attribute whose name
        begins with "_" is removed from the root and the ten levels below it. */
    std::unique_ptr<juce::XmlElement> createStateXml (bool withStateAttributes);

    /** createStateXml as a document: JUCE's default XML header, lines wrapped at 60, "\r\n" line ends. */
    juce::String createStateXmlText (bool withStateAttributes);

    /** The host state: the state still waiting to be applied, if any, else the current
        preset with its state attributes. Safe on any thread: off the message thread it is
        the copy the message thread keeps (see VLHostStateSnapshot). */
    void getStateInformation (juce::MemoryBlock& destination);

    /** Takes host state on any thread. During the start-up deferral it waits for the timer;
        afterwards it is applied on the message thread. Unusable bytes are logged, discard
        a state still waiting and leave the current preset as it is. */
    void setStateInformation (const void* data, int sizeInBytes);

    /** Applies the waiting host state, once, after the start-up deferral: the placeholder
        and other systems' library folders become this machine's, and a library whose
        folder is gone is looked for (an archive unpacked again, or a library of the same
        name the database knows); one not found still loads, flagged libraryMissing. */
    void loadStateInformationAsNeeded();

    /** The copy of the state that host threads read. */
    VLHostStateSnapshot& getHostStateSnapshot() noexcept    { return hostState; }

    //==============================================================================
    // Imported instruments and SFZ export.

    /** Reads an SFZ file and loads it as a preset named for the file, with the file's
        folder as the sample folder. A file that cannot be read or holds no region is
        refused with a message, and the preset that plays stays. */
    VLFileOpenResult importSfz (const juce::URL& url);

    /** Reads an EXS24 file and loads it as a preset named for the file, its samples
        looked for beside it and stored relative to its folder, which becomes the sample
        folder. A file that is no EXS instrument or holds no zone is refused with a
        message and the preset that plays stays; one damaged after some zones loads
        those with a warning among the loading messages. */
    VLFileOpenResult importExs (const juce::URL& url);

    /** The common end of every import: the converted preset replaces the current one,
        named for the file name up to its first ".", the imported file standing as its
        file and sampleFolder as its sample folder. */
    VLFileOpenResult loadImportedPreset (std::unique_ptr<juce::XmlElement> xml, const juce::String& fileName,
                                         const juce::URL& url, const juce::String& sampleFolder);

    /** Writes the current preset's groups and zones as SFZ text to the file (through a
        temporary file). Only once it is written does the file become the current preset's
        file, its folder the preset folder and its name the preset name. */
    bool exportAsSfz (const juce::File& file);

    //==============================================================================
    // Saving presets and bundles, new presets and the check of a preset file.

    /** Writes the preset (without the host-state "_" attributes) to the file, whole or
        not at all, its paths rewritten to be found from the file's folder. Once it is
        written the file is the current preset's file, its folder the preset folder and its
        name the preset name; a failed write changes nothing and is told to the user. A file
        name that cannot name a preset is refused with a message. */
    bool savePresetAs (const juce::File& target);

    /** Writes the preset into a bundle folder (created when missing, with "Samples",
        "Images" and "IR"), as "<folder name>.vlpreset", with copies of the files it refers
        to and its paths rewritten to them. Once written, the bundle folder is the current
        preset's library and file. Names are checked as for savePresetAs. */
    bool saveAsBundle (const juce::File& folder);

    /** Replaces the loaded preset by an empty one named "Untitled Preset", known by a file
        not yet on disk in the preset folder (else the sample-library folder) named after
        the current preset. Nothing is written. */
    void createNewPreset();

    /** Checks the current preset file: that it exists, is a preset and parses, and that
        every file it refers to exists, spelled as on disk. Never fails; every problem is
        an issue of the report. */
    VLPresetValidationReport validatePreset();

    /** The path, relative to the folder, of the file the relative path names when letters
        may differ in case (exact spellings first), as spelled on disk with "/" between the
        parts; nothing when there is no such file. "\" counts as "/"; "." and empty parts
        are skipped, ".." climbs. */
    static std::optional<juce::String> findFileIgnoringCase (const juce::File& baseFolder, const juce::String& relativePath);

    //==============================================================================
    // Stepping through the current library's presets.

    /** The position of the current preset (its file or its library's URL) in libraryPresetUrls; -1 when absent. */
    int getCurrentLibraryPresetIndex() const;

    /** Recompute the presets the arrows open: the neighbours in libraryPresetUrls, else
        (at either end, for a listed folder or a deleted file) the database's neighbours of
        the current file, then of the library. Every applied preset recomputes both. */
    void findNextPreset();
    void findPreviousPreset();

    bool hasNextPreset() const      { return ! nextPresetUrl.isEmpty(); }
    bool hasPreviousPreset() const  { return ! previousPresetUrl.isEmpty(); }

    /** Open the neighbour as the user would, looking for it first when none is known. */
    void loadNextPreset();
    void loadPreviousPreset();

    /** Loads the entry of libraryPresetUrls, keeping the library's list and canonical URL;
        an index out of range is logged and ignored. */
    void loadLibraryPresetByIndex (int index);

    /** Opens the current preset again; false when nothing is loaded or the open fails. */
    bool reloadCurrentPreset();

    juce::URL nextPresetUrl;        // empty when there is none
    juce::URL previousPresetUrl;

    //==============================================================================
    /** The sample folder: the value saved in the host state as "_samplePath". */
    juce::String getSamplePath() const override;

    /** Makes the folder the sample folder and records it, undoably, as
        "_samplePath" of the processor's state tree. */
    void setSamplePath (const juce::String& folder);

    /** The existing file a resource path of the preset (an impulse response,
        an image) names: looked up below the preset folder, then below the
        sample folder; an empty File when neither holds it. Backslashes count
        as separators. */
    juce::File resolveResourcePath (const juce::String& relativePath) const override;

    /** The host-state forms of a URL or path below the sample-library folder (root):
        "{instrumentLibraryRoot}" in place of the folder. */
    static juce::String toLibraryRelativeUrl (const juce::File& root, const juce::String& urlText);
    static juce::String toLibraryRelativePath (const juce::File& root, const juce::String& path);

    /** A path into another machine's default sample-library folder, moved into this one's. */
    juce::String rewriteForeignLibraryPath (const juce::String& path) const;

    /** The file a path in the preset names for a bundle save: an absolute path as it is,
        otherwise what resolveResourcePath finds. */
    juce::File resolvePresetFile (const juce::String& path) const;

    /** Copies the files the preset XML refers to into the bundle folder's "Samples", "IR"
        and "Images" and rewrites the attributes to bundle-relative values. Returns the
        source files that could not be copied (their attributes are left as they were). */
    juce::StringArray collectBundleResources (juce::XmlElement* presetXml, const juce::File& bundleFolder) const;

    /** The folder of the preset being loaded. Safe on any thread. */
    juce::File getPresetFolder() const override;

    /** What the current preset was loaded from. Safe on any thread. */
    juce::URL getCurrentPresetUrl() const override;

    /** A sample file opened in this folder: it becomes the sample folder, and
        "_samplePath" of the state follows on the message thread, without an undo
        entry, since a load is no edit the user could undo. Safe on any thread. */
    void sampleFolderFound (const juce::File& folder) override;

    //==============================================================================
    /** Queues one loading task per sound waiting for its sample on the "Sample Loading
        Thread"; with no sound waiting the run is complete at once. */
    void beginSampleLoading() override;

    /** Queues the task that ends a run, behind the sound tasks. */
    void queueSynthInitialisation (double startTimeMs);

    /** Lets every queued task return at once, waits for the running one and drops the queue.
        Nothing of the cancelled run reaches the engine, the progress or the log afterwards,
        not even a completion already posted to the message thread. */
    void cancelSampleLoading (int timeoutMs);

    /** Whether the current run has ended and its completion has been handled on the
        message thread (the MIDI set-up applied, "Samples loading took" logged). True
        before the first load. Message thread. */
    bool isLoadSettled() const noexcept     { return settledRunGeneration == runGeneration; }

    /** Checks the loaded preset once its run is over: a newer program version asked for
        (once per run, when checkVersion is set), then samples that could not be loaded,
        which bring up the missing-library dialog (host state whose library is missing)
        or the loading dialog. Message thread. */
    void verifyPreset (bool checkVersion);

    /** The timer's step: the initial preset once the start-up deferral is over, the
        check of a loaded preset once its run has settled, then nothing until a load
        restarts it. Public so tests can tick it by hand. */
    void timerCallback() override;

    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

    //==============================================================================
    juce::Value presetName;                 // the current preset's name, shown by the editor
    juce::Value hasLibraryPresets;          // libraryPresetUrls is not empty
    juce::Value currentPresetIsFavorite;

    juce::File samplePath;
    juce::File presetFolder;    // the working folder until the first load
    juce::File defaultLibraryBundle;

    VLLoadingProgress progress;

    VLAudioProcessor& processor;
    VLInstrument& instrument;
    VLDatabase* database;
    VLSettings* settings;

    juce::URL libraryUrl;           // the file the current preset was loaded from
    juce::URL libraryCanonicalUrl;  // the URL the preset's library is known under
    bool importedFromExs = false;
    bool importedFromSfz = false;

    TaskRunner loadingThread { "Sample Loading Thread" };

    juce::File sampleLibraryFolder;
    juce::File defaultSampleLibraryFolder;

    /** How saved presets, bundles and SFZ exports reach the disk: whole or not at all. */
    std::function<bool (const juce::File&, const std::function<bool (juce::OutputStream&)>&)> writeSavedFile { writeFileAtomically };

    int sampleLibraryId = -1;
    int currentPresetId = -1;
    juce::Array<juce::URL> libraryPresetUrls;

    /** The start-up load is no longer due: the timer has handed over to loadInitialPreset,
        or host state arrived after the deferral. Host state may arrive on a host's thread. */
    std::atomic<bool> initialPresetStarted { false };

    static constexpr int startupTimerIntervalMs = 500;
    static constexpr int loadTimerIntervalMs = 100;
    static constexpr int hostStateRefreshIntervalMs = 100;

private:
    /** Runs a function on the message thread; a pending call dies with its owner. */
    struct MessageThreadCall : public juce::AsyncUpdater
    {
        explicit MessageThreadCall (std::function<void()> fn) : function (std::move (fn)) {}
        ~MessageThreadCall() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { function(); }
        std::function<void()> function;
    };

    void loadSound (const juce::ReferenceCountedObjectPtr<VLSamplerSound>& sound, const juce::String& samplePathText,
                    int pathRevision, int generation);
    void initializeSynthBasedonPreset (double startTimeMs, int generation);
    void finishLoadOnMessageThread (int generation, double seconds);
    bool isCurrentRun (int generation) const noexcept  { return generation == runGeneration && ! progress.cancelRequested; }
    bool isVerificationDue() const                      { return progress.isVerificationDue() && isLoadSettled(); }
    void recordSamplePathInState();

    // Steps of loadStateFromXML.
    void takePresetLocation (const juce::ValueTree& tree, const juce::URL& presetUrl, const juce::URL& canonicalUrl);
    void takeLibraryPresets (const juce::Array<juce::URL>& libraryPresets);
    void applyTuningAttributes (const juce::ValueTree& tree);
    /** A preset's or state's A4 frequency: clamped into the tuning's range, text that is no number ignored, both logged. */
    void applyStoredA4Frequency (const juce::var& stored);
    void recordPresetRows (const juce::String& name, const juce::ValueTree& tree);
    /** The tree's "_sampleLibraryId" when its row is the library the preset lies in, else -1 (logged). */
    int storedLibraryIdIfItsOwn (const juce::ValueTree& tree) const;

    // Steps of loadFileByType after a successful open.
    void recordOpenedFile (const juce::URL& target);
    void recordLibraryPresetRows();

    // Steps of the library operations.
    juce::File unpackLibraryArchive (const juce::URL& archiveUrl, juce::String& problem);
    bool holdsPresets (const juce::File& folder) const;
    bool liesInsideLibraryFolder (const juce::File& item) const;
    juce::File findInstallationFolder (const juce::String& installationDirectory) const override;
    bool isInstallationFolderShared (const juce::File& folder, int productId);

    juce::URL findNeighbourPreset (int step, juce::File (VLDatabase::*query) (const juce::File&));

    // Steps of the saves.
    bool checkSaveName (const juce::File& target);
    /** Writes a saved preset through writeSavedFile; a failed write is logged and told to the user. */
    bool writePresetXml (const juce::XmlElement& xml, const juce::File& target);
    void takeSavedLocation (const juce::File& folder, const juce::String& name, const juce::File& file);

    // Steps of loadPresetFromUrl after the preset has been applied.
    bool recordTemporaryPreset (const juce::File& file);
    void recordOpenedPreset (const juce::URL& presetUrl, const juce::File& file);

    /** Runs the function on the message thread: at once when already there, else later,
        unless this file manager has gone by then. */
    void callOnMessageThread (std::function<void (VLFileManager&)> function);

    juce::ListenerList<Listener> listeners;
    VLFileManagerHeadlessDelegate headlessDelegate;
    VLFileManagerDelegate* delegate;        // never null

    juce::CriticalSection stateInformationLock;
    std::unique_ptr<juce::XmlElement> stateInformationXml;
    bool stateInformationApplied = false;

    mutable juce::CriticalSection folderLock;
    MessageThreadCall samplePathRecorder { [this] { recordSamplePathInState(); } };

    // Each cancellation starts a new generation; the tasks and the completion message of
    // a run carry the generation they were queued in and do nothing once it has passed.
    std::atomic<int> runGeneration { 0 };
    std::atomic<int> settledRunGeneration { 0 };

    // Host state (VLFileManagerState.cpp).
    void writeStateAttributes (juce::XmlElement& root) const;
    bool findStateLibrary (juce::XmlElement& state, juce::File& sampleFolder);
    VLHostStateSnapshot hostState;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VLFileManager)
    JUCE_DECLARE_NON_COPYABLE (VLFileManager)
};
