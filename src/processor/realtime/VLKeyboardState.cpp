#include "processor/realtime/VLKeyboardState.h"

VLKeyboardState::VLKeyboardState()
{
    addListener (this);
}

VLKeyboardState::~VLKeyboardState()
{
    removeListener (this);
}

void VLKeyboardState::processBlockMidi (juce::MidiBuffer& midi, int numSamples)
{
    // Most blocks find nothing: a plain read tells them so. A key played just after it
    // marks the next block.
    if (midi.isEmpty() && ! playedSinceLastBlock.load (std::memory_order_acquire))
        return;

    // Cleared before the events are taken: a key played in between is taken now and
    // marks the next block too, which then finds nothing. None is ever left behind.
    playedSinceLastBlock.exchange (false, std::memory_order_acq_rel);
    processNextMidiBuffer (midi, 0, numSamples, true);
}

void VLKeyboardState::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    playedSinceLastBlock.store (true, std::memory_order_release);
}

void VLKeyboardState::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    playedSinceLastBlock.store (true, std::memory_order_release);
}
