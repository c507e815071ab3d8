// WAV and AIFF files: the chunk check, then the sample cache that opens what passes it
// (loop points from the metadata) and reads its first frames.

#include "../support/VLFuzzInput.h"

#include "foundation/files/VLAudioFileChunks.h"
#include "engine/samples/VLWaveCache.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);

    if (! VLAudioFileChunks::isWellFormed (stream))
        return 0;

    // The extension picks the reader; both are tried.
    for (const auto* name : { "input.wav", "input.aiff" })
    {
        const auto file = vlfuzz::writeInputFile (data, size, name);
        VLWaveCache cache (nullptr);
        auto cached = cache.findOrCreate (file.getFullPathName());

        if (cached->openFile())
        {
            juce::AudioBuffer<float> buffer (2, 256);
            cached->readSamples (&buffer, 0, 256, 0);
        }
    }

    return 0;
}
