#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

class VLAudioProcessor;
class VLGroup;
class VLInstrument;

/** The engine object of one "oscillator" node. For now it only holds its node and its
    sequence settings, read with the same inheritance as zones (own node, group node,
    "groups" node); it applies to no note, so it never sounds. */
class VLOscillatorSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VLOscillatorSound>;

    VLOscillatorSound (VLAudioProcessor* owner, VLInstrument* instrument, VLGroup* group,
                       const juce::ValueTree& oscillatorTree, juce::ValueTree* groupTree, const juce::ValueTree& groupsTree);

    bool appliesToNote (int) override       { return false; }
    bool appliesToChannel (int) override    { return true; }

    const juce::ValueTree& getOscillatorTree() const noexcept { return oscillatorTree; }

    int getSeqLength() const noexcept       { return seqLength; }
    int getSeqMode() const noexcept         { return seqMode; }
    int getSeqPosition() const noexcept     { return seqPosition; }

private:
    juce::var getAttribute (const juce::Identifier& name, const juce::var& defaultValue) const;

    VLAudioProcessor* owner;
    VLInstrument* instrument;
    VLGroup* group;
    juce::ValueTree oscillatorTree;
    juce::ValueTree* groupTree;
    juce::ValueTree groupsTree;

    int seqLength = 0;
    int seqMode = 0;
    int seqPosition = 1;

    JUCE_DECLARE_NON_COPYABLE (VLOscillatorSound)
};
