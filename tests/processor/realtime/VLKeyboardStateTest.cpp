#include "processor/realtime/VLKeyboardState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<juce::String> describe (const juce::MidiBuffer& midi)
{
    std::vector<juce::String> events;

    for (const auto metadata : midi)
        events.push_back (juce::String (metadata.samplePosition) + " " + metadata.getMessage().getDescription());

    return events;
}

std::vector<juce::String> block (VLKeyboardState& state, juce::MidiBuffer midi = {})
{
    state.processBlockMidi (midi, 64);
    return describe (midi);
}

TEST (KeyboardState, KeysPlayedOnScreenReachTheNextBlockOnceAndIncomingNotesSetTheKeys)
{
    VLKeyboardState state;
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, 0.5f).getDescription();
    const auto noteOff = juce::MidiMessage::noteOff (1, 60).getDescription();

    // Nothing played, nothing in: the block stays empty.
    EXPECT_TRUE (block (state).empty());

    // A key played between blocks arrives in the next one, which has no MIDI of its own,
    // and in no later one.
    state.noteOn (1, 60, 0.5f);
    EXPECT_EQ (block (state), (std::vector<juce::String> { "0 " + noteOn }));
    EXPECT_TRUE (block (state).empty());

    state.noteOff (1, 60, 0.0f);
    EXPECT_EQ (block (state), (std::vector<juce::String> { "0 " + noteOff }));
    EXPECT_TRUE (block (state).empty());

    // The block's own notes move the keys, and the keys played meanwhile join them.
    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 10);
    state.noteOn (1, 67, 0.5f);
    EXPECT_EQ (block (state, incoming).size(), 2u);
    EXPECT_TRUE (state.isNoteOn (2, 64));
    EXPECT_TRUE (state.isNoteOn (1, 67));

    // Releasing every key on screen reaches an empty block too.
    state.allNotesOff (1);
    EXPECT_EQ (block (state), (std::vector<juce::String> { "0 " + juce::MidiMessage::noteOff (1, 67).getDescription() }));
    EXPECT_FALSE (state.isNoteOn (1, 67));
    EXPECT_TRUE (block (state).empty());
}
} // namespace
