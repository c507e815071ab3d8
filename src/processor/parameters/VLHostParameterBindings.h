#pragma once

#include "effects/parameters/VLAudioParameterFloat.h"
#include "signal/realtime/VLSharedSlot.h"
#include "processor/core/VLHostCallGate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/** The preset node property a host parameter mirrors. */
struct VLParameterControl
{
    juce::ValueTree node;
    juce::Identifier property;
};

/** Keeps the processor's host parameters and the loaded preset's properties equal:
    "Main Volume" and "Main Tuning" mirror the groups section, the 32 generic
    parameters the knobs and XY pads of the panel's first tab.

    It watches the preset tree (preset to host) and listens to every parameter (host
    to preset). Host changes made on the message thread are written at once; changes
    from any other thread (automation on the audio thread) only leave the latest value
    per parameter in a lock-free slot, and a message-thread timer writes them, so the
    audio thread neither allocates nor posts. Changes that arrive while the parameters
    are unbound (a preset being unloaded) or once the gate has closed do nothing. */
class VLHostParameterBindings : private juce::AudioProcessorParameter::Listener,
                                private juce::ValueTree::Listener,
                                private juce::Timer
{
public:
    static constexpr int numParameters = 34;
    static constexpr int drainIntervalMs = 20;

    /** The preset tree is watched through this handle, so a host state that replaces
        it keeps the watch. onPitchBendRangeChanged runs when the groups section's
        "pitchBendRange" changes. */
    VLHostParameterBindings (juce::AudioProcessor& processor, const juce::Array<VLAudioParameterFloat*>& parameters,
                             juce::ValueTree& presetTree, juce::UndoManager& undoManager, const VLHostCallGate& gate,
                             std::function<void()> onPitchBendRangeChanged);
    ~VLHostParameterBindings() override;

    /** Binds the parameters to the loaded preset, gives them its values and tells the
        host. Message thread. */
    void refresh (const juce::ValueTree& uiTree, const juce::ValueTree& groupsTree, float masterGain);

    /** Unbinds every parameter until the next refresh; pending host changes are dropped. */
    void clear();

    /** The bindings as last published; null or empty when unbound. Any thread, allocation-free. */
    std::shared_ptr<const std::vector<VLParameterControl>> getControls() const noexcept   { return controls.get(); }

    /** Sets a parameter's name ("name") or range ("valueType") from a control node. */
    void configureParameterFromControl (int index, const juce::ValueTree& node, const juce::Identifier& property,
                                        const juce::String& defaultName);

    /** Preset to host: the first bound parameter that mirrors this change takes it. */
    void pushTreeValueToParameter (const juce::ValueTree& node, const juce::Identifier& property);

    /** Host to preset, undoably. Message thread. */
    void applyParameterToTree (int index, float normalisedValue);

    /** Writes the host changes left by other threads. Message thread; the timer calls it. */
    void applyPendingChanges();

private:
    using ControlList = std::vector<VLParameterControl>;

    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void timerCallback() override      { applyPendingChanges(); }

    /** Starts a new binding generation: pending changes of the previous one are dropped. */
    void beginGeneration() noexcept;
    void publish (ControlList controls);

    /** Sets the parameter from a real-world value without writing it back to the preset. */
    void setParameterFromTree (int index, double value);

    juce::AudioProcessor& processor;
    const juce::Array<VLAudioParameterFloat*> parameters;
    juce::ValueTree& presetTree;
    juce::UndoManager& undoManager;
    const VLHostCallGate& gate;
    const std::function<void()> onPitchBendRangeChanged;

    // Looked up from whichever thread changed the tree; replaced whole on the message thread.
    VLSharedSlot<ControlList> controls { true };

    // Latest host value per parameter from other threads: the binding generation in the
    // high half, the normalised value's bits in the low half; 0 when none is pending.
    std::array<std::atomic<juce::uint64>, numParameters> pendingChanges {};
    std::atomic<bool> anyPending { false };
    std::atomic<juce::uint32> generation { 1 };

    // Set while the preset's value is given to the parameter, and while the host's value
    // is written into the preset, so that neither is echoed back.
    std::array<std::atomic<bool>, numParameters> settingFromTree {}, writingFromHost {};

    JUCE_DECLARE_NON_COPYABLE (VLHostParameterBindings)
};
