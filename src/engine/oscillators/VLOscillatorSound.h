#pragma once

#include "effects/modulators/VLEnvelopeParameters.h"
#include "engine/oscillators/FM6OperatorOscillator.h"
#include "engine/oscillators/HarmonicOscillator.h"
#include "engine/oscillators/VLHarmonicSnapshotData.h"
#include "signal/realtime/VLSharedSlot.h"
#include "engine/oscillators/VLWavetable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

class VLEngineHost;
class VLGroup;
class VLEngineInstrument;
class VLModulationSlice;

/** Which oscillator an oscillator sound plays. */
enum class VLOscillatorWaveform
{
    sine = 0,
    saw = 1,
    square = 2,
    triangle = 3,
    noise = 4,
    pluck = 5,
    wavetable = 6,
    fm6op = 7,
    harmonic = 8,
    harmonicSnapshot = 9,
    formant = 10
};

/** The engine object of one "oscillator" node: a synthesised sound that needs no
    sample file. Every attribute is read from the sound's own node, else its group's
    node, else the "groups" node, else a default, clamped into typed members; the
    sound follows changes on those three nodes.

    Threads: attributes are read on the thread that builds or edits the preset tree;
    voices and players read the members on the audio thread without locks. Members
    are atomics, written as whole values. The wavetable and the snapshot are
    immutable objects replaced as a whole: a note keeps the one it started with, and
    replaced ones are freed off the audio thread. */
