/*
 * Each writer here finds its elements by index or by tag, then asks VLBindingTargets which
 * attribute the binding's parameter stands for and how to convert the value. A parameter without a
 * target leaves the tree as it is. The instrument, group and bus writers share applyEffectBinding
 * for the effects they select. Two kinds of instrument binding act on the processor's sequence
 * manager instead of the tree: sequence starts and stops, and ALL_NOTES_OFF. The event passed
 * along decides the undo manager, and for notes also the pitch, name and position of a sequence.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/bindings/VLBindingTargets.h"
#include "processor/core/VLAudioProcessor.h"

// The writers that turn a binding's translated value into attribute writes on the
// elements it selects: the instrument, its groups, its buses, single effects,
// modulators and tags; and the sequence starts of "note_sequence" bindings.

namespace
{
// The tag, instrument and group writers treat these two types alike; applyBusBinding accepts amp
// alone.
bool isAmpOrGeneral (const VLBindingSettings& binding) noexcept
{
    return binding.type == VLBindingType::amp || binding.type == VLBindingType::general;
}

// A ValueTree is a handle to shared data, so writing through this by-value copy changes the real
// element. With a null undo manager the write can't be undone.
void write (juce::ValueTree element, const VLBindingTarget& target, const juce::var& value, juce::UndoManager* undo)
{
    element.setProperty (target.attribute, target.convert (value), undo);
}

// An empty wanted list matches nothing, so a binding without tags selects no group this way.
bool containsAny (const VLTagIndexList& own, const VLBindingTagList& wanted) noexcept
{
    for (const auto tagIndex : wanted)
        if (own.contains (tagIndex))
            return true;

    return false;
}
} // namespace

// Elements keep tag names in their attribute while bindings hold tag indices, so each index is
// turned into a name through getTag before comparing. An index without a tag is skipped, and an
// empty list gives false.
bool VLInstrument::nodeHasAnyTag (const juce::ValueTree& element, const VLBindingTagList& tagIndices) const
{
    juce::StringArray names;
    names.addTokens (element[VLIds::tags].toString(), ",", "\"");
    // "pad, lead" splits into "pad" and " lead"; without the trim the second would not match a tag
    // named "lead".
    names.trim();

    for (const auto tagIndex : tagIndices)
        if (const auto* tag = getTag (tagIndex))
            if (names.contains (tag->name))
                return true;

    return false;
}

//==============================================================================
void VLInstrument::applyEffectBinding (const VLBindingSettings& binding, const juce::var& value,
                                       juce::ValueTree element, BindingEvent event)
{
    // An index lookup that finds nothing arrives here as an invalid tree, which has no type and so
    // stops at this test. Callers rely on that and pass their result on unchecked.
    if (! element.hasType (VLIds::effect))
        return;

    // The target depends on the effect's own type as well as the parameter, so one binding that
    // selects several effects by tag may write some and leave others alone.
    if (const auto* target = VLBindingTargets::forEffect (element[VLIds::type].toString(), binding.parameter))
        write (element, *target, value, undoManagerFor (event));
}

void VLInstrument::applyModulatorBinding (const VLBindingSettings& binding, const juce::var& value,
                                          juce::ValueTree element, BindingEvent event)
{
    // Modulators come in several element types, so validity is tested here and the type goes into
    // the target lookup instead.
    if (! element.isValid())
        return;

    if (const auto* target = VLBindingTargets::forModulator (element.getType(), binding.parameter))
        write (element, *target, value, undoManagerFor (event));
}

void VLInstrument::applyTagBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    if (binding.identifier.isEmpty() || ! isAmpOrGeneral (binding))
        return;

    // The tag is looked up by name on each call, so the binding holds no index that could go stale
    // when the tags change.
    const auto* tag = getTag (findTag (binding.identifier));

    if (tag == nullptr)
    {
        VLLogger::getInstance()->logDebug ("Couldn't find tag: " + binding.identifier);
        return;
    }

    // The tag's own element: with two elements of one name, tag indices and element
    // positions part ways.
    if (const auto* target = VLBindingTargets::forTag (binding.parameter))
        write (tag->node, *target, value, undoManagerFor (event));
}

//==============================================================================
void VLInstrument::applyInstrumentBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    // Sequences are started on whichever thread the event came on; everything else
    // writes the tree, which note events leave to the message thread.
    if (binding.type == VLBindingType::noteSequence)
    {
        playSequenceBinding (binding, value, event);
        return;
    }

    // This is a command rather than an attribute: the value is ignored, so a translated 0 stops
    // the sequences just as 1 does. It has to return before the tree writing below, because note
    // events reach this point on the audio thread.
    if (isAmpOrGeneral (binding) && binding.parameter == VLBindingParameter::ALL_NOTES_OFF)
    {
        if (processor != nullptr)
            processor->sequenceManager.stopAll();
        return;
    }

    const auto undo = undoManagerFor (event);

    if (isAmpOrGeneral (binding))
    {
        // The instrument-wide values are attributes of the groups section, which is where
        // readGlobalProperties reads them.
        if (const auto* target = VLBindingTargets::forInstrument (binding.parameter))
            write (groupsTree, *target, value, undo);
    }
    else if (binding.type == VLBindingType::effect)
    {
        // Tags win over the index: effectIndex is used when the binding names no effect tags.
        if (binding.effectTags.isEmpty())
        {
            applyEffectBinding (binding, value, getChildOfTypeAtIndex (effectsTree, VLIds::effect, binding.effectIndex), event);
            return;
        }

        for (const auto& effect : effectsTree)
            if (effect.hasType (VLIds::effect) && nodeHasAnyTag (effect, binding.effectTags))
                applyEffectBinding (binding, value, effect, event);
    }
    else if (binding.type == VLBindingType::modulator)
    {
        if (binding.modulatorTags.isEmpty())
        {
            // modulatorIndex is a plain child position in the section; out of range, getChild
            // returns an invalid tree and applyModulatorBinding does nothing.
            applyModulatorBinding (binding, value, modulatorsTree.getChild (binding.modulatorIndex), event);
            return;
        }

        for (const auto& modulator : modulatorsTree)
            if (nodeHasAnyTag (modulator, binding.modulatorTags))
                applyModulatorBinding (binding, value, modulator, event);
    }
}

// Starts or stops one sequence through the sequence manager, or writes its rate. Apart from RATE
// this may run on the audio thread, called straight from handleNoteBindings, so tree writes must
// stay inside the RATE branch.
void VLInstrument::playSequenceBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    if (binding.seqIndex < 0)
        return;

    if (binding.parameter == VLBindingParameter::RATE)
    {
        // A tree write: notes hand it to the message thread through the queue.
        const auto sequence = getChildOfTypeAtIndex (noteSequencesTree, VLIds::sequence, binding.seqIndex);

        if (sequence.isValid())
            juce::ValueTree (sequence).setProperty (VLIds::rate, value, undoManagerFor (event));
        return;
    }

    auto sequence = noteSequences.getSequence (binding.seqIndex);

    if (sequence == nullptr || processor == nullptr)
        return;

    // "on" starts and "off" stops whatever the event. Any other behaviour follows the key: a
    // note-on starts, a note-off stops, and a control or controller starts.
    const auto start = binding.seqTriggerBehavior == VLBindingSeqTriggerBehavior::on
                    || (binding.seqTriggerBehavior != VLBindingSeqTriggerBehavior::off
                        && event.source != BindingSource::noteOff);

    // Without a key the note comes from the binding's translationValue, held to the MIDI range:
    // 200 becomes 127.
    const auto note = event.isNote() ? event.sourceNumber : juce::jlimit (0, 127, (int) binding.translationValue);
    // For notes the name is made from the note number and sequence index, which are the same at
    // note-off as at note-on, so the release can address the player its press started. Other
    // sources use the identifier set on the binding.
    const auto name = event.isNote() ? VLSequenceName::ofNoteSequence (event.sourceNumber, binding.seqIndex)
                                     : VLSequenceName::of (binding.seqPlayerIdentifier);

    // A negative root note means a fixed transposition. Otherwise the distance from the root
    // counts: with root 60, note 64 gives +4 and note 57 gives -3.
    const auto transpose = binding.seqTransposeWithRootNote < 0 ? binding.seqTranspose
                                                                : note - binding.seqTransposeWithRootNote;

    // Blends between full velocity and the incoming value. Tracking 0 gives 1.0, tracking 1 gives
    // the value itself, and tracking 0.5 with a value of 0.4 gives 0.2 + 0.5 = 0.7.
    const auto tracking = (double) binding.seqTrackMidiInputVelocity;
    const auto velocity = (float) (tracking * parseNumber (value) + (1.0 - tracking));

    processor->sequenceManager.addSequence (std::move (sequence), start, name, binding.seqPlaybackRate, transpose,
                                            velocity, binding.seqLoopMode, event.samplePosition,
                                            binding.seqFollowGlobalTempo);
}

//==============================================================================
void VLInstrument::applyGroupBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    const auto undo = undoManagerFor (event);

    for (int i = 0; i < groups.size(); ++i)
    {
        // Index and tags add up: one binding can reach the group at groupIndex and also every
        // group that shares a tag with it.
        const auto selected = i == binding.groupIndex
                           || (! binding.groupTags.isEmpty() && containsAny (groups.getUnchecked (i)->tagIndices, binding.groupTags));

        if (! selected)
            continue;

        // Groups and their elements are paired by position, so the order of the groups list must
        // match that of the group elements.
        auto element = getChildOfTypeAtIndex (groupsTree, VLIds::group, i);

        if (! element.isValid())
            continue;

        if (isAmpOrGeneral (binding))
        {
            const auto* target = VLBindingTargets::forGroup (binding.parameter);

            // The target depends on the parameter alone, so if this group has none, no later group
            // would either.
            if (target == nullptr)
                return;

            write (element, *target, value, undo);

            // Such a target is written on the first selected group and the walk ends: if tags
            // select groups 1 and 3, group 1 alone gets the value.
            if (target->firstGroupOnly)
                return;
        }
        else if (binding.type == VLBindingType::effect && (binding.effectIndex >= 0 || ! binding.effectTags.isEmpty()))
        {
            // A group without an effects section gets an empty one here, under the same undo
            // manager as the write. The condition above keeps bindings that select no effect from
            // adding one.
            auto effects = element.getOrCreateChildWithName (VLIds::effects, undo);

            if (binding.effectTags.isEmpty())
            {
                applyEffectBinding (binding, value, getChildOfTypeAtIndex (effects, VLIds::effect, binding.effectIndex), event);
                // Moves on instead of returning, so each selected group gets the write on its own
                // effect at this index.
                continue;
            }

            for (const auto& effect : effects)
                if (effect.hasType (VLIds::effect) && nodeHasAnyTag (effect, binding.effectTags))
                    applyEffectBinding (binding, value, effect, event);
        }
    }
}

// Buses are chosen by index alone, and so are their effects: tags play no part here. A bus without
// an effects section is left without one, unlike a group.
void VLInstrument::applyBusBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    auto bus = getChildOfTypeAtIndex (busesTree, VLIds::bus, binding.busIndex);

    if (! bus.isValid())
        return;

    if (binding.type == VLBindingType::amp)
    {
        if (const auto* target = VLBindingTargets::forBus (binding.parameter))
            write (bus, *target, value, undoManagerFor (event));
    }
    else if (binding.type == VLBindingType::effect)
    {
        const auto effects = bus.getChildWithName (VLIds::effects);

        if (effects.isValid())
            applyEffectBinding (binding, value, getChildOfTypeAtIndex (effects, VLIds::effect, binding.effectIndex), event);
    }
}
