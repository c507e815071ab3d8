/*
 * Plays one of the preset's note sequences into the MIDI of a block-by-block render and keeps a
 * timed record of what it added. The constructor loads the sequences, start hands one to the
 * player, and addBlockEvents must then run for each block in order, because the player is told
 * only the block's length. The record grows until writeDump turns it into text.
 */
#include "VLRenderSequence.h"

#include "foundation/bindings/VLBindingSettings.h"

VLRenderSequence::VLRenderSequence (VLTempoManager& tempoManager, const juce::ValueTree& noteSequences)
    : player (tempoManager)
{
    sequences.setSection (noteSequences);
}

juce::String VLRenderSequence::start (const juce::String& name, float playbackRate, int loopMode)
{
    auto sequence = sequences.findSequence (name);

    if (sequence == nullptr)
        return "the preset has no note sequence named \"" + name + "\"";

    player.setSequence (std::move (sequence), playbackRate, 0, 1.0f, loopMode, 0, true);
    return {};
}

void VLRenderSequence::addBlockEvents (juce::MidiBuffer& midi, int numSamples, juce::int64 firstSample)
{
    // The buffer is reused, so without this the previous block's events would be recorded and sent
    // again.
    generated.clear();
    player.processBlock (generated, numSamples);

    // Positions count from the block's start: position 10 in a block starting at 1024 is recorded
    // as 1034.
    for (const auto meta : generated)
        events.push_back ({ firstSample + meta.samplePosition, meta.getMessage() });

    midi.addEvents (generated, 0, numSamples, 0);
}

juce::String VLRenderSequence::describe (const Event& event)
{
    const auto& m = event.message;
    // With true, a note-on of velocity 0 still counts as a note-on.
    const auto isOn = m.isNoteOn (true);
    return juce::String (event.sample) + " " + (isOn ? "note_on " : "note_off ") + juce::String (m.getNoteNumber()) + " "
         + juce::String (isOn ? (int) m.getVelocity() : 0);
}

juce::String VLRenderSequence::writeDump (const juce::File& file) const
{
    juce::String text;

    for (const auto& event : events)
        text << describe (event) << "\n";

    if (! file.replaceWithText (text, false, false, "\n"))
        return "cannot write " + file.getFullPathName();

    return {};
}

int VLRenderSequence::loopModeFromName (const juce::String& name)
{
    if (name == "none")             return VLBindingSeqLoopMode::none;
    if (name == "forward")          return VLBindingSeqLoopMode::forward;
    if (name == "reverse")          return VLBindingSeqLoopMode::reverse;
    if (name == "random")           return VLBindingSeqLoopMode::random;
    if (name == "random_no_repeat") return VLBindingSeqLoopMode::randomNoRepeat;
    return -1;
}
