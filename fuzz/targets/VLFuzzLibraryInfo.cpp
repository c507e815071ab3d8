// A library folder's "VLLibraryInfo.xml".

#include "../support/VLFuzzInput.h"

#include "foundation/library/VLLibraryInfoFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = vlfuzz::getWorkFolder().getChildFile ("Library.vlbundle");
    // Has to exist before writeInputFile(), which makes no subfolders and aborts when it cannot
    // write. The reader is given this folder, not the file in it.
    folder.createDirectory();
    vlfuzz::writeInputFile (data, size, "Library.vlbundle/VLLibraryInfo.xml");

    juce::String name, productId;
    juce::URL coverArt;
    VLVersionNumber version;
    readLibraryInfoFile (folder, name, productId, coverArt, version);
    return 0;
}
