/*
 * Writes each message to its channel's row and, if the value is new there, to row 0, which alone
 * decides whether a change is reported.
 */
#include "engine/voices/VLControllerTable.h"

bool VLControllerTable::store (int channel, int controller, int value) noexcept
{
    if (! isValidChannel (channel) || ! isValidController (controller))
        return false;

    values[(size_t) channel][(size_t) controller].store (value, std::memory_order_relaxed);
    // Counted after the cell is written, with release order: a reader that acquires this count
    // also sees the value.
    storeCount.fetch_add (1, std::memory_order_release);

    auto& anyChannel = values[0][(size_t) controller];

    // A 64 on channel 1 and then on channel 2 reports only the first.
    if (anyChannel.load (std::memory_order_relaxed) == value)
        return false;

    anyChannel.store (value, std::memory_order_relaxed);
    return true;
}

int VLControllerTable::getValue (int channel, int controller) const noexcept
{
    if (channel < 0 || channel > numChannels || ! isValidController (controller))
        return 0;

    return values[(size_t) channel][(size_t) controller].load (std::memory_order_relaxed);
}

void VLControllerTable::copyNormalisedTo (float (&table)[numChannels][numControllers]) const noexcept
{
    // Row 0 is left out, so channel 1 lands in table[0].
    for (int channel = 1; channel <= numChannels; ++channel)
        for (int controller = 0; controller < numControllers; ++controller)
            table[channel - 1][controller] = (float) values[(size_t) channel][(size_t) controller].load (std::memory_order_relaxed) / 127.0f;
}
