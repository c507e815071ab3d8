/*
 * Owns the oscillator players and lends them to voices. The lock guards the array, while slow work
 * such as building players and effects happens outside it, so that take() waits only briefly.
 * Changes to settings therefore run over a copy of the array from getPlayers. The pool also
 * remembers rate, block size and the effects switch, so that players added later by resize match
 * the existing ones.
 */
#include "engine/players/VLOscillatorPlayerPool.h"

#include "engine/voices/VLGroup.h"

VLOscillatorPlayerPool::VLOscillatorPlayerPool (VLMPESampler& samplerToUse, VLNoteTuning& tuningManagerToUse,
                                                VLTempoManager& tempoManagerToUse, juce::CriticalSection& lockToUse)
    : sampler (samplerToUse),
      tuningManager (tuningManagerToUse),
      tempoManager (tempoManagerToUse),
      lock (lockToUse)
{
}

VLOscillatorPlayerPool::~VLOscillatorPlayerPool()
{
    resetAll();
}

void VLOscillatorPlayerPool::resize (int numPlayers, const std::vector<const VLGroup*>& groups)
{
    numPlayers = juce::jmax (0, numPlayers);

    // Player indices start at 1: growing from 2 to 4 players creates numbers 3 and 4. Each is
    // fully set up before it enters the array, because take() may hand it out from then on.
    for (auto index = size() + 1; index <= numPlayers; ++index)
    {
        VLOscillatorPlayer::Ptr player (new VLOscillatorPlayer (&sampler, &tuningManager, &tempoManager, index));

        // Before the first valid prepare there is no rate to pass on, and the player keeps its
        // defaults.
        if (sampleRate > 0.0)
            player->setPlaybackSettings (sampleRate, blockSize);

        player->getEffectChains().setDisableEffectsWhenNotInUse (disableEffectsWhenNotInUse);

        for (const auto* group : groups)
            player->updateGroupEffects (*group);

        const juce::ScopedLock sl (lock);
        players.add (player);
    }

    while (size() > numPlayers)
    {
        // Declared outside the locked block so that the reference outlives the lock, and a last
        // release does not delete the player while take() waits.
        VLOscillatorPlayer::Ptr player;

        {
            const juce::ScopedLock sl (lock);
            player = players.removeAndReturn (players.size() - 1);
        }

        // Freed here, on the message thread, once the array has let it go.
        if (player != nullptr)
            player->reset();
    }
}

void VLOscillatorPlayerPool::prepare (double newSampleRate, int newBlockSize)
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    blockSize = juce::jmax (1, newBlockSize);

    // The rate is passed on as given; a value of 0 or less makes each player keep its own.
    for (auto* player : getPlayers())
        player->setPlaybackSettings (newSampleRate, blockSize);
}

void VLOscillatorPlayerPool::updateGroupEffects (const std::vector<const VLGroup*>& groups)
{
    for (auto* player : getPlayers())
    {
        for (const auto* group : groups)
            player->updateGroupEffects (*group);

        // Drops the chains of groups that are not in the list, so an empty list removes them all.
        player->retainGroupEffects (groups);
    }
}

void VLOscillatorPlayerPool::updateGroupEffects (const VLGroup& group)
{
    for (auto* player : getPlayers())
        player->updateGroupEffects (group);
}

void VLOscillatorPlayerPool::removeGroupEffects (const VLGroup& group)
{
    for (auto* player : getPlayers())
        player->removeGroupEffects (group);
}

void VLOscillatorPlayerPool::setDisableEffectsWhenNotInUse (bool shouldDisable)
{
    disableEffectsWhenNotInUse = shouldDisable;

    for (auto* player : getPlayers())
        player->getEffectChains().setDisableEffectsWhenNotInUse (shouldDisable);
}

void VLOscillatorPlayerPool::resetAll()
{
    // Held for the whole pass, so no player can be taken halfway through.
    const juce::ScopedLock sl (lock);

    for (auto* player : players)
        player->reset();
}

juce::ReferenceCountedArray<VLOscillatorPlayer> VLOscillatorPlayerPool::getPlayers() const
{
    // Only this (message) thread removes players, so the copy stays valid; the audio
    // thread's take() does not wait while effects are built.
    const juce::ScopedLock sl (lock);
    return players;
}

// Returns the first free player, else the one that started earliest: with serials 7, 5 and 9 all
// busy, the one with 5. That player still has its old note, which the caller must clear or
// replace. Nothing is marked as taken here, so a free player is offered again until startNote
// gives it a note. The result is null only for an empty pool.
VLOscillatorPlayer* VLOscillatorPlayerPool::take() noexcept
{
    const juce::ScopedLock sl (lock);
    VLOscillatorPlayer* oldest = nullptr;

    for (auto* player : players)
    {
        if (player->isFree())
            return player;

        if (oldest == nullptr || player->startSerial < oldest->startSerial)
            oldest = player;
    }

    return oldest;
}

int VLOscillatorPlayerPool::size() const noexcept
{
    const juce::ScopedLock sl (lock);
    return players.size();
}

VLOscillatorPlayer* VLOscillatorPlayerPool::get (int index) const noexcept
{
    const juce::ScopedLock sl (lock);
    // An index out of range gives null. The plain pointer does not keep the player alive.
    return players[index].get();
}

// Notes in their release count as busy, since they keep their note number.
int VLOscillatorPlayerPool::countBusy() const noexcept
{
    const juce::ScopedLock sl (lock);
    int busy = 0;

    for (auto* player : players)
        if (! player->isFree())
            ++busy;

    return busy;
}
