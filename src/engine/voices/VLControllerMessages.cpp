#include "engine/voices/VLControllerMessages.h"

VLControllerMessages::VLControllerMessages (std::function<void (int, int, int)> deliverFunction)
    : deliver (std::move (deliverFunction))
{
    startTimer (collectIntervalMs);
}

VLControllerMessages::~VLControllerMessages()
{
    stopTimer();
}

void VLControllerMessages::post (int channel, int controller, int value) noexcept
{
    if (channel < 1 || channel > numChannels || controller < 0 || controller >= numControllers)
        return;

    const auto slot = (channel - 1) * numControllers + controller;
    latestValues[(size_t) slot].store (value);

    // Already waiting: the message thread will read the value just stored.
    if (waiting[(size_t) slot].exchange (true))
        return;

    const auto scope = queue.write (1);
    jassert (scope.blockSize1 + scope.blockSize2 == 1);

    if (scope.blockSize1 > 0)
        queuedSlots[(size_t) scope.startIndex1] = slot;
    else if (scope.blockSize2 > 0)
        queuedSlots[(size_t) scope.startIndex2] = slot;
}

void VLControllerMessages::deliverPending()
{
    const auto scope = queue.read (queue.getNumReady());

    scope.forEach ([this] (int index)
    {
        const auto slot = queuedSlots[(size_t) index];

        // Cleared before the value is read (all sequentially consistent): a value posted
        // before the clearing is the one read here, one posted after it queues the slot
        // again.
        waiting[(size_t) slot].store (false);
        const auto value = latestValues[(size_t) slot].load();

        if (deliver != nullptr)
            deliver (slot / numControllers + 1, slot % numControllers, value);
    });
}
