/*
 * Turns a MIDI file into a sequence tree of notes whose positions and lengths are counted in
 * steps. importFile loads and parses the file, importMidi checks it and picks the first track with
 * a sounding note, and importTrack walks that track, pairing starts and ends. Started notes wait
 * in openNotes, with a flag per key in sounding, until addNoteToSequence writes them out. Failures
 * come back as a message and success as an empty string, and noteSequences is changed just at the
 * very end, after all checks have passed.
 */
#include "ui/browser/sequences/VLMidiSequenceImport.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/ids/VLIds.h"
#include "foundation/logging/VLLogger.h"

#include <cmath>
#include <limits>

namespace
{
/** A note-on or note-off whose key fits the 128 keys. A damaged file can carry a key byte
    of 128 or more; such an event is no note at all. */
bool isNoteEvent (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    // The mask drops the channel, so 0x93 counts as 0x90 and notes from all channels are treated
    // alike.
    const auto status = data[0] & 0xf0;
    return message.getRawDataSize() >= 3 && (status == 0x80 || status == 0x90) && data[1] < 128;
}

// By the MIDI standard a note-on with velocity 0 is a note-off: the bytes 90 3C 00 end key 60. The
// size test in isNoteEvent comes first, so the velocity byte is read just when it exists.
bool isSoundingNoteOn (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    return isNoteEvent (message) && (data[0] & 0xf0) == 0x90 && data[2] != 0;
}

// Skips tracks that hold nothing but tempo or other events. The result points into the MidiFile,
// which must outlive it, and later tracks with notes are not imported.
const juce::MidiMessageSequence* findFirstTrackWithNotes (const juce::MidiFile& midi)
{
    for (int index = 0; index < midi.getNumTracks(); ++index)
    {
        const auto* track = midi.getTrack (index);

        for (const auto* event : *track)
            if (isSoundingNoteOn (event->message))
                return track;
    }

    return nullptr;
}
} // namespace

juce::String VLMidiSequenceImport::importFile (const juce::File& file, int stepsPerQuarterNote,
                                               juce::ValueTree noteSequences, juce::UndoManager* undoManager)
{
    juce::MemoryBlock data;
    juce::String readError;

    if (! VLGuardedFileReader::readBinary (file, data, readError, maxFileBytes))
    {
        VLLogger::getInstance()->logError ("importMidiFile(): " + readError);
        return unreadableMessage;
    }

    // The stream reads from data without copying it, so data must stay unchanged until parsing is
    // done.
    juce::MemoryInputStream stream (data, false);
    juce::MidiFile midi;

    if (! midi.readFrom (stream))
    {
        VLLogger::getInstance()->logError ("importMidiFile(): " + file.getFullPathName() + " is not a readable MIDI file");
        return unreadableMessage;
    }

    return importMidi (midi, file.getFileNameWithoutExtension(), stepsPerQuarterNote, noteSequences, undoManager);
}

juce::String VLMidiSequenceImport::importMidi (const juce::MidiFile& midi, const juce::String& name, int stepsPerQuarterNote,
                                               juce::ValueTree noteSequences, juce::UndoManager* undoManager)
{
    // Negative is SMPTE frame time; 0 would make every position a division by zero.
    const auto timeFormat = (int) midi.getTimeFormat();

    if (timeFormat <= 0)
        return incompatibleTimeMessage;

    // Without quantizing, one step is one tick: at 960 ticks per quarter note the rate is 960 too,
    // and positions keep their tick values.
    const auto rate = stepsPerQuarterNote == noQuantize ? timeFormat : stepsPerQuarterNote;

    if (midi.getNumTracks() == 0)
        return noTracksMessage;

    const auto* track = findFirstTrackWithNotes (midi);

    if (track == nullptr)
        return noNotesMessage;

    juce::ValueTree sequence (VLIds::sequence);
    sequence.setProperty (VLIds::name, name, undoManager);

    VLMidiSequenceImport import ((double) timeFormat, (double) rate, undoManager);
    import.importTrack (*track, sequence);

    // The sequence is attached once it is complete, so listeners on noteSequences see one finished
    // child instead of a note at a time.
    noteSequences.appendChild (sequence, undoManager);
    return {};
}

