/*
 * rebuildMidiBindings reads the whole section and readNoteMapping a single note element; both use
 * readNoteMappingInto. Note mappings are copied on write: the published list is copied, the copy
 * changed and then swapped in, so a reader on the audio thread keeps a consistent list. Velocity
 * bindings are likewise built aside and replaced. Controller lists sit in a map that is cleared
 * and refilled in place, with each list shared so that a holder keeps its own.
 */
#include "processor/instrument/VLInstrument.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/core/VLAudioProcessor.h"

#include <algorithm>

// The tables built from the midi section: velocity bindings, controller bindings
// and note mappings, and the swallow test the audio thread asks of the mappings.

std::unique_ptr<VLBinding> VLInstrument::makeBinding (const juce::ValueTree& element, double inputMin, double inputMax)
{
    auto binding = std::make_unique<VLBinding> (this);
    binding->setTree (element);
    binding->setInputRange (inputMin, inputMax);
    return binding;
}

// release() passes each binding to the list, which owns it from then on.
void VLInstrument::addBindingsOf (const juce::ValueTree& element, BindingList& list, double inputMin, double inputMax)
{
    for (const auto& child : element)
        if (child.hasType (VLIds::binding))
            list.add (makeBinding (child, inputMin, inputMax).release());
}

// The message goes to the log and, if there is a file manager, to its loading messages as well.
void VLInstrument::reportMidiSectionError (const juce::String& text)
{
    VLLogger::getInstance()->logDebug (text);

    if (auto* fileManager = getFileManager())
        fileManager->addLoadingMessage (text);
}

void VLInstrument::rebuildMidiBindings()
{
    // Built aside and swapped in: a player or the audio callback may be reading the current ones.
    auto newVelocityBindings = std::make_shared<BindingList>();
    const auto published = noteMappings.get();
    // This copies the list of pointers, not the mappings, so untouched mappings are shared between
    // the old and the new list.
    auto mappings = published != nullptr ? *published : NoteMappingList();
    auto mappingsChanged = false;
    ccBindings.clear();

    for (const auto& element : midiTree)
    {
        if (element.hasType (VLIds::velocity))
        {
            addBindingsOf (element, *newVelocityBindings, 0.0, 1.0);
        }
        else if (element.hasType (VLIds::cc))
        {
            const auto number = (float) parseNumber (element.getProperty (VLIds::number, 0));

            // Written as a negated range so that NaN, which fails both comparisons, is rejected
            // too. Fractions are cut off below: 7.9 becomes controller 7.
            if (! (number >= 0.0f && number <= 127.0f))
            {
                reportMidiSectionError ("Invalid CC Number " + juce::String (number) + " in MIDI bindings.");
                continue;
            }

            // A later "cc" element with the same number replaces the earlier one's bindings.
            auto list = std::make_shared<BindingList>();
            addBindingsOf (element, *list, 0.0, 1.0);
            ccBindings[(int) number] = std::move (list);
        }
        else if (element.hasType (VLIds::note))
        {
            // The read must stay on the left of the ||. The other way round, the first success
            // would skip the reading of every later note element.
            mappingsChanged = readNoteMappingInto (element, mappings) || mappingsChanged;
        }
    }

    // Replaced even when the new list is empty, so bindings removed from the section stop
    // applying.
    velocityBindings.replace (std::move (newVelocityBindings));

    if (mappingsChanged)
        noteMappings.replace (std::make_shared<const NoteMappingList> (std::move (mappings)));
}

void VLInstrument::readNoteMapping (const juce::ValueTree& noteElement)
{
    const auto published = noteMappings.get();
    auto mappings = published != nullptr ? *published : NoteMappingList();

    if (readNoteMappingInto (noteElement, mappings))
        noteMappings.replace (std::make_shared<const NoteMappingList> (std::move (mappings)));
}

