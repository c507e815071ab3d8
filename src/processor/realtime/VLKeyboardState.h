#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** JUCE's keyboard state, which the on-screen keyboard and the processor play into, and
    which knows whether anything was played since the audio thread last took its events.

    JUCE's processNextMidiBuffer takes the state's lock in every block, a lock the message
    thread holds while a key is played. A block with no MIDI of its own, after nothing
    was played, has nothing for it to do and passes it by. */
class VLKeyboardState : public juce::MidiKeyboardState,
                        private juce::MidiKeyboardState::Listener
{
public:
    VLKeyboardState();
    ~VLKeyboardState() override;

    /** Reads the block's notes into the key states and adds the events played since
        the last block, spread over it, as processNextMidiBuffer does. Audio thread. */
    void processBlockMidi (juce::MidiBuffer& midi, int numSamples);

private:
    // Every event JUCE queues for the next block is played through one of these, under
    // the state's lock, after it was queued.
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override;

    std::atomic<bool> playedSinceLastBlock { false };

    JUCE_DECLARE_NON_COPYABLE (VLKeyboardState)
};
