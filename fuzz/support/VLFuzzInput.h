#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The entry libFuzzer calls once per input; each target defines it. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** What every fuzz target shares: the input handed over as a file, for the parsers that
    read files (the guarded reader's checks included), in a folder of this process's own
    that goes when the process ends. */
namespace vlfuzz
{
/** The process's folder: under /dev/shm where it exists, so a run does not wear the disk. */
const juce::File& getWorkFolder();

/** Writes the input to the named file in the work folder and returns it. */
juce::File writeInputFile (const std::uint8_t* data, std::size_t size, const juce::String& fileName);

/** The input as a block of bytes. */
juce::MemoryBlock toBlock (const std::uint8_t* data, std::size_t size);
} // namespace vlfuzz
