/*
 * Turns start, stop and reset calls into changes on a pool of players, made while a block is
 * rendered. Callers queue requests, each stamped with the number of resets asked for so far; a
 * reset itself is just a counter going up. processBlock drains the queue, drops what a reset
 * overtook, sorts the rest by sample, and alternates between rendering the players up to a request
 * and applying it. Player names change on the rendering side alone, so they need no lock.
 */
#include "processor/sequences/VLSequenceManager.h"

#include <algorithm>

namespace
{
// Enough for the players' notes of a block part without growing on the audio thread.
constexpr int reservedEventBytes = 8192;

bool isBefore (juce::uint32 a, juce::uint32 b) noexcept
{
    // The wrapped difference is read as signed, so the order survives the counter passing its
    // maximum: 0xFFFFFFFF against 1 gives -2, hence before.
    return (juce::int32) (a - b) < 0;
}
} // namespace

VLSequenceManager::VLSequenceManager (VLTempoManager& tempo, VLInstrument* instrumentToUse)
    : instrument (instrumentToUse),
      tempoManager (tempo)
{
    for (int i = 0; i < numPlayers; ++i)
        players.add (new VLSequencePlayer (tempoManager));

    partEvents.ensureSize (reservedEventBytes);
    tempoManager.addListener (this);
}

VLSequenceManager::~VLSequenceManager()
{
    tempoManager.removeListener (this);

    // Last to first; each player leaves the tempo manager itself.
    for (int i = players.size(); --i >= 0;)
        players.remove (i);
}

void VLSequenceManager::addSequence (std::shared_ptr<const VLSequenceSource> sequence,
                                     bool start,
                                     const juce::String& name,
                                     float playbackRate,
                                     int transpose,
                                     float velocityScale,
                                     int loopMode,
                                     int samplePosition,
                                     bool followHostTempo)
{
    addSequence (std::move (sequence), start, VLSequenceName::of (name), playbackRate, transpose,
                 velocityScale, loopMode, samplePosition, followHostTempo);
}

void VLSequenceManager::addSequence (std::shared_ptr<const VLSequenceSource> sequence,
                                     bool start,
                                     const VLSequenceName& name,
                                     float playbackRate,
                                     int transpose,
                                     float velocityScale,
                                     int loopMode,
                                     int samplePosition,
                                     bool followHostTempo)
{
    Request request;
    request.type = start ? RequestType::start : RequestType::stop;
    // A stop needs the name alone, so it does not carry the sequence through the queue.
    request.sequence = start ? std::move (sequence) : nullptr;
    request.name = name;
    request.playbackRate = playbackRate;
    request.transpose = transpose;
    request.velocityScale = velocityScale;
    request.loopMode = loopMode;
    request.samplePosition = samplePosition;
    request.followHostTempo = followHostTempo;
    queue (std::move (request));
}

void VLSequenceManager::stopAll()
{
    Request request;
    request.type = RequestType::stopAll;
    queue (std::move (request));
}

void VLSequenceManager::reset()
{
    resetsRequested.fetch_add (1, std::memory_order_acq_rel);
}

void VLSequenceManager::playStateChanged (bool isPlaying)
{
    if (! isPlaying)
        stopAll();
}

void VLSequenceManager::queue (Request&& request)
{
    // If 4 resets were asked for, this request carries 4; a fifth reset then makes it stale, while
    // a request queued after that carries 5 and survives.
    request.resetCount = resetsRequested.load (std::memory_order_acquire);

    if (! requests.push (std::move (request)))
        droppedRequests.fetch_add (1, std::memory_order_relaxed);
}

int VLSequenceManager::findPlayerFor (const juce::String& name) const noexcept
{
    return findPlayerFor (VLSequenceName::of (name));
}

int VLSequenceManager::findPlayerFor (const VLSequenceName& name) const noexcept
{
    // A player that turned idle by itself, or was reused, no longer runs its old name.
    for (int i = 0; i < numPlayers; ++i)
        if (playerNamed[(size_t) i] && players.getUnchecked (i)->getState() != VLSequencePlayer::stopped
             && playerNames[(size_t) i] == name)
            return i;

    return -1;
}

