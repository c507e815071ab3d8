#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <vector>

/** Turns a Standard MIDI File into one note sequence of the instrument: the first track
    that sounds a note, its notes paired by key whatever their channel, tick times scaled
    to steps. Every property and child is set through the undo manager without beginning
    a transaction, so the whole import joins the current one and undoes as one step.
    Message thread only. */
class VLMidiSequenceImport
{
public:
    /** "No quantize": positions and lengths stay in the file's ticks. */
    static constexpr int noQuantize = -1;

    /** Far above any real sequence; keeps a huge file from being read into memory. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    /** What the user is told when a file gives no sequence. */
    static constexpr const char* unreadableMessage = "Unable to read from this MIDI file.";
    static constexpr const char* incompatibleTimeMessage = "MIDI file's time is not in a compatible format.";
    static constexpr const char* noTracksMessage = "This MIDI file does not contain any tracks.";
    static constexpr const char* noNotesMessage = "This MIDI file does not contain any note data.";

    /** Reads the file and appends its sequence, named after the file, to noteSequences.
        Returns the message for the user when the file gives none (nothing is added then),
        else an empty text. */
    static juce::String importFile (const juce::File& file, int stepsPerQuarterNote,
                                    juce::ValueTree noteSequences, juce::UndoManager* undoManager);

    /** The same for a file already read. */
    static juce::String importMidi (const juce::MidiFile& midi, const juce::String& name, int stepsPerQuarterNote,
                                    juce::ValueTree noteSequences, juce::UndoManager* undoManager);

private:
    struct OpenNote
    {
        int key;
        float velocity;
        double startTick;
    };

    VLMidiSequenceImport (double ticksPerQuarter, double rate, juce::UndoManager* undoManager);

    void importTrack (const juce::MidiMessageSequence& track, juce::ValueTree& sequence);

    /** Ends the first open note of the event's key at the event's time and appends it;
        nothing when no note of that key is open. */
    void addNoteToSequence (const juce::MidiMessage& endEvent, juce::ValueTree& sequence);

    int toSteps (double ticks) const;

    const double ticksPerQuarter, rate;
    juce::UndoManager* const undoManager;
    std::array<bool, 128> sounding {};
    std::vector<OpenNote> openNotes;
};
