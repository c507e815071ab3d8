// Wavetable WAV files with their "clm " frame size.

#include "../support/VLFuzzInput.h"

#include "engine/oscillators/VLWavetableFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vlfuzz::writeInputFile (data, size, "input.wav");
    VLWavetableFile::load (file, 64);

    // A second pass over the same bytes, not copied, so the frame size is read even from files
    // load() does not accept.
    juce::MemoryInputStream stream (data, size, false);
    VLWavetableFile::readClmFrameSize (stream);
    return 0;
}
