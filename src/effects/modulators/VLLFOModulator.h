#pragma once

#include "effects/modulators/VLModulator.h"
#include "signal/oscillators/VLOscillator.h"
#include "signal/realtime/VLRealtimeHandover.h"
#include "signal/modulation/VLTempoManager.h"

/** An "lfo" node of the "modulators" section: a sine, square, saw or triangle
    from the shared single-cycle tables, at a rate in hertz or a tempo division
    that follows the host tempo, after an optional start delay. Its bindings take
    values -1..1.

    The node's attributes arrive on the message thread. Rate settings are kept in
    atomics and a new oscillator is published through a hand-over; the audio side
    takes both over before its next step, so only the audio thread ever touches
    the oscillator it plays, and a replaced oscillator is freed off that thread. */
class VLLFOModulator final : public VLModulator,
                             private VLTempoManager::Listener
{
public:
    enum Shape
    {
        noShape = 0,
        sineShape = 1,
        squareShape = 2,
        sawShape = 3,
        triangleShape = 4
    };

    /** Rates never fall below this, so a 0 or negative frequency still moves. */
    static constexpr float minimumRateHz = 0.0001f;

    /** Follows the tempo manager's tempo when one is given; without one the
        tempo stays at 120 BPM. */
    VLLFOModulator (VLModulatorHost* sampler, VLTagResolver* instrument, const juce::ValueTree& node,
                    VLTempoManager* tempoManager = nullptr);
    ~VLLFOModulator() override;

    void setSampleRate (double newSampleRate) override;
    void noteStarted() override;
    void noteReleased() override;
    void retrigger() override;
    float getNextValue() override;
    float getCurrentValue() override;
    void setValueTree (const juce::ValueTree& node) override;
    void skipSamples (int numSamples) override;

    /** The rate the oscillator runs at for the current settings and tempo. */
    float getRateHz() const noexcept;

    /** Audio side: the oscillator now playing. */
    VLOscillator* getOscillator() noexcept;

    /** Message side: the shape last read. */
    int getShape() const noexcept { return shape; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void tempoChanged (float bpm, float samplesPerBeat) override;

    void readAttribute (const juce::Identifier& property);
    void readShape();
    void updateDelayLength();
    VLOscillator* takeOverSettings() noexcept;

    VLTempoManager* const tempoManager;
    VLRealtimeHandover<VLOscillator> oscillator;
    int shape = noShape; // message side

    // Written by the message thread (and tempo changes), taken over by the audio thread.
    std::atomic<float> frequency { 10.0f }, amount { 1.0f }, bpm { VLTempoManager::defaultBpm }, delayTime { 0.0f };
    std::atomic<bool> musicalTime { false };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> delayLength { 0 };

    // Audio side.
    float value = 0.0f;
    int delayCounter = 0;
    bool delayRunning = false;
    unsigned int adoptionsSeen = 0;
    float appliedRate = -1.0f, appliedSampleRate = -1.0f;
};
