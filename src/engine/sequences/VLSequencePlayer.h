#pragma once

#include "engine/sequences/VLSequenceSource.h"
#include "signal/modulation/VLTempoManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

/** Plays one note sequence as MIDI: at each step it writes note-on and note-off
    messages into the block's MIDI buffer at the exact sample the step falls on,
    in time with the host tempo or at a fixed 120-BPM pace.

    The sequence arrives compiled (VLSequenceSource), so the audio thread never
    reads the preset tree; an edit of the sequence takes effect at the next step. */
class VLSequencePlayer final : public VLTempoManager::Listener
{
public:
    enum State : int { stopped = 0, stopping = 1, playing = 2 };

    /** Registers with the tempo manager; not on the audio thread. */
    explicit VLSequencePlayer (VLTempoManager& tempoManager);
    ~VLSequencePlayer() override;

    /** Plays the sequence from its first step, which falls on sample startOffset of
        the current block (sample 0 for an offset of 0 or less). Audio thread. */
    void setSequence (std::shared_ptr<const VLSequenceSource> sequence,
                      float playbackRate,
                      int transpose,
                      float velocityScale,
                      int loopMode,
                      int startOffset,
                      bool followGlobalTempo);

    /** A playing player lets go of its sounding notes in its next block. */
    void stop() noexcept;

    /** Forgets the sequence and returns to the start settings without sending
        note-offs. Only while the audio callback renders nothing (a preset load). */
    void clear();

    /** Adds this player's events for the next numSamples samples. Audio thread. */
    void processBlock (juce::MidiBuffer& midi, int numSamples);

    void tempoChanged (float bpm, float samplesPerBeat) override;
    void playStateChanged (bool) override {}

    int getState() const noexcept              { return state.load (std::memory_order_relaxed); }
    float getSamplesPerStep() const noexcept    { return samplesPerStep.load (std::memory_order_relaxed); }
    int getCurrentStep() const noexcept         { return currentStep; }

private:
    void updateSamplesPerStep() noexcept;
    void refreshSequence() noexcept;
    void playStep (juce::MidiBuffer& midi, int sample);
    void advanceStep() noexcept;
    void endAllNotes (juce::MidiBuffer& midi, int sample);

    VLTempoManager& tempoManager;

    std::atomic<int> state { stopped };
    std::shared_ptr<const VLSequenceSource> source;
    std::shared_ptr<const VLCompiledSequence> sequence;

    std::atomic<float> playbackRate { 1.0f }, sequenceRate { 1.0f };
    std::atomic<float> hostSamplesPerBeat;
    std::atomic<float> samplesPerStep { 48000.0f };
    std::atomic<bool> followGlobalTempo { true };

    // Double, so that steps of more than 2^24 samples still come.
    double stepClock = 0.0;
    int currentStep = 0;
    int stepCount = 0;
    int transpose = 0;
    float velocityScale = 1.0f;
    int loopMode = 1;
    std::array<int, 128> noteCountdowns {};
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (VLSequencePlayer)
};
