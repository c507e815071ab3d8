#pragma once

#include "engine/host/VLPresetFiles.h"
#include "foundation/threads/TaskRunner.h"
#include "processor/loading/VLLoadingProgress.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

class VLAudioProcessor;
class VLInstrument;
class VLSamplerSound;
class VLSettings;

/** Turns preset files and stored state into a loaded instrument and knows
    where the loaded preset lives: the folder relative sample and resource
    paths resolve against, the sample folder and the URL it was loaded from.
    One exists per processor. */
class VLFileManager : public VLPresetFiles
{
public:
    VLFileManager (VLAudioProcessor& processor, VLSettings* settings);
    ~VLFileManager() override;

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

    //==============================================================================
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

    /** Lets every queued task return at once, waits for the running one and drops the queue. */
    void cancelSampleLoading (int timeoutMs);

    VLLoadingProgress& getProgress() noexcept   { return progress; }

    juce::File samplePath;
    juce::File presetFolder;    // the working folder until the first load
    VLAudioProcessor& processor;
    VLInstrument& instrument;
    VLSettings* settings;
    juce::URL libraryUrl;           // the file the current preset was loaded from
    juce::URL libraryCanonicalUrl;  // the URL the preset's library is known under

    VLLoadingProgress progress;
    TaskRunner loadingThread { "Sample Loading Thread" };

private:
    /** Runs a function on the message thread; a pending call dies with its owner. */
    struct MessageThreadCall : public juce::AsyncUpdater
    {
        explicit MessageThreadCall (std::function<void()> fn) : function (std::move (fn)) {}
        ~MessageThreadCall() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { function(); }
        std::function<void()> function;
    };

    void loadSound (const juce::ReferenceCountedObjectPtr<VLSamplerSound>& sound, const juce::String& samplePathText, int pathRevision);
    void initializeSynthBasedonPreset (double startTimeMs);
    void recordSamplePathInState();

    mutable juce::CriticalSection folderLock;
    MessageThreadCall samplePathRecorder { [this] { recordSamplePathInState(); } };
    MessageThreadCall completionMessage { [this] { if (! progress.cancelRequested) progress.markComplete(); } };

    JUCE_DECLARE_NON_COPYABLE (VLFileManager)
};
