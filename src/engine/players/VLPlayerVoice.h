#pragma once

class VLWavePlayer;

/** What a pooled player sees of the voice that started it: the voice keeps a
    list of its players, and a wave player that stops by itself leaves that list
    (the voice then resets it). */
class VLPlayerVoice
{
public:
    virtual ~VLPlayerVoice() = default;

    /** Drops the player from the voice's list and resets it. Audio thread. */
    virtual void removePlayer (VLWavePlayer* player) = 0;
};
