#pragma once

#include "engine/host/VLEngineHost.h"
#include "engine/voices/VLMPESampler.h"
#include "engine/modulation/VLTempoManager.h"
#include "engine/samples/VLWaveCache.h"
#include "effects/parameters/VLAudioParameterFloat.h"
#include "foundation/settings/VLSettings.h"
#include "processor/loading/VLFileManager.h"
#include "processor/instrument/VLInstrument.h"
#include "engine/voices/VLScopeBuffer.h"
#include "processor/tuning/VLTuningManager.h"
#include "ui/browser/curves/VLMPECurveSettings.h"
#include "ui/browser/curves/VLVelocityPreprocessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The one audio processor of every deliverable. It owns the long-lived
    objects of the instrument (settings, preset tree, instrument model, file
    manager) and answers the host. Other subsystems reach these objects through
    the processor reference they are given; the engine reaches them through
    VLEngineHost. */
class VLAudioProcessor : public juce::AudioProcessor,
                         public VLEngineHost
{
public:
    VLAudioProcessor();
    ~VLAudioProcessor() override;

    static constexpr int numAuxOutputs = 16;

    //==============================================================================
    const juce::String getName() const override                 { return "Vellichordium"; }
    bool acceptsMidi() const override                           { return true; }
    bool producesMidi() const override                          { return true; }
    bool isMidiEffect() const override                          { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }

    bool hasEditor() const override                             { return true; }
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

    //==============================================================================
    /** "Vellichordium", the version and the running deliverable in brackets, such as
        "Vellichordium 1.23.5 (VST3)": the name shown before any preset is loaded. */
    juce::String getTitleText() const;

    //==============================================================================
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

    /** Reads the MIDI set-up from the settings and gives it to the engine. */
    void applyMidiSettings();
    void configureMidiInput (const MidiInputSetup& setup);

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
    juce::UndoManager undoManager;
    VLScopeBuffer scopeBuffer;
    VLTuningManager tuningManager;
    VLTempoManager tempoManager;
    VLVelocityPreprocessor velocityPreprocessor;
    VLMPECurveSettings mpeCurveSettings;

    // Settings the audio thread reads.
    std::atomic<bool> mpeEnabled { false };
    std::atomic<bool> selectSamplesBasedOnAdjustedTuning { false };

    VLWaveCache waveCache { this };
    VLSettings pluginSettings { "Vellichordium.xml" };
    juce::PropertiesFile* settings = nullptr;
    VLMPESampler sampler { *this, instrument, scopeBuffer, tuningManager, tempoManager };
    juce::AudioProcessorValueTreeState parameterTree;
    VLInstrument instrument;
    VLFileManager fileManager;

    /** "Main Volume", "Main Tuning" and the 32 generic parameters, in host order; owned by the base. */
    juce::Array<VLAudioParameterFloat*> hostParameters;

private:
    static BusesProperties makeBusesProperties();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLAudioProcessor)
};

// createPluginFilter(), declared by JUCE, is the factory every deliverable calls: JUCE's
// plug-in clients set the wrapper type first. The caller owns the processor.
