#pragma once

#include "engine/oscillators/VLOscillatorSound.h"
#include "engine/samples/VLSamplerSound.h"
#include "signal/realtime/VLTagIndexList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

class VLEngineHost;
class VLEffectSetting;
class VLEngineInstrument;
class VLMPESampler;

/** The engine object of one "group" node: builds the group's zones, oscillator sounds
    and effect settings from the node's children, keeps them in the children's order as
    children come and go, and holds the group's own volume, pan, tuning and tags.

    Created and destroyed by the instrument; follows its node on the thread that
    changes the tree. The audio thread reads the plain values without locks. */
class VLGroup : public juce::ValueTree::Listener
{
public:
    VLGroup (VLEngineHost* owner, VLMPESampler* sampler, VLEngineInstrument* instrument,
             const juce::ValueTree& groupTree, juce::ValueTree* groupsTree, int index);
    ~VLGroup() override;

    /** Cuts the group's zones and oscillator sounds loose when the group leaves the
        preset: players that still hold them no longer reach the group, and the
        release pool frees them on the message thread. The group itself stays valid
        for a render that is reading it right now. */
    void retire();

    /** Reads one of "volume", "modVolume", "groupPan", "groupTuning" and "tags"; other names are ignored. */
    void readProperty (const juce::Identifier& name);

    /** The zone whose node is exactly this node, or null. */
    VLSamplerSound::Ptr findSamplerSound (const juce::ValueTree& sampleNode) const;

    /** True when one of the group's zones is attached to the file. */
    bool usesWaveFile (const VLWaveCacheFile* file) const;

    void setGroupPan (float value);
    void setGroupTuning (float value);

    VLEngineHost* const owner;
    VLMPESampler* const sampler;
    VLEngineInstrument* const instrument;
    juce::ValueTree* const groupsTree;
    const int index;
    juce::ValueTree groupTree;
    juce::ValueTree effectsTree;

    std::atomic<float> volume { 1.0f };
    std::atomic<float> modVolume { 1.0f };
    std::atomic<float> groupPan { 0.0f };
    std::atomic<float> groupTuning { 0.0f };
    VLTagIndexList tagIndices;

    juce::ReferenceCountedArray<VLSamplerSound, juce::CriticalSection> samplerSounds;
    juce::ReferenceCountedArray<VLOscillatorSound, juce::CriticalSection> oscillatorSounds;
    juce::Array<std::shared_ptr<VLEffectSetting>> effectSettings;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}

    VLSamplerSound::Ptr makeSamplerSound (const juce::ValueTree& sampleNode);
    VLOscillatorSound::Ptr makeOscillatorSound (const juce::ValueTree& oscillatorNode);
    void addEffectSettings (const juce::ValueTree& effectsNode);
    void removeSamplerSound (const juce::ValueTree& sampleNode);
    void removeOscillatorSound (const juce::ValueTree& oscillatorNode);
    void removeEffectSettings (const juce::ValueTree& effectsNode);
    void addToWaitingList (const VLSamplerSound::Ptr& zone);

    bool retired = false;

    JUCE_DECLARE_NON_COPYABLE (VLGroup)
};
