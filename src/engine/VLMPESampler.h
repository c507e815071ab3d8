#pragma once

#include "engine/VLSamplerSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class VLAudioProcessor;
class VLInstrument;

/** The sampler engine: an MPE synthesiser whose sounds are the preset's zones.

    This is its zone bookkeeping: the list of zones the preset loader hands it and the
    round-robin table that chooses among alternative zones. */
class VLMPESampler : public juce::MPESynthesiser,
                     public VLSamplerSound::Listener
{
public:
    struct RoundRobinEntry
    {
        int length = 0;
        int position = 0;
    };

    static constexpr int numRoundRobinRows = 100;
    static constexpr int numTriggerColumns = 5;
    static constexpr int numSeqModes = 4;

    VLMPESampler (VLAudioProcessor& processor, VLInstrument& instrument);
    ~VLMPESampler() override;

    /** Registers the zone's sequence, joins its listeners and appends it to the sounds. */
    void addSound (const VLSamplerSound::Ptr& zone);

    /** Takes one zone out of the sounds (its group's node lost it); the round-robin table stays. */
    void removeSound (VLSamplerSound* zone);

    /** Leaves every zone and empties the sounds and the round-robin table. */
    void removeAllSounds();

    /** Silences every voice and drops every zone, before a preset is loaded. */
    void clearAll();

    /** Called once a preset has been loaded into the instrument. */
    void rebuildFromInstrument();

    /** Makes the sequence of a zone or oscillator sound known to the round-robin table. */
    void registerRoundRobin (int seqLength, int triggerType, int seqMode, int seqPosition);

    RoundRobinEntry getRoundRobinEntry (int row, int triggerType, int seqMode) const;

    int getNumSamplerSounds() const;
    VLSamplerSound::Ptr getSamplerSound (int index) const;
    bool containsSound (const VLSamplerSound* zone) const;

    void samplerSoundChanged (VLSamplerSound* zone) override;

    /** Guards the sounds (and, later, the wave players). */
    juce::CriticalSection wavePlayerLock;

private:
    void resetRoundRobinTable();

    VLAudioProcessor& processor;
    VLInstrument& instrument;
    juce::ReferenceCountedArray<VLSamplerSound> sounds;
    std::array<std::array<std::array<RoundRobinEntry, numSeqModes>, numTriggerColumns>, numRoundRobinRows> roundRobinTable {};

    JUCE_DECLARE_NON_COPYABLE (VLMPESampler)
};
