/*
 * Translated values meet in applyTranslatedBinding, which picks the writer by level. Controllers
 * and panel controls get there at once through applyBinding. Notes arrive on the audio thread,
 * where handleNoteBindings translates them, runs sequence starts and stops itself and queues the
 * rest. applyQueuedNoteBindingWrites later empties that queue and sends each entry down the same
 * path. Entries carry the load count they were made under, so those from before a newer load are
 * discarded.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/bindings/VLBindingTargets.h"

// Applying bindings: the one path every binding takes (translation, then the writer of
// its level), the controller, panel-node and note entries into it, and the writer for
// the midi level, which edits the elements of other bindings.

namespace
{
bool isInstrumentNoteSequence (const VLBindingSettings& binding) noexcept
{
    return binding.level == VLBindingLevel::instrument && binding.type == VLBindingType::noteSequence;
}

/** What a note binding does on the audio thread itself: sequence starts and stops,
    which act on pooled players. Everything else writes the preset tree. */
bool actsOnAudioThread (const VLBindingSettings& binding) noexcept
{
    // RATE is the exception among sequence parameters: playSequenceBinding writes it to the tree,
    // so it has to go through the queue.
    if (isInstrumentNoteSequence (binding))
        return binding.parameter != VLBindingParameter::RATE;

    // This must agree with the ALL_NOTES_OFF test in applyInstrumentBinding. A binding let through
    // here but not caught there would write the tree from the audio thread.
    return binding.level == VLBindingLevel::instrument && binding.parameter == VLBindingParameter::ALL_NOTES_OFF
        && (binding.type == VLBindingType::amp || binding.type == VLBindingType::general);
}
} // namespace

juce::UndoManager* VLInstrument::undoManagerFor (BindingEvent event) const noexcept
{
    // A note fires its bindings on every key press; undo is for the player's own edits.
    return event.isNote() ? nullptr : undoManager;
}

// inputMin and inputMax give the range the raw value lies in, which translateValue needs: 0 to 127
// for controllers, the control's own limits for knobs. A disabled binding does nothing.
void VLInstrument::applyBinding (const VLBinding& binding, const juce::var& value, double inputMin, double inputMax,
                                 BindingSource source, int sourceNumber, int samplePosition)
{
    // One reading of the settings serves the enabled test, the translation and the write, so all
    // three agree.
    const auto settings = binding.getSettings();

    if (! settings->enabled)
        return;

    const auto translated = settings->translateValue (parseNumber (value), inputMin, inputMax);
    VLLogger::getInstance()->logDebug ("Translation: " + value.toString() + " ----> " + translated.toString());
    applyTranslatedBinding (*settings, translated, { source, sourceNumber, samplePosition });
}

void VLInstrument::applyTranslatedBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    switch (binding.level)
    {
        case VLBindingLevel::bus:           applyBusBinding (binding, value, event); break;
        case VLBindingLevel::group:         applyGroupBinding (binding, value, event); break;
        case VLBindingLevel::instrument:    applyInstrumentBinding (binding, value, event); break;
        case VLBindingLevel::midi:          applyMidiBinding (binding, value, event); break;
        case VLBindingLevel::tag:           applyTagBinding (binding, value, event); break;
        case VLBindingLevel::ui:            applyUiBinding (binding, value, event); break;
        default:                            break;
    }
}

void VLInstrument::applyCCBindings (int controller, int value)
{
    // Most controllers have no bindings: found without making the empty list getCCBindings
    // would. The list is shared, so a binding added by one of these writes leaves this walk intact.
    const auto found = ccBindings.find (controller);

    if (found == ccBindings.end())
        return;

    // This copy keeps the list alive on its own. The iterator must not be used after this, because
    // rebuildMidiBindings clears ccBindings and that would invalidate it.
    const auto bindings = found->second;

    for (auto* binding : *bindings)
        applyBinding (*binding, value, 0.0, 127.0, BindingSource::midiController, controller, 0);
}

// Runs the bindings directly below a panel node, such as a button state or one axis of an XY pad.
// Children of other types are passed over.
void VLInstrument::applyNodeBindings (const juce::ValueTree& node, float value, float minValue, float maxValue)
{
    for (const auto& child : node)
    {
        if (! child.hasType (VLIds::binding))
            continue;

        // While reapplyControlValues runs, bindings with triggerOnLoad set to false are held back;
        // a missing attribute counts as true.
        if (reapplyingControlValues && ! (bool) child.getProperty (VLIds::triggerOnLoad, true))
            continue;

        // The binding is built from its element on each call and dropped afterwards, so an edit to
        // the element counts from the next change on.
        VLBinding binding (this);
        binding.setTree (child);

        applyBinding (binding, (double) value, minValue, maxValue, BindingSource::uiControl, 0, 0);
    }
}

// A button's value is the index of its current state, and that state's bindings alone run. An
// index with no matching state runs nothing.
void VLInstrument::applyButtonStateBindings (const juce::ValueTree& button)
{
    const auto stateIndex = (int) button[VLIds::value];
    int numStates = 0;

    for (const auto& child : button)
        numStates += child.hasType (VLIds::state) ? 1 : 0;

    const auto state = getChildOfTypeAtIndex (button, VLIds::state, stateIndex);

    // The state index is the input value and the last index the top of its range: with three
    // states, state 1 arrives as 1 in 0 to 2.
    if (state.isValid())
        applyNodeBindings (state, (float) stateIndex, 0.0f, (float) (numStates - 1));
}

