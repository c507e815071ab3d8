#pragma once

#include "foundation/bindings/VLBinding.h"
#include "foundation/threads/VLPublishedRecord.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

class VLTagResolver;
class VLModulatorHost;

/** The MIDI state a modulation engine hands to its modulators once per block. */
struct VLModulationInputs
{
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;

    bool mpeEnabled = false;
    int timbre = 8192;   // 14-bit, after the user's curve
    int pressure = 8192; // 14-bit, after the user's curve
    float velocity = 0.0f;
    int midiChannel = 1;
    float ccTable[numChannels][numControllers] {}; // 0..1 by channel and controller
};

/** The bindings of one modulator, published as a whole when its node's "binding"
    children change, so the audio thread always walks one complete list. */
struct VLModulatorBindingList : public std::enable_shared_from_this<VLModulatorBindingList>
{
    juce::OwnedArray<VLBinding> bindings;
};

/** Base of every modulator: a control-rate source whose value reaches parameters
    through the bindings of its preset node.

    Threads: construction, setValueTree, setSampleRate and the node callbacks run on the
    message thread; every other call is the audio thread's. Kinds therefore keep what
    the message thread writes in atomics and take it over on the audio side, and the
    binding list is replaced as a whole, never edited in place. */
class VLModulator : public juce::ValueTree::Listener
{
public:
    ~VLModulator() override;

    virtual void setSampleRate (double /*newSampleRate*/) {}
    virtual void noteStarted() {}
    virtual void noteReleased() {}
    virtual void retrigger() {}

    /** Advances one sample and computes the value. */
    virtual float getNextValue() { return 0.0f; }

    /** The value now, with the amount applied. */
    virtual float getCurrentValue() { return 1.0f; }

    /** Points the modulator at a node and reads all of its attributes. Bindings are
        parsed again only when the node differs from the current one; later edits of
        the "binding" children re-parse them by themselves. */
    virtual void setValueTree (const juce::ValueTree& newNode) { watchNode (newNode); }

    /** Advances without computing values. */
    virtual void skipSamples (int /*numSamples*/) {}

    /** Takes what the kind reads from the engine's MIDI state, once per block. */
    virtual void readInputs (const VLModulationInputs& /*inputs*/) {}

    const juce::String& getTypeName() const noexcept    { return typeName; }
    const juce::ValueTree& getNode() const noexcept     { return node; }

    /** Any thread; allocates nothing. */
    std::shared_ptr<const VLModulatorBindingList> getBindings() const noexcept { return bindingList.load(); }

    /** Message thread. */
    int getNumBindings() const noexcept { return bindingList.getOwned().bindings.size(); }

    /** Deletes the bindings and makes one per "binding" child of the node, each reading
        and watching its element, with the kind's input range. Message thread. */
    void rebuildBindings();

    /** Told on the message thread after the bindings were rebuilt. */
    std::function<void()> onBindingsChanged;

    std::atomic<bool> trigger { false };

protected:
    VLModulator (juce::String kindName, VLTagResolver* instrument, double inputMin, double inputMax);

    /** Listens to the node; when it is a different node than before, rebuilds the
        bindings. Returns whether the node changed. */
    bool watchNode (const juce::ValueTree& newNode);

    VLTagResolver* const instrument;

private:
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    juce::String typeName;
    juce::ValueTree node;
    const double bindingInputMin, bindingInputMax;
    VLPublishedRecord<VLModulatorBindingList> bindingList;

    JUCE_DECLARE_NON_COPYABLE (VLModulator)
};
