/*
 * Keeps one turn for the whole process, a holder and a queue of callbacks, which take fills and
 * finish empties.
 */
#include "store/account/VLStartupRefreshTurn.h"

#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

namespace
{
struct Turn
{
    const void* holder = nullptr;
    std::vector<std::function<void()>> waiters;
};

Turn& getTurn()
{
    static Turn turn;
    return turn;
}
} // namespace

bool VLStartupRefreshTurn::take (const void* client, std::function<void()> whenFinished)
{
    auto& turn = getTurn();

    if (turn.holder == nullptr || turn.holder == client)
    {
        turn.holder = client;
        return true;
    }

    turn.waiters.push_back (std::move (whenFinished));
    return false;
}

void VLStartupRefreshTurn::finish (const void* client)
{
    auto& turn = getTurn();

    if (turn.holder != client)
        return;

    turn.holder = nullptr;

    // The queue is emptied before the posted calls run, so a waiter may call take again and join a
    // new queue behind whoever got the turn first.
    for (auto& waiter : std::exchange (turn.waiters, {}))
        juce::MessageManager::callAsync (std::move (waiter));
}
