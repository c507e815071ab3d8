#pragma once

#include <functional>

/** Clients of one process share the stored login: while one of them refreshes the
    stored token at start-up, another that wants to refresh the same token waits for
    that refresh to end and then reads what it stored, rather than sending a second
    request (which would also spend the token the first is renewing). Message thread. */
namespace VLStartupRefreshTurn
{
/** True when this client may refresh now (it then holds the turn until finish). False
    when another client holds it; whenFinished is then posted to the message thread
    once that client finishes. */
bool take (const void* client, std::function<void()> whenFinished);

/** Gives the turn back, if this client holds it, and posts the waiters' calls. */
void finish (const void* client);
} // namespace VLStartupRefreshTurn
