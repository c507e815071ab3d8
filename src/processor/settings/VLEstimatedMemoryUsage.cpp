/*
 * Estimates memory use in megabytes as a fixed 10 plus the sample data: the zones' preload buffers
 * and the voices' read buffers when streaming, or the wave cache's own figure in memory mode.
 */
#include "processor/core/VLAudioProcessor.h"

float VLAudioProcessor::getEstimatedMemoryUsageMB() const
{
    constexpr float baseMB = 10.0f;
    constexpr double bytesPerMB = 1048576.0;
    constexpr juce::uint64 bytesPerSample = sizeof (float);

    juce::uint64 bytes = 0;

    if (sampler.getEngineMode() == VLMPESampler::streamingMode)
    {
        for (const auto* group : instrument.groups)
        {
            // Held while this group's zones are walked, so the list cannot change under the loop.
            // A zone with a preload of 65536 samples and two plus two channels adds 1048576 bytes,
            // or 1 MB; one without a preload adds nothing.
            const juce::ScopedLock sl (group->samplerSounds.getLock());

            for (const auto* zone : group->samplerSounds)
                if (const auto preload = zone->getPreload())
                    bytes += bytesPerSample * (juce::uint64) preload->getPreloadLength()
                             * (juce::uint64) (preload->getPreloadBuffer().getNumChannels()
                                               + preload->getLoopedPreloadBuffer().getNumChannels());
        }

        bytes += (juce::uint64) sampler.getNumVoices() * (juce::uint64) sampler.getReadBufferSize();
    }
    else if (sampler.getEngineMode() == VLMPESampler::memoryMode)
    {
        bytes = waveCache.getMemoryUsage();
    }
    else
    {
        return baseMB;
    }

    return baseMB + (float) ((double) bytes / bytesPerMB);
}