VLMidiSequenceImport::VLMidiSequenceImport (double ticksPerQuarterToUse, double rateToUse, juce::UndoManager* undoManagerToUse)
    : ticksPerQuarter (ticksPerQuarterToUse), rate (rateToUse), undoManager (undoManagerToUse)
{
}

void VLMidiSequenceImport::importTrack (const juce::MidiMessageSequence& track, juce::ValueTree& sequence)
{
    double lastTick = 0.0;

    for (const auto* event : track)
    {
        const auto& message = event->message;

        if (! isNoteEvent (message))
            continue;

        const auto key = (int) message.getRawData()[1];
        // Counts note events alone, so a controller or end marker after the last note does not
        // lengthen the sequence.
        lastTick = juce::jmax (lastTick, message.getTimeStamp());

        if (isSoundingNoteOn (message))
        {
            // A key struck again ends its earlier note where the new one starts.
            if (sounding[(size_t) key])
                addNoteToSequence (message, sequence);

            // Scales the velocity byte to a fraction: 127 becomes about 1.0 and 64 about 0.504.
            openNotes.push_back ({ key, (float) message.getRawData()[2] * 0.007874016f, message.getTimeStamp() });
            sounding[(size_t) key] = true;
        }
        else
        {
            // A note-off for a key that is not open finds no entry and adds nothing.
            addNoteToSequence (message, sequence);
            sounding[(size_t) key] = false;
        }
    }

    // Notes never ended last until the track's last note event.
    for (int key = 0; key < (int) sounding.size(); ++key)
    {
        if (! sounding[(size_t) key])
            continue;

        // The channel is arbitrary, since only the key and the time of this event are used.
        auto noteOff = juce::MidiMessage::noteOff (1, key);
        noteOff.setTimeStamp (lastTick);
        addNoteToSequence (noteOff, sequence);
        sounding[(size_t) key] = false;
    }

    // With 480 ticks per quarter note, rate 4 and a last tick of 1900, this gives 15.83, rounded
    // to 16 steps.
    sequence.setProperty (VLIds::length, std::round (rate * (lastTick / ticksPerQuarter)), undoManager);
    sequence.setProperty (VLIds::rate, (int) rate, undoManager);
}

// Closes the open note of the event's key and appends it. Notes therefore stand in the order they
// end, not the order they start: of two struck together, the shorter comes first.
void VLMidiSequenceImport::addNoteToSequence (const juce::MidiMessage& endEvent, juce::ValueTree& sequence)
{
    const auto key = (int) endEvent.getRawData()[1];
    const auto open = std::find_if (openNotes.begin(), openNotes.end(), [key] (const OpenNote& note) { return note.key == key; });

    if (open == openNotes.end())
        return;

    juce::ValueTree note (VLIds::note);
    note.setProperty (VLIds::position, toSteps (open->startTick), undoManager);
    note.setProperty (VLIds::velocity, (double) open->velocity, undoManager);
    // VLIds::note is used twice, as the type of the child and as the property that holds its key.
    note.setProperty (VLIds::note, key, undoManager);
    note.setProperty (VLIds::length, toSteps (endEvent.getTimeStamp() - open->startTick), undoManager);

    sequence.appendChild (note, undoManager);
    // Erasing makes the iterator invalid, so it comes after the last use of the open note.
    openNotes.erase (open);
}

// With 480 ticks per quarter note and rate 4, a step is 120 ticks: 180 ticks are 1.5 steps and
// become 2, while 170 ticks are about 1.42 and become 1.
int VLMidiSequenceImport::toSteps (double ticks) const
{
    // std::round takes halves away from zero. A damaged file's times can lie beyond what an
    // int holds, where the conversion would be undefined.
    const auto steps = std::round (ticks / ticksPerQuarter * rate);
    // The limit is applied while the value is still a double, before the cast.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), steps);
}
