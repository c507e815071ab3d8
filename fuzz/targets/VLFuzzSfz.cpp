// SFZ text, read as a file (its includes are looked for beside it), and its conversion
// into a preset.

#include "../support/VLFuzzInput.h"

#include "processor/import/VLSfzExsConverter.h"
#include "processor/import/VLSfzParser.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vlfuzz::writeInputFile (data, size, "input.sfz");
    VLSfzParser parser;
    juce::String error;

    if (! parser.parse (file, error))
        return 0;

    VLSfzExsConverter converter;
    converter.convertSfz (parser.root, &parser.report);
    return 0;
}
