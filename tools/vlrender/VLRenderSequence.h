#pragma once

#include "engine/sequences/VLNoteSequences.h"
#include "engine/sequences/VLSequencePlayer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** One of the preset's note sequences played into the renderer's MIDI, as a
    binding would start it, with a record of every event it adds. */
class VLRenderSequence
{
public:
    struct Event
    {
        juce::int64 sample;   // from the start of the render
        juce::MidiMessage message;
    };

    VLRenderSequence (VLTempoManager& tempoManager, const juce::ValueTree& noteSequences);

    /** Starts the sequence of that name at the next block's first sample. Returns an
        empty text, or why it cannot start. */
    juce::String start (const juce::String& name, float playbackRate, int loopMode);

    /** Adds the events that fall into the block and records them. */
    void addBlockEvents (juce::MidiBuffer& midi, int numSamples, juce::int64 firstSample);

    const std::vector<Event>& getEvents() const noexcept { return events; }

    /** One line per event: the sample, "note_on" or "note_off", the note and the velocity. */
    static juce::String describe (const Event& event);

    /** Writes every recorded event as described. Returns an empty text or the error. */
    juce::String writeDump (const juce::File& file) const;

    /** The loop mode a name gives ("none", "forward", "reverse", "random",
        "random_no_repeat"), or -1 for any other text. */
    static int loopModeFromName (const juce::String& name);

private:
    VLNoteSequences sequences;
    VLSequencePlayer player;
    juce::MidiBuffer generated;
    std::vector<Event> events;
};
