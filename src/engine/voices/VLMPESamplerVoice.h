#pragma once

#include "effects/modulators/VLModulationEngine.h"
#include "signal/modulation/VLModulationData.h"
#include "engine/players/VLOutputRoutes.h"
#include "engine/players/VLPlayerVoice.h"
#include "signal/realtime/VLRealtimeHandover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class VLEngineHost;
class VLEngineInstrument;
class VLMPESampler;
class VLOscillatorPlayer;
class VLOscillatorSound;
class VLSamplerSound;
class VLWavePlayer;
class VLZoneIndex;

/** One played note (or one controller trigger): the place where zones are chosen.

    A voice renders nothing itself. When JUCE starts it for a note it applies the
    user's velocity curve, picks the zones that answer the note, takes players from
    the engine's pool and starts them; it passes pitch bend on, feeds the MPE
    pressure and timbre through the user's curves into its modulators, stops its
    players when the note ends and starts the release zones, and at render time lets
    its players render with the right modulation data.

    JUCE sees the voice as busy until its last player has been dropped from its list,
    not merely until its key is released. Lists are pruned lazily, as the voice walks
    them anyway.

    JUCE has fifteen of these voices and restarts a busy one for a new note without
    stopping it. The new note's players then start next to those the voice still has:
    the earlier ones sound on until they end by themselves or until the new note is
    released, which releases them all. Polyphony is therefore bounded by the player
    pools, not by the number of voices.

    Threads: the note callbacks and renderPlayers run on the audio thread under JUCE's
    voices lock; prepare and the modulation set-up on the message thread. */
