#pragma once

#include "effects/modulators/VLModulator.h"
#include "signal/modulation/VLModulationData.h"

#include <functional>
#include <memory>
#include <vector>

class VLTagResolver;
class VLModulatorHost;

/** The modulators of one scope in the order of their nodes, published as a whole. */
struct VLModulatorSet : public std::enable_shared_from_this<VLModulatorSet>
{
    std::vector<std::shared_ptr<VLModulator>> modulators;
    std::vector<char> needsMpe; // per modulator: evaluated only while MPE is enabled
};

/** Evaluates the modulators of one scope ("global" for the sampler, "voice" for each
    voice) into modulation data, one value per binding per 64-sample slice.

    The modulators are built on the message thread, by rebuild() and whenever the
    "modulators" section it was given changes afterwards, and handed to the audio thread
    as one published set: the audio side never reads the preset tree, never allocates
    and never registers listeners. A rebuild keeps the modulator object of every
    position that still holds a node of its type, with its running state. */
class VLModulationEngine : private juce::ValueTree::Listener
{
public:
    enum Scope
    {
        globalScope = 0,
        voiceScope = 1
    };

    VLModulationEngine (VLModulatorHost* sampler, VLTagResolver* instrument);
    ~VLModulationEngine() override;

    //==============================================================================
    // Message thread

    /** Makes one modulator per child of the section whose "scope" (default "global")
        names the given scope and whose type is a modulator kind, and keeps following
        the section's changes. */
    void rebuild (const juce::ValueTree& modulatorsSection, double sampleRate, int scope);

    /** Drops every modulator and stops following the section. */
    void clear();

    /** The total number of bindings of all modulators: the slice capacity an owner
        gives the modulation data this engine fills. */
    int getNumBindings() const;

    /** The modulators as last built. */
    const std::vector<std::shared_ptr<VLModulator>>& getModulators() const  { return modulatorSet.getOwned().modulators; }

    /** Told after the modulators or any of their bindings changed, so owners can size
        their modulation data again. */
    std::function<void()> onBindingsChanged;

    //==============================================================================
    // Audio thread

    /** Adds the values of one block to the data, slice by slice, modulator by modulator,
        binding by binding, advancing every modulator by each slice's length. Slices
        beyond the data's size are not written (the owner sizes the data for its
        largest block); the modulators still advance. */
    void process (const std::shared_ptr<VLModulationData>& data, int numSamples);

    /** A voice-scope note began or was released. */
    void noteStarted();
    void noteReleased();

    /** The MIDI state the owner writes before process(). */
    VLModulationInputs inputs;

    // Kept by the owner.
    int blockSize = 0;
    int numBindings = 0;

    int getSampleRate() const noexcept  { return sampleRate; }

private:
    bool isInScope (const juce::ValueTree& child) const;
    void rebuildFromSection();
    void publish (std::vector<std::shared_ptr<VLModulator>> modulators);
    void bindingsChanged();
    void processModulators (const VLModulatorSet& set, VLModulationData& data, int numSamples);

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    VLModulatorHost* const sampler;
    VLTagResolver* const instrument;

    juce::ValueTree section;
    int scope = globalScope;
    double modulatorSampleRate = 44100.0;
    std::atomic<int> sampleRate { 0 };

    VLPublishedRecord<VLModulatorSet> modulatorSet;

    JUCE_DECLARE_NON_COPYABLE (VLModulationEngine)
};
