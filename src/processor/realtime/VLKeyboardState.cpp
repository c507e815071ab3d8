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
    // Cleared before the events are taken: a key played in between is taken now and
    // marks the next block too, which then finds nothing. None is ever left behind.
    if (! playedSinceLastBlock.exchange (false, std::memory_order_acq_rel) && midi.isEmpty())
        return;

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