// Returns true if the list was changed and needs publishing. Bad input is reported before anything
// is touched, so an element that can't be read leaves its earlier mapping in place.
bool VLInstrument::readNoteMappingInto (const juce::ValueTree& noteElement, NoteMappingList& mappings)
{
    const auto eventType = noteElement.getProperty (VLIds::eventType, "any").toString();

    if (eventType != "note_on" && eventType != "note_off" && eventType != "any")
    {
        reportMidiSectionError ("Invalid eventType " + eventType + " in MIDI bindings.");
        return false;
    }

    // One note, or a range "low-high"; every "-" splits, so "72-60" is a range that matches nothing.
    const auto noteText = noteElement[VLIds::note].toString();
    const auto pieces = juce::StringArray::fromTokens (noteText, "-", "");
    // "60-72" gives "60" as the low end and "72" as the high end; a single note is used for both
    // ends.
    const auto lowNote = parseNoteValue (pieces.size() < 2 ? noteText : pieces[0]);
    const auto highNote = parseNoteValue (pieces.size() < 2 ? noteText : pieces[1]);

    if (! juce::isPositiveAndBelow (lowNote, 128) || ! juce::isPositiveAndBelow (highNote, 128))
    {
        reportMidiSectionError ("Invalid MIDI Note " + noteText + " in MIDI bindings.");
        return false;
    }

    // The id ties an element to its mapping, so reading the element again replaces that mapping
    // instead of adding a second one.
    const auto uid = noteElement[VLIds::_uid].toString();
    const auto existing = std::find_if (mappings.begin(), mappings.end(),
                                        [&uid] (const auto& mapping) { return mapping->uid == uid; });

    // A fresh mapping is filled in even when one exists, because the audio thread may be reading
    // the old one through the published list.
    auto mapping = std::make_shared<MIDINoteMapping>();

    if (existing != mappings.end())
    {
        mapping->uid = uid;
    }
    else
    {
        mapping->uid = createRandomId();
        // The new id is stored on the element, outside undo, so that the next reading finds this
        // mapping.
        juce::ValueTree (noteElement).setProperty (VLIds::_uid, mapping->uid, nullptr);
    }

    addBindingsOf (noteElement, mapping->bindings, 0.0, 1.0);
    // Each flag excludes the opposite event type, so "any" sets both.
    mapping->reactsToNoteOn = eventType != "note_off";
    mapping->reactsToNoteOff = eventType != "note_on";
    mapping->lowNote = lowNote;
    mapping->highNote = highNote;
    mapping->swallowNotes = noteElement.getProperty (VLIds::swallowNotes, false);
    mapping->enabled = noteElement.getProperty (VLIds::enabled, true);

    // Replacing in place keeps the mapping's position, and with it the order in which
    // handleNoteBindings runs the mappings.
    if (existing != mappings.end())
        *existing = std::move (mapping);
    else
        mappings.push_back (std::move (mapping));

    return true;
}

// One enabled swallowing mapping that covers the note is enough. A mapping for "note_off" alone
// doesn't swallow, and before a list is published no note is swallowed.
bool VLInstrument::shouldSwallowNote (int note) const noexcept
{
    const auto mappings = noteMappings.get();

    if (mappings == nullptr)
        return false;

    return std::any_of (mappings->begin(), mappings->end(), [note] (const auto& mapping)
    {
        return mapping->enabled && mapping->swallowNotes && mapping->reactsToNoteOn && mapping->covers (note);
    });
}

// The result is not null. With create the new list is stored, so bindings added to it take effect;
// without it the caller gets a detached empty list and the map stays as it was.
VLInstrument::SharedBindingList VLInstrument::getCCBindings (int controllerNumber, bool create)
{
    if (const auto found = ccBindings.find (controllerNumber); found != ccBindings.end())
        return found->second;

    auto list = std::make_shared<BindingList>();

    if (create)
        ccBindings[controllerNumber] = list;

    return list;
}
