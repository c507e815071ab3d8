#pragma once

#include "engine/oscillators/VLOscillatorSound.h"
#include "signal/realtime/VLRealtimeHandover.h"

#include <vector>

class VLGroup;

/** The oscillator sounds of every group, in group order and each group's order, as
    the voices walk them at a note-on.

    The groups live on the message thread, which adds and deletes them and their
    sounds at will; the audio thread therefore reads an immutable copy of the list,
    handed over without locks. Lists the audio thread has given up are freed by the
    next update, off the audio thread. */
class VLOscillatorSoundList
{
public:
    using Sounds = std::vector<VLOscillatorSound::Ptr>;

    VLOscillatorSoundList();
    ~VLOscillatorSoundList();

    /** Publishes the groups' current sounds. Not on the audio thread. */
    void update (const juce::OwnedArray<VLGroup>& groups);

    /** Publishes an empty list. Not on the audio thread. */
    void clear();

    /** The newest list. Audio thread only. */
    const Sounds& current() noexcept                { return *handover.current(); }

private:
    void publish (Sounds sounds);

    juce::CriticalSection writerLock;
    VLRealtimeHandover<Sounds> handover;

    JUCE_DECLARE_NON_COPYABLE (VLOscillatorSoundList)
};
