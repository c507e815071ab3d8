#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The last value of every MIDI controller: row 0 on any channel, rows 1..16 per channel.

    The audio thread writes it as controller messages arrive; modulators read it when
    they are built on the message thread, so each cell is a relaxed atomic. */
class VLControllerTable
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;

    /** Records a controller message on channel 1..16. Returns true when the value differs
        from the last one of that controller on any channel, which is what triggers zones.
        The channel's own row is written either way, so per-channel readers always see the
        channel's latest value. A channel or controller out of range records nothing. */
    bool store (int channel, int controller, int value) noexcept;

    /** The last value on a channel (0 = any channel); 0 for cells out of range. */
    int getValue (int channel, int controller) const noexcept;

    /** The per-channel rows as 0..1, the form the modulation engines take. */
    void copyNormalisedTo (float (&table)[numChannels][numControllers]) const noexcept;

    /** Counts the stores: a table copied when it had one count holds every value stored
        before that count, so a copy is due only when the count has moved. */
    juce::uint32 getStoreCount() const noexcept     { return storeCount.load (std::memory_order_acquire); }

    static bool isValidChannel (int channel) noexcept       { return channel >= 1 && channel <= numChannels; }
    static bool isValidController (int controller) noexcept { return controller >= 0 && controller < numControllers; }

private:
    std::array<std::array<std::atomic<int>, numControllers>, numChannels + 1> values {};
    std::atomic<juce::uint32> storeCount { 0 };
};