class VLMPESamplerVoice : public juce::MPESynthesiserVoice,
                          public VLPlayerVoice
{
public:
    using SharedModulationData = std::shared_ptr<VLModulationData>;

    enum TriggerType { attackTrigger = 1, releaseTrigger = 2, ccTrigger = 3 };

    VLMPESamplerVoice (VLEngineHost& processor, VLMPESampler& sampler, VLEngineInstrument& instrument, int voiceIndex);
    ~VLMPESamplerVoice() override;

    //==============================================================================
    /** Final and inline: the sampler asks every voice at every sub-block. */
    bool isActive() const final     { return ! activeWavePlayers.empty() || ! activeOscillatorPlayers.empty(); }
    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void notePressureChanged() override;
    void notePitchbendChanged() override;
    void noteTimbreChanged() override;
    void noteKeyStateChanged() override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void renderNextBlock (juce::AudioBuffer<double>&, int, int) override {}

    //==============================================================================
    /** Chooses the zones that answer a trigger and starts a player on each. True when
        at least one zone matched and a player start was attempted. */
    bool triggerSounds (int triggerType, int channel, int note, float velocity, int controller, int value,
                        double pitchBend, float heldSeconds);

    /** Takes a free player (or the oldest) from the pool and starts it on the zone. */
    bool startWavePlayer (VLSamplerSound& zone, int note, float pitchBend, bool legato, float heldSeconds);

    /** Takes a free oscillator player (or the oldest) from the pool and starts it on the sound. */
    bool startOscillatorPlayer (VLOscillatorSound& sound, int note, float pitchBend, bool legato, float heldSeconds);

    /** Drops the player from this voice's list and resets it. */
    void removePlayer (VLWavePlayer* player) override;

    /** Lets every player of this voice render numSamples from startSample. */
    void renderPlayers (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                        const SharedModulationData& globalData);

    /** Ends the note as the engine's turnOffAllVoices does: note-off velocity 64, key up. */
    void turnOff (bool allowTailOff);

    //==============================================================================
    /** Rebuilds the voice's own modulators from the preset and sizes its modulation
        data. Message thread (or the host's, while nothing renders). */
    void prepare();

    /** Gives the voice's data room for the engine's global values plus its own. */
    void updateModulationDataShape();

    /** Room in the player list; the engine calls it when the pool is made or resized. */
    void reservePlayers (int numPlayers);
    void reserveOscillatorPlayers (int numPlayers);

    /** Forgets every oscillator player; the engine calls it, with all players free,
        before the pool shrinks. */
    void dropOscillatorPlayers() noexcept           { activeOscillatorPlayers.clear(); }

    /** The velocity players start with: controller triggers and continuous zones play at 1. */
    void setTriggerVelocity (double newVelocity) noexcept   { velocity = newVelocity; }

    int getVoiceIndex() const noexcept                  { return voiceIndex; }
    float getVelocity() const noexcept                  { return (float) velocity; }
    int getNumActiveWavePlayers() const noexcept        { return (int) activeWavePlayers.size(); }
    int getNumActiveOscillatorPlayers() const noexcept  { return (int) activeOscillatorPlayers.size(); }
    VLModulationEngine& getModulationEngine() noexcept  { return modulationEngine; }

    /** Asks the cache for the first frames the wave players' next render reads. Audio thread. */
    void prefetchPlayers() const noexcept;

    /** Held for the whole of every trigger. */
    juce::CriticalSection lock;

private:
    struct Trigger;

    bool matchesZone (VLSamplerSound& zone, const Trigger& trigger, bool& legato) const;
    bool triggerZone (VLSamplerSound& zone, const Trigger& trigger, bool streaming);
    bool triggerIndexedZones (const VLZoneIndex& index, const Trigger& trigger, bool streaming, bool& started);
    void makeRoomFor (VLSamplerSound& zone, int startNote);
    bool exceedsTagPolyphony (const VLSamplerSound& playing);
    bool triggerOscillatorSounds (int note, int selectionNote, float velocity, double pitchBend, bool anotherKeyHeld,
                                  float heldSeconds);
    void makeRoomForOscillator (VLOscillatorSound& sound, int startNote);
    void stopOscillatorPlayers (bool allowTailOff);
    void bendOscillatorPlayers (double semitones);
    void renderOscillatorPlayers (juce::AudioBuffer<float>& output, VLBusBuffers buses, int startSample, int numSamples,
                                  const SharedModulationData& data);
    bool collectHeldNotes (bool* heldNotes) const;
    int getSelectionNote (int note) const;
    void writeMpeInputs();

    /** The data the voice's players read this block: the engine's, unless the voice has
        bindings of its own. Inline: every voice asks every block, and most have none. */
    const SharedModulationData& selectModulationData (const SharedModulationData& globalData, int numSamples)
    {
        if (numOwnBindings.load (std::memory_order_relaxed) == 0 && globalData != nullptr)
            return globalData;

        return selectOwnModulationData (globalData, numSamples);
    }

    const SharedModulationData& selectOwnModulationData (const SharedModulationData& globalData, int numSamples);

    VLEngineHost& processor;
    VLMPESampler& sampler;
    VLEngineInstrument& instrument;

    std::vector<VLWavePlayer*> activeWavePlayers;  // the pool holds the references
    std::vector<VLWavePlayer*> poolPlayers;        // room for the pool, walked at each zone start
    std::vector<VLOscillatorPlayer*> activeOscillatorPlayers;

    VLModulationEngine modulationEngine;
    VLRealtimeHandover<SharedModulationData> modulationDataSlot;
    int publishedSlices = -1, publishedEntries = -1;
    std::atomic<int> numOwnBindings { 0 };   // written where the modulators are built, read at render

    const int voiceIndex;
    double velocity = 0.0;
    bool releaseTriggered = true;    // a voice that never started a note has nothing to release
    bool mpeInputsValid = false;
    bool mpeEnabledCopy = false;
    float lastTimbre = -1.0f, lastPressure = -1.0f;

    // Per instrument tag, the players counted against its polyphony during one zone's start.
    static constexpr int maxCountedTags = 512;
    std::array<int, maxCountedTags> tagCounts {};

    JUCE_DECLARE_NON_COPYABLE (VLMPESamplerVoice)
};
