// Scala keyboard mappings (.kbm), through the tuning manager that checks the table they make.

#include "../support/VLFuzzInput.h"

#include "processor/tuning/VLMtsEspLibrary.h"
#include "processor/tuning/VLTuningManager.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const VLMtsEspLibrary noLibrary { juce::String() };
    static VLTuningManager manager (noLibrary);

    const auto file = vlfuzz::writeInputFile (data, size, "input.kbm");

    try
    {
        manager.readKBMFile (juce::URL (file));
    }
    catch (const Tunings::TuningError&)
    {
    }

    // Whatever was accepted tunes every note to a playable pitch.
    for (const auto ratio : manager.getTuningTable().getRatios())
        if (! (std::isfinite (ratio) && ratio > 0.0))
            std::abort();

    return 0;
}
