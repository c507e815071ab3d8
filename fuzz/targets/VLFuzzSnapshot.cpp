// Harmonic snapshot files.

#include "../support/VLFuzzInput.h"

#include "engine/oscillators/VLHarmonicSnapshotData.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vlfuzz::writeInputFile (data, size, "input.hsshot");
    VLHarmonicSnapshotData snapshot;

    if (snapshot.loadFromFile (file))
    {
        // The call passes no length, so this array must hold a whole frame as
        // getInterpolatedFrame() writes it; each channel overwrites the one before.
        float frame[64];
        for (int channel = 0; channel < snapshot.numChannels; ++channel)
            snapshot.getInterpolatedFrame (0.5, channel, frame);
    }

    return 0;
}