// Calls the property listener by hand for each stored control value, because setting a ValueTree
// property to the value it already has sends no notification. Controls without a stored value are
// passed over.
void VLInstrument::reapplyControlValues()
{
    // The flag is restored on every way out of the method; applyNodeBindings reads it to honour
    // triggerOnLoad.
    const juce::ScopedValueSetter<bool> reapplying (reapplyingControlValues, true);

    // XY pads keep their position in "xValue" and "yValue" rather than "value".
    for (const auto& tab : uiTree)
    {
        for (const auto& control : tab)
        {
            for (const auto& property : { VLIds::value, VLIds::xValue, VLIds::yValue })
            {
                if (control.hasProperty (property))
                {
                    // The listener takes a non-const reference, so it gets a copy of the handle,
                    // which still refers to the same element.
                    auto element = control;
                    valueTreePropertyChanged (element, property);
                }
            }
        }
    }
}

//==============================================================================
void VLInstrument::applyMidiBinding (const VLBindingSettings& binding, const juce::var& value, BindingEvent event)
{
    // midiElementIndex counts children of every type in the section, so the cases that use this
    // element check its type before touching it.
    const auto element = midiTree.getChild (binding.midiElementIndex);

    switch (binding.type)
    {
        case VLBindingType::ccBinding:
            if (element.hasType (VLIds::cc))
                applyToBindingNode (binding, value, element.getChild (binding.bindingIndex), event);
            break;

        case VLBindingType::noteBinding:
            if (element.hasType (VLIds::note))
                applyToBindingNode (binding, value, element.getChild (binding.bindingIndex), event);
            break;

        case VLBindingType::note:
            // The instrument hears the change and reads the mapping again.
            if (element.hasType (VLIds::note) && binding.parameter == VLBindingParameter::ENABLED)
                juce::ValueTree (element).setProperty (VLIds::enabled, (bool) value, undoManagerFor (event));
            break;

        case VLBindingType::velocityBinding:
        {
            // Velocity bindings are looked up in the first velocity element; midiElementIndex is
            // not used for them.
            const auto velocity = midiTree.getChildWithName (VLIds::velocity);

            if (velocity.isValid())
                applyToBindingNode (binding, value, velocity.getChild (binding.bindingIndex), event);
            break;
        }

        default:
            break;
    }
}

// Lets one binding edit an attribute of another. bindingIndex is a child position, so a child that
// isn't a binding, or an index out of range, ends here.
void VLInstrument::applyToBindingNode (const VLBindingSettings& binding, const juce::var& value,
                                       juce::ValueTree element, BindingEvent event)
{
    if (! element.hasType (VLIds::binding))
        return;

    if (const auto* target = VLBindingTargets::forBindingNode (binding.parameter))
        element.setProperty (target->attribute, target->convert (value), undoManagerFor (event));
}

//==============================================================================
void VLInstrument::handleNoteOnBindings (int note, float velocity, int samplePosition) noexcept
{
    handleNoteBindings (note, velocity, samplePosition, BindingSource::noteOn);
}

void VLInstrument::handleNoteOffBindings (int note, float velocity, int samplePosition) noexcept
{
    handleNoteBindings (note, velocity, samplePosition, BindingSource::noteOff);
}

// Runs on the audio thread for both note-on and note-off. Each enabled mapping that reacts to the
// event and covers the note has its bindings translated from a velocity in 0 to 1, then run at
// once or queued.
void VLInstrument::handleNoteBindings (int note, float velocity, int samplePosition, BindingSource source) noexcept
{
    // The published list, its mappings and their bindings' readings stay alive while held
    // here; none of them is freed by this thread when it lets go.
    const auto mappings = noteMappings.get();

    if (mappings == nullptr)
        return;

    const BindingEvent event { source, note, samplePosition };
    // Taken once, so all writes from this event carry the same stamp. If the count has moved on by
    // the time the queue is drained, they are thrown away instead of landing in another preset.
    const auto currentLoad = loadCount.load (std::memory_order_acquire);

    for (const auto& mapping : *mappings)
    {
        const auto reacts = source == BindingSource::noteOn ? mapping->reactsToNoteOn : mapping->reactsToNoteOff;

        if (! mapping->enabled || ! reacts || ! mapping->covers (note))
            continue;

        for (auto* binding : mapping->bindings)
        {
            auto settings = binding->getSettings();

            if (! settings->enabled)
                continue;

            auto translated = settings->translateValue ((double) velocity, 0.0, 1.0);

            if (actsOnAudioThread (*settings))
            {
                applyInstrumentBinding (*settings, translated, event);
                continue;
            }

            // A push that fails loses the write. The audio thread neither waits nor logs; it
            // counts the loss for applyQueuedNoteBindingWrites to report.
            if (! noteBindingWrites.push ({ std::move (settings), std::move (translated), event, currentLoad }))
                droppedNoteBindingWrites.fetch_add (1, std::memory_order_relaxed);
        }
    }
}

void VLInstrument::applyQueuedNoteBindingWrites()
{
    // The counter keeps growing and is compared with the last reported figure: at 7 with 4 already
    // reported, the message says 3.
    const auto dropped = droppedNoteBindingWrites.load (std::memory_order_relaxed);

    if (dropped != reportedDroppedNoteBindingWrites)
    {
        VLLogger::getInstance()->logError ("applyQueuedNoteBindingWrites(): " + juce::String (dropped - reportedDroppedNoteBindingWrites)
                                           + " note binding writes were lost: too many notes at once.");
        reportedDroppedNoteBindingWrites = dropped;
    }

    NoteBindingWrite write;

    while (noteBindingWrites.pop (write))
    {
        // The count is read again for each entry, so a load set off by one write also discards the
        // entries queued before it.
        if (write.loadCount == loadCount.load (std::memory_order_acquire))
            applyTranslatedBinding (*write.binding, write.value, write.event);

        // Releases the settings and value held by this entry before the next pop, and after the
        // last one.
        write = {};
    }
}
