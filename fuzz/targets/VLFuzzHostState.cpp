// The state bytes a host hands back.

#include "../support/VLFuzzInput.h"

#include "processor/state/VLHostStateBytes.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    juce::String error;
    VLHostStateBytes::read (data, (int) size, error);
    return 0;
}
