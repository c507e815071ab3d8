// Preset XML, user-interface descriptions and curve files: the shape check, JUCE's parser
// behind it, and the tree the preset lives in.

#include "../support/VLFuzzInput.h"

#include "foundation/files/VLGuardedFileReader.h"
#include "foundation/files/VLUtf8Text.h"

#include <juce_data_structures/juce_data_structures.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    const auto text = VLUtf8Text::decodeFileText (data, size);

    if (auto xml = VLGuardedFileReader::parseXml (text, "input", error))
    {
        const auto tree = juce::ValueTree::fromXml (*xml);
        tree.toXmlString();
    }

    return 0;
}
