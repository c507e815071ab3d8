/*
 * Turns the host's tempo, play state and sample rate into atomically stored values and tells
 * listeners when one changes. Each setter stores the new value, raises a pending flag and calls
 * deliverNotifications, which takes the flag and calls the listeners under the list's lock. Tempo
 * and play state changes only try for that lock and leave the flag raised when it is busy, while a
 * sample rate change waits for it.
 */
#include "signal/modulation/VLTempoManager.h"

#include <cmath>

float VLTempoManager::sanitiseBpm (float candidate) noexcept
{
    return (candidate > 0.0f && candidate < 1000.0f) ? candidate : defaultBpm;
}

void VLTempoManager::updateFromPlayHead (juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return;

    position = playHead->getPosition();

    // Without a position or a usable tempo from the host, the tempo returns to 120 rather than
    // staying at its last value.
    auto hostBpm = defaultBpm;

    if (position.hasValue())
        if (const auto tempo = position->getBpm(); tempo.hasValue() && *tempo > 0.0 && *tempo < 1000.0)
            hostBpm = static_cast<float> (*tempo);

    setBpm (hostBpm);
    secondsPerBeat.store (60.0f / getBpm(), std::memory_order_relaxed);

    if (position.hasValue())
        setPlaying (position->getIsPlaying());

    // Also hands over anything an earlier, contended block could not deliver.
    deliverNotifications (Delivery::ifUncontended);
}

void VLTempoManager::setBpm (float newBpm)
{
    const auto b = sanitiseBpm (newBpm);

    if (b == getBpm())
        return;

    bpm.store (b, std::memory_order_relaxed);
    updateDerivedValues();
    // Raised after the values are stored, so a thread that takes the flag reads the new ones.
    tempoChangePending = true;
    deliverNotifications (Delivery::ifUncontended);
}

void VLTempoManager::setSampleRate (double newSampleRate)
{
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    if (newSampleRate == static_cast<double> (getSampleRate()))
        return;

    sampleRate.store (static_cast<float> (newSampleRate), std::memory_order_relaxed);
    updateDerivedValues();
    // A new rate changes the samples per beat, which listeners receive through tempoChanged.
    tempoChangePending = true;
    deliverNotifications (Delivery::waitForLock);
}

void VLTempoManager::setPlaying (bool shouldBePlaying)
{
    if (shouldBePlaying == isPlaying())
        return;

    playing.store (shouldBePlaying, std::memory_order_relaxed);
    playStateChangePending = true;
    deliverNotifications (Delivery::ifUncontended);
}

float VLTempoManager::updateDerivedValues()
{
    // At 120 bpm and 44100 Hz a beat lasts 0.5 s, or 22050 samples.
    const auto spb = 60.0f / getBpm();
    const auto rate = getSampleRate();

    secondsPerBeat.store (spb, std::memory_order_relaxed);
    samplesPerBeat.store (rate * spb, std::memory_order_relaxed);
    halfSampleRate.store (rate * 0.5f, std::memory_order_relaxed);
    return rate * spb;
}

void VLTempoManager::deliverNotifications (Delivery delivery)
{
    if (! tempoChangePending.load() && ! playStateChangePending.load())
        return;

    const auto& lock = listeners.getListeners().getLock();

    if (delivery == Delivery::ifUncontended)
    {
        if (! lock.tryEnter())
            return;
    }
    else
    {
        lock.enter();
    }

    // The lock is recursive, so the list may take it again, and a listener may remove
    // itself from inside its callback.
    if (tempoChangePending.exchange (false))
    {
        // Read at delivery, so several changes held back by a busy lock arrive as one call with
        // the latest tempo.
        const auto b = getBpm();
        const auto spb = getSamplesPerBeat();
        listeners.call ([b, spb] (Listener& l) { l.tempoChanged (b, spb); });
    }

    if (playStateChangePending.exchange (false))
    {
        const auto isNowPlaying = isPlaying();
        listeners.call ([isNowPlaying] (Listener& l) { l.playStateChanged (isNowPlaying); });
    }

    lock.exit();
}
