#pragma once

#include "database/access/VLDatabase.h"
#include "effects/dynamics/VLLimiterProcessor.h"
#include "effects/parameters/VLAudioParameterFloat.h"
#include "engine/host/VLEngineHost.h"
#include "engine/samples/VLWaveCache.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/voices/VLScopeBuffer.h"
#include "foundation/settings/VLSettings.h"
#include "foundation/threads/VLOneShotTimer.h"
#include "processor/bindings/VLBindingRelay.h"
#include "processor/core/VLEditorFactory.h"
#include "processor/core/VLHostCallGate.h"
#include "processor/core/VLPendingEditorMessages.h"
#include "processor/core/VLProcessWideServices.h"
#include "processor/curves/VLMPECurveSettings.h"
#include "processor/curves/VLVelocityPreprocessor.h"
#include "processor/instrument/VLInstrument.h"
#include "processor/loading/VLFileManager.h"
#include "processor/parameters/VLHostParameterBindings.h"
#include "processor/realtime/VLKeyboardState.h"
#include "processor/realtime/VLPitchBendModWheelState.h"
#include "processor/sequences/VLSequenceManager.h"
#include "processor/tuning/VLTuningManager.h"
#include "signal/modulation/VLTempoManager.h"
#include "store/account/VLStoreAccountHost.h"
#include "store/client/VLOnlineManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>

/** The one audio processor of every deliverable. It owns the long-lived objects of the
    instrument (settings, preset tree, instrument model, file manager, engine) and
    answers the host. Other subsystems reach these objects through the processor
    reference they are given; the engine reaches them through VLEngineHost.

    Host calls (preparation, audio blocks, state) that arrive before the first
    preparation or once destruction has begun do nothing. Preparation and state restores
    that a host makes on a thread of its own run on the message thread while the host's
    thread waits: the preset, the instrument and the engine's rebuildable state are only
    ever changed there. Destruction waits for host calls under way, and when it runs off
    the message thread (a VST3 host on Linux may do that) it holds the message thread, so
    no timer or posted call of this processor runs while its members go. */