class VLOscillatorSound : public juce::SynthesiserSound,
                          public juce::ValueTree::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VLOscillatorSound>;

    static constexpr int numOutputRoutes = 8;
    static constexpr int numOperators = 6;
    static constexpr int numEgStages = 4;
    static constexpr int maxPartials = 64;
    static constexpr int numFormants = 3;
    static constexpr int defaultWavetableFrameSize = 2048;

    struct OutputRoute
    {
        std::atomic<int> target { 0 };      // output bus index, 0: no output
        std::atomic<float> volume { 1.0f }; // linear gain
    };

    /** The vowels of "formantPreset", in index order. */
    static const juce::StringArray& getVowelNames();

    /** The waveform a "waveform" text names (compared exactly; anything else is a sine). */
    static VLOscillatorWaveform waveformFromText (const juce::String& text) noexcept;

    VLOscillatorSound (VLEngineHost* owner, VLEngineInstrument* instrument, VLGroup* group,
                       const juce::ValueTree& oscillatorTree, juce::ValueTree* groupTree, const juce::ValueTree& groupsTree);
    ~VLOscillatorSound() override;

    /** Called on the message thread when the sound's node or group goes while a note
        may still play it: it keeps its values but follows no tree and reaches no group
        any more, so a group that is deleted is never read through it. */
    void retire();

    //==============================================================================
    // Synthesiser sound

    bool appliesToNote (int note) override;
    bool appliesToChannel (int) override { return true; }

    /** velocity >= loVel and velocity < hiVel + 1/127. */
    bool velocityInRange (float velocity) const noexcept;

    //==============================================================================
    // Attributes

    /** Reads one attribute of the vocabulary into its members; inherit lets the group
        and "groups" nodes give the value. Other identifiers do nothing. */
    void readAttribute (const juce::Identifier& attribute, bool inherit);

    /** The sound's own value, else (fromGroup) the group's, else (fromGroups) the
        "groups" node's, else the default. */
    juce::var getAttribute (const juce::Identifier& attribute, bool fromGroup, bool fromGroups,
                            const juce::var& defaultValue) const;

    bool hasAttribute (const juce::Identifier& attribute, bool fromGroup, bool fromGroups) const;

    /** Loads "wavetableFile" with "wavetableFrameSize"; a failure keeps the table. */
    void loadWavetableFile();

    /** Drops the snapshot and loads "snapshotFile" when it names a file. */
    void loadSnapshotFile();

    //==============================================================================
    // Values a player combines per 64-sample slice (slice may be null)

    /** Semitones: the group's tuning and the instrument's global tuning, each with its
        modulation, plus the sound's own tuning. */
    float getPitchOffset (const VLModulationSlice* slice) const noexcept;

    /** Linear gain: the instrument's volume, the group's volume times its modulation
        volume, each with its modulation, times the sound's volume. */
    float getGain (const VLModulationSlice* slice) const noexcept;

    /** The group's pan with its modulation (-1..1 unless modulated beyond); 0 without a group. */
    float getGroupPan (const VLModulationSlice* slice) const noexcept;

    /** The instrument's global pan with its modulation. */
    float getGlobalPan (const VLModulationSlice* slice) const noexcept;

    //==============================================================================
    // Accessors

    const juce::ValueTree& getOscillatorTree() const noexcept { return tree; }

    juce::BigInteger getKeys() const;
    int getRootNote() const noexcept            { return rootNote.load (std::memory_order_relaxed); }
    void setRootNote (int note) noexcept;
    double getTuning() const noexcept           { return tuning.load (std::memory_order_relaxed); }
    void setTuning (double semitones) noexcept  { tuning = semitones; }
    void setPan (float newPan) noexcept;
    float getGlideTime() const noexcept         { return glideTime.load (std::memory_order_relaxed); }
    void setGlideTime (float seconds) noexcept;
    int getGlideMode() const noexcept           { return glideMode.load (std::memory_order_relaxed); }
    void setGlideMode (int mode) noexcept       { glideMode = mode; }
    VLEnvelopeParameters getEnvelope() const noexcept;
    int getOutputTarget (int route) const noexcept;
    float getOutputVolume (int route) const noexcept;
    int getSeqLength() const noexcept           { return seqLength.load (std::memory_order_relaxed); }
    int getSeqPosition() const noexcept         { return seqPosition.load (std::memory_order_relaxed); }
    int getSeqMode() const noexcept             { return seqMode.load (std::memory_order_relaxed); }
    VLOscillatorWaveform getWaveform() const noexcept { return waveform.load (std::memory_order_relaxed); }

    /** The group that made the sound; null once the sound is retired. */
    VLGroup* getGroup() const noexcept          { return owningGroup.load (std::memory_order_acquire); }

    /** The group's effect settings, tags and index; none, 0 and -1 without a group. */
    juce::Array<std::shared_ptr<class VLEffectSetting>> getGroupEffectSettings() const;
    int getGroupTags (int* destination) const noexcept;
    int getGroupTagCount() const noexcept;
    int getGroupIndex() const noexcept;

    /** The loaded wavetable, or null before the first successful load. */
    std::shared_ptr<const VLWavetable> getWavetable() const noexcept { return wavetable.get(); }

    /** The loaded snapshot, or null. */
    std::shared_ptr<const VLHarmonicSnapshotData> getSnapshotData() const noexcept { return snapshotData.get(); }

    /** Why its wavetable or snapshot file is not playing, one line each (the file and
        the loader's reason); empty when every file it names loaded. */
    juce::StringArray getFileProblems() const;

    juce::String getFormantPreset() const;

    /** The FM algorithm and operators as a note takes them. */
    FM6OperatorOscillator::Settings getFmSettings() const noexcept;

    /** The harmonic partials and shape as a note takes them. */
    HarmonicOscillator::Settings getHarmonicSettings() const noexcept;

    // Setters readAttribute uses, each clamping.
    void setVolumeFromText (const juce::String& text) noexcept;
    void setWavetablePosition (float position) noexcept;
    void setFmOperatorFeedback (int op, float value) noexcept;
    void setFmOperatorEgRate (int op, int stage, int value) noexcept;
    void setFmOperatorEgLevel (int op, int stage, int value) noexcept;
    void setFmOperatorVelocitySensitivity (int op, int value) noexcept;
    void setFmOperatorDetune (int op, int value) noexcept;
    void setFormantFrequency (int formant, float hz) noexcept;
    void setFormantBandwidth (int formant, float hz) noexcept;
    void setFormantPreset (const juce::String& text);

    //==============================================================================
    // Members the voices and players read

    VLEngineHost* const owner;

    std::atomic<bool> enabled { true };
    std::atomic<int> rootNote { 60 };
    std::atomic<double> tuning { 0.0 };
    std::atomic<float> loVel { 0.0f }, hiVel { 1.0f };
    std::array<OutputRoute, numOutputRoutes> outputRoutes;
    std::atomic<float> ampVelTrack { 1.0f };
    std::atomic<float> releaseTriggerDecay { 0.0f };
    std::atomic<float> volume { 1.0f };
    std::atomic<float> pan { 0.0f };
    std::atomic<VLOscillatorWaveform> waveform { VLOscillatorWaveform::sine };
    std::atomic<float> pitchKeyTrack { 1.0f };
    std::atomic<float> glideTime { 0.0f };
    std::atomic<int> glideMode { 1 };
    std::atomic<int> seqLength { 0 }, seqPosition { 1 }, seqMode { 0 };

    std::atomic<float> damping { 0.5f }, pluckType { 0.5f };

    std::atomic<int> fmAlgorithm { 1 };
    std::array<std::atomic<float>, numOperators> fmOpRatio {}, fmOpLevel {}, fmOpFeedback {}, fmOpFixedFreq {};
    std::array<std::atomic<bool>, numOperators> fmOpFixed {}, fmOpDx7Envelope {};
    std::array<std::array<std::atomic<float>, 4>, numOperators> fmOpEnvelope {}; // attack, decay, sustain, release
    std::array<std::array<std::atomic<int>, numEgStages>, numOperators> fmOpEgRate {}, fmOpEgLevel {};
    std::array<std::atomic<int>, numOperators> fmOpVelocitySensitivity {}, fmOpDetune {};

    juce::String wavetableFile, snapshotFile; // the loading thread's
    std::atomic<int> wavetableFrameSize { defaultWavetableFrameSize };
    std::atomic<float> wavetablePosition { 0.0f };
    std::atomic<bool> randomPhase { false };
    std::atomic<bool> wavetableFrameInterpolation { true };
    std::atomic<bool> loopDuringRelease { true };

    std::atomic<int> formantPresetIndex { 0 };
    std::array<std::atomic<float>, numFormants> formantFreq {}, formantBw {};
    std::array<std::atomic<bool>, numFormants> formantFreqSet {}, formantBwSet {};

    std::atomic<int> numPartials { 8 };
    std::atomic<float> harmonicTilt { 0.0f }, harmonicOddEvenBalance { 0.5f }, harmonicNormalization { 0.0f };
    std::array<std::atomic<float>, maxPartials> partialLevels {};

    std::atomic<bool> ampEnvEnabled { true };
    std::array<std::atomic<float>, 7> ampEnvelope {}; // in VLEnvelopeParameters order

private:
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;

    bool readSharedAttribute (const juce::Identifier& attribute, bool inherit);
    bool readOscillatorAttribute (const juce::Identifier& attribute, bool inherit);
    bool readOperatorAttribute (const juce::Identifier& attribute, bool inherit);
    void readNoteRange (bool inherit);
    void readVelocityRange (bool inherit);
    juce::ValueTree findGroupsNode() const;

    VLEngineInstrument* const instrument;
    std::atomic<VLGroup*> owningGroup;
    juce::ValueTree tree;
    juce::ValueTree* groupTree;
    juce::ValueTree groupsTree;

    std::array<std::atomic<juce::uint64>, 2> keyBits {};
    std::atomic<std::shared_ptr<const juce::String>> formantPreset;
    VLSharedSlot<VLHarmonicSnapshotData> snapshotData;
    VLSharedSlot<VLWavetable> wavetable;

    void setFileProblem (bool forWavetable, const juce::String& problem);
    mutable juce::CriticalSection fileProblemsLock;
    juce::String wavetableProblem, snapshotProblem;

    JUCE_DECLARE_NON_COPYABLE (VLOscillatorSound)
};
