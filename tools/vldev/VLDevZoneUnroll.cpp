/*
 * Renders a zone's frames into a stereo buffer in two ways, one reading a fully decoded sample and
 * the other going through a streaming loader in blocks. Both begin at the start frame of the
 * zone's read settings, so their outputs can be compared. Failures come back in the result's error
 * text.
 */
#include "VLDevZoneUnroll.h"

#include "engine/samples/VLSampleLoader.h"
#include "processor/core/VLAudioProcessor.h"

#include <thread>

namespace VLDevZoneUnroll
{
Result fromMemory (VLSamplerSound& zone, int numFrames)
{
    Result result;
    const auto file = zone.getWaveFile();

    if (file == nullptr || ! file->isOpen)
    {
        result.error = "the zone's sample file is not open";
        return result;
    }

    // Decodes the sample now if that has not happened yet; a buffer still null afterwards is
    // reported as a failure.
    if (! file->preloadLoaded)
        file->loadPreloadBuffer();

    const auto* wholeFile = file->preloadBuffer.get();

    if (wholeFile == nullptr)
    {
        result.error = "the zone's sample could not be decoded into memory";
        return result;
    }

    const auto settings = zone.getReadSettings();
    VLZoneFrameReader::Scratch scratch;
    VLZoneFrameReader reader (settings, file.get(), scratch);
    reader.setWholeFileBuffer (wholeFile);

    result.frames.setSize (2, numFrames);
    reader.readStream (result.frames, 0, numFrames, settings.start);
    return result;
}

Result streaming (VLSamplerSound& zone, int numFrames, int readBufferSize, int blockSize)
{
    Result result;

    if (! zone.isPreloadReady())
    {
        result.error = "the zone's preload is not ready (its file did not open, or memory ran out)";
        return result;
    }

    const auto pool = VLSampleLoader::createWavePlayerPool();
    VLSampleLoader loader (pool);
    loader.setReadBufferSize (readBufferSize);
    loader.startZone (zone);

    while (loader.isFillPending())
        std::this_thread::yield();

    const auto start = zone.getReadSettings().start;
    result.frames.setSize (2, numFrames);
    // setSize does not promise silence, so the buffer is cleared before the loader writes to it.
    result.frames.clear();

    for (int done = 0; done < numFrames;)
    {
        // The last block may be shorter: 1200 frames in blocks of 512 are read as 512, 512 and
        // 176.
        const auto count = juce::jmin (blockSize, numFrames - done);
        loader.readSamples (result.frames, done, count, (juce::int64) start + done);
        done += count;

        // Waiting for the fill before the next block keeps the loader's background work from
        // falling behind this loop, which runs without real-time pacing.
        while (loader.isFillPending())
            std::this_thread::yield();
    }

    result.fills = loader.getNumFills();
    result.framesReadHere = loader.getFramesReadOnCallingThread();
    return result;
}

} // namespace VLDevZoneUnroll
