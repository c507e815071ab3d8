// EXS instruments and their conversion into a preset.

#include "../support/VLFuzzInput.h"

#include "processor/import/VLExsImporter.h"
#include "processor/import/VLSfzExsConverter.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = vlfuzz::writeInputFile (data, size, "input.exs");
    VLExsImporter reader;
    reader.read (file);

    // No result of read() is checked, so the conversion runs on whatever the reader holds, even
    // when the input is no EXS file.
    VLSfzExsConverter converter;
    converter.convertExs (reader);
    return 0;
}
