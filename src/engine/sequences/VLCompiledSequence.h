#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <utility>
#include <vector>

/** One note sequence of a preset as the sequence player plays it: the "sequence"
    node and its "note" children read once, on the message thread, into a record
    that never changes afterwards. An edit of the node produces a new record, so the
    audio thread never reads the preset tree and never sees a half-edited sequence. */
class VLCompiledSequence
{
public:
    static constexpr float minRate = 0.001f, maxRate = 10000.0f;
    static constexpr int maxNoteLength = 8096;

    struct Note
    {
        int position = 0;       // the step the note starts on, 0 or more
        int noteNumber = 0;     // 0..127, before transposition
        int length = 1;         // steps, 1..maxNoteLength
        double velocity = 1.0;  // 0..1
    };

    float rate = 1.0f;  // steps per beat, minRate..maxRate
    int length = 16;    // steps; below 1 keeps the player on step 0

    /** The notes sorted by position; notes on the same step keep their child order. */
    std::vector<Note> notes;

    /** The notes that start on the given step, in child order. */
    std::pair<const Note*, const Note*> getNotesAt (int step) const noexcept;

    /** Reads a "sequence" node. Null for an invalid tree. Notes that can never
        sound (a negative position, a note text that names no note, a note outside
        0..127) are left out; other children than "note" are ignored. */
    static std::shared_ptr<const VLCompiledSequence> compile (const juce::ValueTree& sequence);
};
