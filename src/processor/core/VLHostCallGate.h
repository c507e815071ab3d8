#pragma once

#include <atomic>

/** Lets calls from a host's threads (audio callback, preparation, state) into the
    processor run only while it is open. Once closed, which is the first thing the
    processor's destructor does, new calls are refused and close() waits for the calls
    already inside to leave, so none of them runs on members that are being destroyed.

    Entering and leaving cost one atomic operation each, with no lock and no allocation,
    so the audio thread may use it. */
class VLHostCallGate
{
public:
    /** One call: open() tells whether it may go on. Leaves the gate when it ends. */
    class Call
    {
    public:
        explicit Call (VLHostCallGate& gateToUse) noexcept
            : gate (gateToUse), admitted (gate.enter()) {}

        ~Call()
        {
            if (admitted)
                gate.leave();
        }

        bool open() const noexcept  { return admitted; }

    private:
        VLHostCallGate& gate;
        const bool admitted;

        Call (const Call&) = delete;
        Call& operator= (const Call&) = delete;
    };

    /** Refuses new calls and returns once every call inside has left. */
    void close() noexcept;

    bool isClosed() const noexcept  { return closed.load(); }

private:
    bool enter() noexcept;
    void leave() noexcept           { inside.fetch_sub (1); }

    // Sequentially consistent on both sides: a call either sees the gate closed or is
    // seen inside by close().
    std::atomic<int> inside { 0 };
    std::atomic<bool> closed { false };
};