class VLAudioProcessor : public juce::AudioProcessor,
                         public VLEngineHost,
                         private juce::Timer,
                         private VLMPESampler::Listener,
                         public juce::PushNotifications::Listener,
                         private VLStoreAccountHost
{
public:
    /** Where the processor takes the time from, and how it calls back later; tests give their own. */
    struct Clock
    {
        std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };
        /** Null: the processor's own one-shot timer, which goes with the processor. */
        std::function<void (int, std::function<void()>)> callAfterDelay;
    };

    /** Told on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The host or the system reported memory pressure; the preset has been unloaded. */
        virtual void lowMemoryWarning() {}

        /** The MIDI-learn target or the MIDI bindings changed. */
        virtual void midiLearnChanged() {}
    };

    /** A processor without a user interface, as tools and tests make one. */
    VLAudioProcessor();
    explicit VLAudioProcessor (Clock clock);

    /** A processor that shows the editor the factory makes, as the deliverables make one. */
    explicit VLAudioProcessor (std::unique_ptr<VLEditorFactory> editorFactory);
    VLAudioProcessor (std::unique_ptr<VLEditorFactory> editorFactory, Clock clock);
    ~VLAudioProcessor() override;

    static constexpr int numAuxOutputs = 16;

    //==============================================================================
    const juce::String getName() const override                 { return "Vellichordium"; }
    bool acceptsMidi() const override                           { return true; }
    bool producesMidi() const override                          { return true; }
    bool isMidiEffect() const override                          { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }

    bool hasEditor() const override                             { return editorFactory != nullptr; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override                            {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Unloads the preset and tells the listeners. */
    void memoryWarningReceived() override;

    /** A push-notification token for the store; an empty one is ignored. */
    void deviceTokenRefreshed (const juce::String& token) override;

    /** The store client's account is kept in the plug-in-wide settings. */
    VLSettingsFile* getAccountSettings() override               { return pluginSettings.getUserSettings(); }
    bool isBeingDestroyed() const override                      { return isShuttingDown(); }

    //==============================================================================
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    /** "Vellichordium", the version and the running deliverable in brackets, such as
        "Vellichordium 1.23.5 (VST3)": the name shown before any preset is loaded. */
    juce::String getTitleText() const;

    /** Whether the start-up deferral is over: host state received until then waits, and
        so does the initial preset. 500 ms from construction, 200 ms in Ableton Live. */
    bool hasStartupDeferralPassed() const;

    /** Starts or stops playing random notes of a scale on the on-screen keyboard, one every 250 ms. */
    void toggleRandomNotesTest();

    bool isRandomNotesTestActive() const noexcept   { return randomNotesTestActive; }

    /** The start-up timer's step: schedules the login restore once the deferral is over
        and plays the random-notes test. Public so tests can tick it by hand. */
    void timerCallback() override;

    //==============================================================================
    /** The steps after the sampler's render: the main output's peaks and clips into the
        scope record, the master limiter, the peaks again when it is on, and the
        oscilloscope rings.
        Audio thread; public so tests can drive it with a block of their own. */
    void meterAndLimitOutput (juce::AudioBuffer<float>& buffer) noexcept;

    /** Applies the stored plug-in-wide settings: the cached flags, the engine's mode,
        buffers and pools, the MIDI set-up and the curves. */
    void applyStoredSettings();

    /** The engine's mode, buffer sizes, pool sizes and effect switch from the settings;
        sizes out of range are brought into it and unreadable ones ignored, with a log line. */
    void applyEngineSettings();

    /** Rebuilds the sample buffers when a setting asked for it and no preset is loading. */
    void refreshSampleBuffers();

    /** How MIDI reaches the engine: an MPE lower zone, or every note of one or all channels. */
    struct MidiInputSetup
    {
        bool mpe = false;
        int mpeChannels = 15;           // member channels of the lower zone
        int notePitchBendRange = 48;    // semitones, per note (MPE)
        int masterPitchBendRange = 2;   // semitones
        int inputChannel = 0;           // 0: all channels (without MPE)
    };

    /** Reads the MIDI set-up from the settings and gives it to the engine. Every
        change releases the notes the engine holds. */
    void applyMidiSettings();
    void configureMidiInput (const MidiInputSetup& setup);

    //==============================================================================
    // Plug-in-wide settings (processor/settings). Message thread. Numbers are held to
    // their ranges when stored; setters that change the MIDI set-up apply it at once.
    void setMpeEnabled (bool shouldBeEnabled);
    int getNumMpeChannels() const;
    void setNumMpeChannels (int numChannels);
    int getNotePitchBendRange() const;
    void setNotePitchBendRange (int semitones);
    int getMasterPitchBendRange() const;
    void setMasterPitchBendRange (int semitones);
    int getMidiInputChannel() const;
    void setMidiInputChannel (int channel);
    bool isMidiOutputEnabled() const noexcept           { return midiOutputEnabled.load (std::memory_order_relaxed); }
    void setMidiOutputEnabled (bool shouldBeEnabled);
    bool getSelectSamplesBasedOnAdjustedTuning() const noexcept { return selectsSamplesByAdjustedTuning(); }
    void setSelectSamplesBasedOnAdjustedTuning (bool shouldSelect);
    bool getDisableEffectsWhenNotInUse() const;
    void setDisableEffectsWhenNotInUse (bool shouldDisable);
    bool getDetailedLoggingEnabled() const;
    void setDetailedLoggingEnabled (bool shouldBeEnabled);
    bool getForceBarebonesLayout() const;
    void setForceBarebonesLayout (bool shouldForce);
    bool getOnscreenKeyboardShouldRespondToComputerKeyboard() const;
    void setOnscreenKeyboardShouldRespondToComputerKeyboard (bool shouldRespond);
    bool getShouldQueryForUpdate() const;
    void setShouldQueryForUpdate (bool shouldQuery);
    void setMtsClientEnabled (bool shouldBeEnabled);
    int getMaxVoices() const;
    int getMaxOscillatorVoices() const;

    /** The engine preferences: pool sizes, automatic mode and, without it, the engine
        mode and streaming buffer sizes; stores them and rebuilds the buffers if needed. */
    void setEngineSettings (int maxVoices, int maxOscillatorVoices, bool autoMode, int engineMode,
                            int readBufferSize, int preloadBufferSize);

    // The two effect switches of the main view's menu; never stored.
    void setDisableGlobalEffects (bool shouldDisable)       { sampler.setDisableGlobalEffects (shouldDisable); }
    bool getDisableGlobalEffects() const noexcept           { return sampler.areGlobalEffectsDisabled(); }
    void setDisableVoiceLevelEffects (bool shouldDisable)   { sampler.setDisableVoiceLevelEffects (shouldDisable); }
    bool getDisableVoiceLevelEffects() const noexcept       { return sampler.areVoiceLevelEffectsDisabled(); }

    // The MPE curves; sensitivities are held to -100..100, minima and maxima to 0..1.
    float getMpeTimbreSensitivity() const noexcept;
    void setMpeTimbreSensitivity (float sensitivity);
    float getMpePressureSensitivity() const noexcept;
    void setMpePressureSensitivity (float sensitivity);
    float getMpeTimbreMin() const noexcept;
    void setMpeTimbreMin (float value);
    float getMpeTimbreMax() const noexcept;
    void setMpeTimbreMax (float value);
    float getMpePressureMin() const noexcept;
    void setMpePressureMin (float value);
    float getMpePressureMax() const noexcept;
    void setMpePressureMax (float value);

    /** The user's default curves from the settings, each value clamped. */
    void loadVelocityPreprocessorSettings();
    void loadMpeCurveSettings();

    /** Makes the current curves the user's defaults and writes the settings file now;
        whether it was written. */
    bool saveVelocityPreprocessorSettings();
    bool saveMpeSettings();

    /** The sample memory in MB the engine preferences show: 10 plus the preloads and read
        buffers when streaming, plus the whole files held when in memory. */
    float getEstimatedMemoryUsageMB() const;

    //==============================================================================
    /** Binds the host parameters to the loaded preset's controls and tells the host;
        the file manager calls it once a preset has been applied. Message thread. */
    void refreshHostParameters();

    /** Unbinds every host parameter until the next refresh (a preset is being unloaded). */
    void clearParameterControlList();

    //==============================================================================
    // MIDI learn: the next controller message binds its controller to a panel control,
    // the global tuning or the instrument's volume. Message thread.

    /** What is being learned: 0 a panel control (the target is its element), -1 the global
        tuning, -2 the instrument's volume (the target only marks the learn as running). */
    enum MidiLearnKind { learnPanelControl = 0, learnGlobalTuning = -1, learnInstrumentVolume = -2 };

    /** One learned controller binding: the "cc" element's index among the children of the
        midi section, the binding's index in that element, and the controller number. */
    struct MidiBindingEntry
    {
        int ccIndex = -1;
        int bindingIndex = -1;
        int ccNumber = -1;

        bool operator== (const MidiBindingEntry& other) const noexcept
        {
            return ccIndex == other.ccIndex && bindingIndex == other.bindingIndex && ccNumber == other.ccNumber;
        }
    };

    /** Starts learning for the target, replacing a learn under way. */
    void beginMidiLearn (const juce::ValueTree& target, int kind);
    void cancelMidiLearn();
    bool isMidiLearnActive() const noexcept         { return midiLearnTarget.isValid(); }
    void notifyMidiLearnChanged();

    /** A controller message, as the engine reports it: while learning, it writes the
        binding and ends the learn; then it fires the controller's bindings. */
    void controllerReceived (int channel, int controller, int value);

    /** The learned controller bindings of one target, in the midi section's order. */
    juce::Array<MidiBindingEntry> getMidiBindingsForControl (int kind, const juce::ValueTree& target) const;

    /** Removes that binding, undoably; an emptied "cc" element stays. */
    void removeMidiBinding (const MidiBindingEntry& entry);

    juce::ValueTree midiLearnTarget;
    int midiLearnTargetKind = learnPanelControl;

    //==============================================================================
    // What the engine reaches of the members below.
    VLWaveCache& getWaveCache() noexcept override;
    VLPresetFiles& getPresetFiles() noexcept override;
    int applyVelocityCurve (int velocity) const noexcept override;
    int applyTimbreCurve (int timbre) const noexcept override;
    int applyPressureCurve (int pressure) const noexcept override;
    bool isMpeEnabled() const noexcept override;
    bool selectsSamplesByAdjustedTuning() const noexcept override;

    //==============================================================================
private:
    // Destroyed last: a destruction that runs off the message thread holds the message
    // thread until every member is gone.
    std::unique_ptr<juce::MessageManagerLock> destructionLock;
    VLProcessWideServices::User processWideServices;
    const Clock clock;
    const std::unique_ptr<VLEditorFactory> editorFactory;

public:
    // The editor's size and screen outlive the editor, so a reopened one looks the same.
    int lastEditorWidth = 812, lastEditorHeight = 375;
    int mainViewWidth = 812, mainViewHeight = 375;
    int currentScreen = 1;              // 1 main view, 2 library browser, 3 preset editor

    juce::UndoManager undoManager;
    VLKeyboardState keyboardState;
    VLPitchBendModWheelState pitchBendModWheelState;
    VLScopeBuffer scopeBuffer;

    /** "SampleLibrary.db": installed libraries and presets, and the temporary unpack folders. */
    VLDatabase database { [this] { return fileManager.sampleLibraryFolder; } };

    /** Closed first when destruction begins; host calls from then on return at once. */
    VLHostCallGate hostCalls;
    bool isShuttingDown() const noexcept            { return hostCalls.isClosed(); }

    VLOnlineManager onlineManager { *this, database };
    VLWaveCache waveCache { this };
    /** The formats the editor's sample views read files through: WAV, AIFF, FLAC and the
        others JUCE registers as basic. Message thread. */
    juce::AudioFormatManager formatManager;
    VLSettings pluginSettings { "Vellichordium.xml" };
    juce::PropertiesFile* settings = nullptr;

    juce::Random random;
    int startupDeferralMs = 500;

    // The engine's players hold the tuning and tempo objects from their construction on,
    // so both are made before the engine and go after it.
    VLTuningManager tuningManager;
    VLTempoManager tempoManager;
    VLVelocityPreprocessor velocityPreprocessor;
    VLMPECurveSettings mpeCurveSettings;

    // Settings the audio thread reads.
    std::atomic<bool> mpeEnabled { false };
    std::atomic<bool> selectSamplesBasedOnAdjustedTuning { false };
    std::atomic<bool> midiOutputEnabled { false };

    VLMPESampler sampler { *this, instrument, scopeBuffer, tuningManager, tempoManager };
    juce::AudioProcessorValueTreeState parameterTree;
    VLInstrument instrument;

    /** The file manager's route to the open editor, made by the editor factory; without
        one (offline tools and tests that make a processor themselves) it is null and the
        file manager keeps the headless delegate. */
    std::unique_ptr<VLFileManagerDelegate> pluginDelegate;
    VLFileManager fileManager;
    /** Trouble the user must hear of (the library database's), through the file manager's
        delegate; kept until an editor opens. Without an editor factory the headless
        delegate logs it at once. */
    VLPendingEditorMessages editorMessages { [this] { return editorFactory == nullptr || getActiveEditor() != nullptr; },
                                             [this] (const juce::String& message) { fileManager.getDelegate().showMessage (message); } };
    VLSequenceManager sequenceManager { tempoManager, &instrument };
    VLBindingRelay bindingRelay { instrument };
    VLLimiterProcessor masterLimiter { 0.0f, 0.0f };

    juce::uint32 constructionTime = 0;
    bool loginRestoreScheduled = false;
    VLOneShotTimer loginRestoreTimer;

    /** "Main Volume", "Main Tuning" and the 32 generic parameters, in host order; owned by the base. */
    juce::Array<VLAudioParameterFloat*> hostParameters;

    /** Keeps the host parameters and the preset equal; made once the parameters exist. */
    std::unique_ptr<VLHostParameterBindings> hostParameterBindings;

private:
    static BusesProperties makeBusesProperties();

    /** Runs a host call's work on the message thread and returns once it is over (at once
        when the caller is the message thread or holds its lock). The work does not run
        once destruction has begun, also when that began while the call waited. Never from
        the audio thread. */
    void runHostCallOnMessageThread (const std::function<void()>& work);

    /** The preparation itself; message thread. */
    void preparePlayback (double sampleRate, int maximumBlockSize);

    /** Writes the changed settings to the file now; whether that succeeded. */
    bool saveSettingsNow();
    void store (const char* key, const juce::var& value);

    /** Copies the host's MIDI into the block's own buffers. Audio thread. */
    void takeHostMidi (const juce::MidiBuffer& midi);

    /** Fires the note bindings of the block's notes and drops the notes that swallowing
        mappings take. Audio thread. */
    void preprocessMidi();

    /** The main output's peaks into the scope record; see VLScopeBuffer::updateLevels. */
    void updateLevelMeters (const juce::AudioBuffer<float>& mainOutput, bool countClips) noexcept;

    // The block's MIDI as it is worked on, and what it is built from; the long events
    // kept from JUCE's note handling. Room reserved when prepared.
    juce::MidiBuffer blockMidi, preprocessedMidi, longEvents;
    // The master limiter takes no MIDI; it is handed this, which stays empty.
    juce::MidiBuffer noMidiForLimiter;

    void samplerControllerChanged (int channel, int controller, int value) override;

    /** Writes (or refreshes) the learned binding of the controller; false when the
        target control is gone from the panel. */
    bool learnController (int controller);

    void scheduleLoginRestore();
    void playNextRandomNote();

    juce::ListenerList<Listener> listeners;

    std::atomic<bool> prepared { false };

    // Notes the random-notes test started, oldest first; 0 for none.
    std::array<int, 15> recentTestNotes {};
    bool randomNotesTestActive = false;
    static constexpr std::array<int, 7> randomTestScale { 0, 2, 4, 5, 7, 9, 11 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VLAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAudioProcessor)
};

// createPluginFilter(), declared by JUCE, is the factory every deliverable calls: JUCE's
// plug-in clients set the wrapper type first. The caller owns the processor. The editor's
// library defines it, since the processor it makes shows the editor window.