//==============================================================================
void VLSequenceManager::processBlock (juce::MidiBuffer& midi, int numSamples)
{
    if (numSamples <= 0)
        return;

    // Collect the queued requests; those made before a reset go with it.
    int count = 0;

    // What exceeds the block's limit stays queued for the next block. A dropped request leaves
    // count alone, so the next pop reuses its slot.
    while (count < maxRequestsPerBlock && requests.pop (blockRequests[(size_t) count]))
    {
        auto& request = blockRequests[(size_t) count];

        if (isBefore (request.resetCount, resetsApplied))
        {
            request = {};
            continue;
        }

        if (request.resetCount != resetsApplied)
        {
            // A reset came between the requests collected so far and this one.
            if (count > 0)
            {
                for (int i = 0; i < count; ++i)
                    blockRequests[(size_t) i] = {};

                // The newer request becomes the first of a fresh batch; the increment at the end
                // of the loop then makes count 1.
                blockRequests[0] = std::move (request);
                request = {};
                count = 0;
            }

            // Read from slot 0 and not through request, which is empty by now if its content was
            // moved there.
            applyResetsUpTo (blockRequests[0].resetCount);
        }

        ++count;
    }

    // Catches a reset that no collected request was made after; whatever was collected carries the
    // older count and goes.
    if (const auto requested = resetsRequested.load (std::memory_order_acquire); requested != resetsApplied)
    {
        for (int i = 0; i < count; ++i)
            blockRequests[(size_t) i] = {};

        count = 0;
        applyResetsUpTo (requested);
    }

    // In sample order; requests at the same sample keep the order they were made in.
    std::array<int, maxRequestsPerBlock> order;
    for (int i = 0; i < count; ++i)
    {
        auto& position = blockRequests[(size_t) i].samplePosition;
        // In a block of 64 samples a position of 64 or more becomes 63 and a negative one 0.
        position = juce::jlimit (0, numSamples - 1, position);

        int j = i;
        // Insertion sort of indices; the strict comparison keeps equal positions in request order.
        // Positions 30, 10, 10 give the order 1, 2, 0.
        for (; j > 0 && blockRequests[(size_t) order[(size_t) j - 1]].samplePosition > position; --j)
            order[(size_t) j] = order[(size_t) j - 1];

        order[(size_t) j] = i;
    }

    // The players run up to each request's sample, so a start plays its first step
    // and a stop sends its note-offs exactly there.
    int rendered = 0;

    // With those positions and 64 samples the parts rendered are 0 to 10, 10 to 30 and 30 to 64;
    // both requests at 10 are applied between the first two.
    for (int i = 0; i < count; ++i)
    {
        auto& request = blockRequests[(size_t) order[(size_t) i]];

        if (request.samplePosition > rendered)
        {
            renderPlayers (midi, rendered, request.samplePosition - rendered);
            rendered = request.samplePosition;
        }

        apply (request);
        request = {};
    }

    renderPlayers (midi, rendered, numSamples - rendered);
}

// Several resets since the last one applied need a single clearing, as the applied count jumps
// straight to the given value.
void VLSequenceManager::applyResetsUpTo (juce::uint32 count)
{
    for (auto* player : players)
        player->clear();

    playerNamed.fill (false);
    resetsApplied = count;
}

void VLSequenceManager::apply (Request& request)
{
    if (request.type == RequestType::stopAll)
    {
        for (auto* player : players)
            player->stop();

        playerNamed.fill (false);
        return;
    }

    if (const auto running = findPlayerFor (request.name); running >= 0)
    {
        players.getUnchecked (running)->stop();
        // The name is released at once though the player may still be ending its notes, so a
        // restart under it is found on the new player.
        playerNamed[(size_t) running] = false;
    }

    if (request.type != RequestType::start)
        return;

    for (int i = 0; i < numPlayers; ++i)
    {
        auto* player = players.getUnchecked (i);

        if (player->getState() != VLSequencePlayer::stopped)
            continue;

        // The part of the block being rendered begins at the request's sample.
        player->setSequence (std::move (request.sequence), request.playbackRate, request.transpose,
                             request.velocityScale, request.loopMode, 0, request.followHostTempo);
        playerNames[(size_t) i] = request.name;
        playerNamed[(size_t) i] = true;
        // Without this, renderPlayers would skip the rest of the block when no player ran before.
        anyPlayerRunning = true;
        return;
    }
    // Every player busy: the start is dropped and the name stays unknown.
}

void VLSequenceManager::renderPlayers (juce::MidiBuffer& midi, int startSample, int numSamples)
{
    if (numSamples <= 0 || ! anyPlayerRunning)
        return;

    if (startSample == 0)
    {
        for (auto* player : players)
            player->processBlock (midi, numSamples);
    }
    else
    {
        partEvents.clear();

        for (auto* player : players)
            player->processBlock (partEvents, numSamples);

        // Players count samples from the start of their part, so an event at 5 in a part beginning
        // at 30 is shifted to 35.
        midi.addEvents (partEvents, 0, numSamples, startSample);
    }

    // Checked after rendering, because a player can turn idle while it renders.
    anyPlayerRunning = std::any_of (players.begin(), players.end(),
                                    [] (const auto* player) { return player->getState() != VLSequencePlayer::stopped; });
}
