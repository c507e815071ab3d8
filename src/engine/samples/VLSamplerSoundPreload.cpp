// The zone's preload and frame reading.

#include "engine/samples/VLSamplerSound.h"
#include "foundation/logging/VLLogger.h"

namespace
{
constexpr int badFileLogLevel = 500;

/** Runs read with a reader over the zone's file and, when it was built for these
    settings, its preload: a preload built for other settings holds other frames. */
template <typename Read>
auto readZone (const VLSamplerSound& zone, Read&& read)
{
    const auto settings = zone.getReadSettings();
    const auto preload = zone.getPreload();
    const auto file = zone.getWaveFile();
    VLZoneFrameReader::Scratch scratch;
    VLZoneFrameReader reader (settings, file.get(), scratch);

    if (preload != nullptr && preload->getSettings() == settings)
        reader.setPreload (&preload->getPreloadBuffer(), preload->getPreloadLength());

    return read (reader);
}
} // namespace

VLZoneReadSettings VLSamplerSound::limitReadSettings (juce::StringArray* adjustments) const
{
    const auto file = getWaveFile();
    return VLZoneReadSettings::limitToFile (getStoredReadValues(), file != nullptr ? file->lengthInSamples.load() : 0, adjustments);
}

void VLSamplerSound::setPreloadSize (int size)
{
    const juce::ScopedLock sl (lock);
    requestedPreloadSize = size;

    const auto file = getWaveFile();

    // Building again for the same file and settings (after the file's set-up, or with another
    // size) leaves the preload in place playable until the new one replaces it: notes struck
    // meanwhile would otherwise find the zone not ready and stay silent.
    {
        // Let go of it before the new one is published, so the release pool frees it at once.
        const auto current = preloadSlot.get();
        preloadReady = current != nullptr && file != nullptr && file->isOpen && current->getFile() == file.get()
                       && current->getSettings() == getReadSettings();
    }

    if (file == nullptr || ! file->isOpen)
    {
        preloadReady = false;
        preloadSlot.publish (nullptr);
        VLLogger::getInstance()->log (badFileLogLevel, "Attempted to setPreloadSize() on a sample with a bad file. This hsould never happen.");
        return;
    }

    juce::StringArray notes;
    const auto settings = limitReadSettings (&notes);
    auto result = VLZonePreload::build (file, settings, size);
    notes.addArray (result.notes);

    for (const auto& note : notes)
        VLLogger::getInstance()->logInfo ("setPreloadSize(): " + getFileName() + ": " + note + ".");

    switch (result.outcome)
    {
        case VLZonePreload::Outcome::built:
            preloadSlot.publish (std::move (result.preload));
            preloadReady = true;
            return;

        case VLZonePreload::Outcome::emptyFile:
            preloadReady = false;
            preloadSlot.publish (nullptr);
            VLLogger::getInstance()->logError ("setPreloadSize(): " + getFileName() + " holds no frames; the zone is not ready.");
            return;

        case VLZonePreload::Outcome::badFile:
            preloadReady = false;
            preloadSlot.publish (nullptr);
            VLLogger::getInstance()->log (badFileLogLevel, "Attempted to setPreloadSize() on a sample with a bad file. This hsould never happen.");
            return;

        case VLZonePreload::Outcome::outOfMemory:
            preloadReady = false;
            preloadSlot.publish (nullptr);
            throw LoadingError { getFileName(), "out of Memory!" };
    }
}

void VLSamplerSound::setPreloadSizeIfStale (int size)
{
    const juce::ScopedLock sl (lock);

    if (! preloadReady)
        setPreloadSize (size);
}

void VLSamplerSound::readFrames (juce::AudioBuffer<float>& destination, int count, juce::int64 position, int destStart, bool crossfade) const
{
    readZone (*this, [&] (VLZoneFrameReader& reader) { reader.readFrames (destination, count, position, destStart, crossfade); });
}

juce::int64 VLSamplerSound::readFramesLooped (juce::AudioBuffer<float>& destination, int count, juce::int64 position) const
{
    return readZone (*this, [&] (VLZoneFrameReader& reader) { return reader.readFramesLooped (destination, 0, count, position); });
}
