/*
 * Keeps the last positions of the two wheels and carries moves both ways between on-screen wheels
 * and the MIDI stream. A queued move is stored and told to the listeners at once, while its
 * message waits for processMidiBuffer to merge it into a block. Incoming messages update the same
 * positions, and listeners hear only of real changes. The positions are atomics and can be read
 * without the lock; the queue and the listener list need it.
 */
#include "processor/realtime/VLPitchBendModWheelState.h"

#include <utility>

void VLPitchBendModWheelState::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

void VLPitchBendModWheelState::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (listener);
}

void VLPitchBendModWheelState::queuePitchBend (float position, juce::uint32 nowMs)
{
    // Built outside the lock to keep the time it is held short.
    const auto message = juce::MidiMessage::pitchWheel (1, wheelValueFromPitchBend (position));

    const juce::ScopedLock sl (lock);
    queue ({ nowMs, { message.getRawData()[0], message.getRawData()[1], message.getRawData()[2] } }, nowMs);
    pitchBend.store (position, std::memory_order_relaxed);
    notifyPitchBend (1, position);
}

void VLPitchBendModWheelState::queueModWheel (float position, juce::uint32 nowMs)
{
    // The cast drops the fraction, so 0.5 gives 63; the limit then keeps the value a legal data
    // byte.
    const auto value = juce::jlimit (0, 127, (int) (position * 127.0f));

    const juce::ScopedLock sl (lock);
    queue ({ nowMs, { 0xb0, 1, (juce::uint8) value } }, nowMs);
    // Stored before the listeners are told, so one that calls getModWheel gets the new position.
    modWheel.store (position, std::memory_order_relaxed);
    notifyModWheel (1, position);
}

int VLPitchBendModWheelState::getNumQueuedEvents() const
{
    const juce::ScopedLock sl (lock);
    return numQueuedEvents;
}

// The caller must hold the lock.
void VLPitchBendModWheelState::queue (const QueuedEvent& event, juce::uint32 nowMs)
{
    // Oldest first; unsigned differences stay right when the counter wraps.
    int stale = 0;
    while (stale < numQueuedEvents && nowMs - queuedEvents[(size_t) stale].time > queuedEventLifetimeMs)
        ++stale;

    // A full queue (the audio callback not running) gives up its oldest move.
    if (numQueuedEvents - stale == queueCapacity)
        ++stale;

    // Closes the gap at the front and leaves room for one event. With 256 fresh moves stale
    // becomes 1, 255 move down and the new one lands at index 255.
    std::copy (queuedEvents.begin() + stale, queuedEvents.begin() + numQueuedEvents, queuedEvents.begin());
    numQueuedEvents -= stale;
    queuedEvents[(size_t) numQueuedEvents++] = event;
    movesQueued.store (true, std::memory_order_release);
}

void VLPitchBendModWheelState::processMidiBuffer (juce::MidiBuffer& midi, int numSamples)
{
    // Most blocks bring no MIDI and find nothing queued or left to tell. A move queued
    // just now is merged with the next block, as when a wheel holds the lock.
    if (midi.isEmpty() && pendingPitchBendChannel == 0 && pendingModWheelChannel == 0
        && ! movesQueued.load (std::memory_order_acquire))
        return;

    const juce::ScopedTryLock tryLock (lock);
    const auto locked = tryLock.isLocked();

    if (locked)
    {
        // The channel is cleared as it is read, so the change is told once. The value is the
        // current position, so several changes missed in one block become one call with the
        // latest.
        if (pendingPitchBendChannel != 0)
            notifyPitchBend (std::exchange (pendingPitchBendChannel, 0), getPitchBend());

        if (pendingModWheelChannel != 0)
            notifyModWheel (std::exchange (pendingModWheelChannel, 0), getModWheel());
    }

    for (const auto metadata : midi)
    {
        // Both messages read below have three bytes; this keeps data[2] within the message.
        if (metadata.numBytes < 3)
            continue;

        const auto* data = metadata.data;
        const auto status = data[0] & 0xf0;
        const auto channel = (data[0] & 0x0f) + 1;

        if (status == 0xe0)
        {
            // The low seven bits come first: bytes 0 and 64 give 64 * 128 = 8192, the centre.
            const auto value = pitchBendFromWheelValue (((data[2] & 0x7f) << 7) | (data[1] & 0x7f));

            if (value != getPitchBend())
            {
                // The position is stored with or without the lock; only the notification is put
                // off.
                pitchBend.store (value, std::memory_order_relaxed);

                if (locked)
                    notifyPitchBend (channel, value);
                else
                    pendingPitchBendChannel = channel;
            }
        }
        else if (status == 0xb0 && data[1] == 1)
        {
            const auto value = modWheelFromControllerValue (data[2] & 0x7f);

            if (value != getModWheel())
            {
                modWheel.store (value, std::memory_order_relaxed);

                if (locked)
                    notifyModWheel (channel, value);
                else
                    pendingModWheelChannel = channel;
            }
        }
    }

    // Merged after the loop, so the queued moves are not read back as incoming ones; their
    // positions were stored when they were queued.
    if (locked)
        mergeQueuedEvents (midi, numSamples);
}

void VLPitchBendModWheelState::mergeQueuedEvents (juce::MidiBuffer& midi, int numSamples) noexcept
{
    // With no samples there is no valid position, so the moves stay queued for a later block.
    if (numQueuedEvents == 0 || numSamples <= 0)
        return;

    // The wheel's moves keep their spacing, squeezed into the block.
    const auto first = queuedEvents[0].time;
    // The added 1 prevents a division by zero when all moves share one time. Moves at 1000, 1010
    // and 1019 ms give a span of 20; in 200 samples they land at 0, 100 and 190.
    const auto span = (double) (queuedEvents[(size_t) numQueuedEvents - 1].time - first) + 1.0;
    const auto scale = (double) numSamples / span;

    for (int i = 0; i < numQueuedEvents; ++i)
    {
        const auto& event = queuedEvents[(size_t) i];
        // Rounding can reach numSamples, one past the end, hence the limit.
        const auto position = juce::jlimit (0, numSamples - 1, juce::roundToInt ((double) (event.time - first) * scale));
        midi.addEvent (event.bytes.data(), (int) event.bytes.size(), position);
    }

    numQueuedEvents = 0;
    movesQueued.store (false, std::memory_order_relaxed);
}

void VLPitchBendModWheelState::notifyPitchBend (int channel, float value)
{
    // Running backwards and checking the size again keeps the index valid when a listener removes
    // itself or others during its callback.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->pitchBendChanged (*this, channel, value);
}

void VLPitchBendModWheelState::notifyModWheel (int channel, float value)
{
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->modWheelChanged (*this, channel, value);
}
