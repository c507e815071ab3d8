/*
 * Hands controller messages from one thread to another: a posted message takes one slot of the
 * ring and wakes the message thread, which then passes on whatever is ready.
 */
#include "engine/VLControllerMessages.h"

VLControllerMessages::VLControllerMessages (std::function<void (int, int, int)> deliverFunction)
    : deliver (std::move (deliverFunction))
{
}

VLControllerMessages::~VLControllerMessages()
{
    // A wake-up still pending here would otherwise call into a destroyed object.
    cancelPendingUpdate();
}

void VLControllerMessages::post (int channel, int controller, int value) noexcept
{
    {
        const auto scope = fifo.write (1);

        // A full ring offers two empty blocks; the message is dropped without a wake-up.
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return;

        messages[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { channel, controller, value };
    }

    // Only once the message is published may the message thread look for it.
    triggerAsyncUpdate();
}

void VLControllerMessages::deliverPending()
{
    const auto scope = fifo.read (fifo.getNumReady());

    scope.forEach ([this] (int index)
    {
        const auto message = messages[(size_t) index];

        if (deliver != nullptr)
            deliver (message.channel, message.controller, message.value);
    });
}
