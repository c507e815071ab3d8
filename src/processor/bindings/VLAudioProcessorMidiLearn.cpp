#include "processor/core/VLAudioProcessor.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"

// MIDI learn: the next controller message after a learn began writes a controller binding
// into the preset's midi section. The engine reports controller messages on the message
// thread (those of the audio thread are handed over without locking), so the learn target
// and every tree write stay there.

namespace
{
struct LearnedTarget
{
    const char* level;
    const char* parameter;
};

LearnedTarget learnedTargetOf (int kind)
{
    switch (kind)
    {
        case VLAudioProcessor::learnGlobalTuning:       return { "instrument", "GLOBAL_TUNING" };
        case VLAudioProcessor::learnInstrumentVolume:   return { "instrument", "AMP_VOLUME" };
        default:                                        return { "ui", "VALUE" };
    }
}

/** Whether the binding element is a learned binding of that kind; for panel controls at
    that position (compared as var values, so a stored "3" is 3), with VALUE when asked. */
bool isLearnedBinding (const juce::ValueTree& binding, int kind, const juce::var& position, bool compareParameter)
{
    const auto target = learnedTargetOf (kind);

    if (binding[VLIds::level].toString() != target.level)
        return false;

    if (kind != VLAudioProcessor::learnPanelControl)
        return binding[VLIds::type].toString() == "amp" && binding[VLIds::parameter].toString() == target.parameter;

    const auto type = binding[VLIds::type].toString();
    return (type == "labeled_knob" || type == "control")
        && binding[VLIds::position] == position
        && (! compareParameter || binding[VLIds::parameter].toString() == target.parameter);
}
} // namespace

void VLAudioProcessor::beginMidiLearn (const juce::ValueTree& target, int kind)
{
    midiLearnTarget = target;
    midiLearnTargetKind = kind;
    notifyMidiLearnChanged();
}

void VLAudioProcessor::cancelMidiLearn()
{
    midiLearnTarget = {};
    notifyMidiLearnChanged();
}

void VLAudioProcessor::notifyMidiLearnChanged()
{
    listeners.call ([] (Listener& l) { l.midiLearnChanged(); });
}

void VLAudioProcessor::samplerControllerChanged (int channel, int controller, int value)
{
    controllerReceived (channel, controller, value);
}

void VLAudioProcessor::controllerReceived (int, int controller, int value)
{
    if (isMidiLearnActive())
    {
        if (! learnController (controller))
            return;

        cancelMidiLearn();
    }

    // The instrument has followed the learn's tree writes: a binding written just now fires too.
    instrument.applyCCBindings (controller, value);
}

bool VLAudioProcessor::learnController (int controller)
{
    const auto kind = midiLearnTargetKind;
    juce::var position;

    if (kind == learnPanelControl)
    {
        const auto index = instrument.getLearnPosition (midiLearnTarget);

        if (index < 0)
        {
            VLLogger::getInstance()->logError ("The MIDI Learn functionality was unable to find the target control. This should never happen.");
            return false;
        }

        position = index;
    }

    // One undo step for the whole learn.
    undoManager.beginNewTransaction ("MIDI Learn");

    auto midiSection = instrument.midiTree;
    auto cc = midiSection.getChildWithProperty (VLIds::number, controller);

    if (! cc.isValid())
    {
        cc = juce::ValueTree (VLIds::cc);
        cc.setProperty (VLIds::number, controller, nullptr);
        midiSection.appendChild (cc, &undoManager);
    }

    juce::ValueTree binding;

    for (const auto& child : cc)
    {
        if (child.hasType (VLIds::binding) && isLearnedBinding (child, kind, position, true))
        {
            binding = child;
            break;
        }
    }

    if (! binding.isValid())
    {
        const auto target = learnedTargetOf (kind);
        binding = juce::ValueTree (VLIds::binding);
        binding.setProperty (VLIds::level, target.level, &undoManager);
        binding.setProperty (VLIds::type, kind == learnPanelControl ? "control" : "amp", &undoManager);
        binding.setProperty (VLIds::parameter, target.parameter, &undoManager);

        if (kind == learnPanelControl)
        {
            binding.setProperty (VLIds::position, position.toString(), &undoManager);
        }
        else if (kind == learnGlobalTuning)
        {
            binding.setProperty (VLIds::translation, "linear", &undoManager);
            binding.setProperty (VLIds::translationOutputMin, "-12.0", &undoManager);
            binding.setProperty (VLIds::translationOutputMax, "12", &undoManager);
        }

        cc.appendChild (binding, &undoManager);
    }

    // Outside the undo history, so a repeated learn follows a changed control range.
    binding.setProperty (VLIds::translation, "linear", nullptr);

    if (kind != learnGlobalTuning)
    {
        binding.setProperty (VLIds::translationOutputMin, midiLearnTarget.getProperty (VLIds::minValue, 0), nullptr);
        binding.setProperty (VLIds::translationOutputMax, midiLearnTarget.getProperty (VLIds::maxValue, 1), nullptr);
    }

    // What the controller then changes is an undo step of its own.
    undoManager.beginNewTransaction();
    return true;
}

juce::Array<VLAudioProcessor::MidiBindingEntry> VLAudioProcessor::getMidiBindingsForControl (int kind, const juce::ValueTree& target) const
{
    juce::var position;

    if (kind == learnPanelControl)
    {
        const auto index = instrument.uiTree.getChildWithName (VLIds::tab).indexOf (target);

        if (index < 0)
            return {};

        position = index;
    }

    juce::Array<MidiBindingEntry> entries;
    const auto& midiSection = instrument.midiTree;

    for (int ccIndex = 0; ccIndex < midiSection.getNumChildren(); ++ccIndex)
    {
        const auto cc = midiSection.getChild (ccIndex);
        const auto number = (int) cc.getProperty (VLIds::number, -1);

        if (! cc.hasType (VLIds::cc) || number < 0)
            continue;

        int bindingIndex = 0;

        for (const auto& binding : cc)
        {
            if (! binding.hasType (VLIds::binding))
                continue;

            if (isLearnedBinding (binding, kind, position, false))
                entries.add ({ ccIndex, bindingIndex, number });

            ++bindingIndex;
        }
    }

    return entries;
}

void VLAudioProcessor::removeMidiBinding (const MidiBindingEntry& entry)
{
    auto cc = instrument.midiTree.getChild (entry.ccIndex);

    if (cc.isValid())
        cc.removeChild (entry.bindingIndex, &undoManager);
}
