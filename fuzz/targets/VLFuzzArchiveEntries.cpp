// Library archives: entry names, sizes and contents, unpacked into a folder of their own.

#include "../support/VLFuzzInput.h"

#include "processor/library/VLLibraryArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto outer = vlfuzz::getWorkFolder().getChildFile ("archive");
    const auto folder = outer.getChildFile ("unpack");
    outer.deleteRecursively();
    folder.createDirectory();

    juce::MemoryInputStream archive (data, size, false);
    VLArchiveLimits limits;
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntries = 100;
    unpackZipArchive (archive, folder, limits);

    // Nothing may land beside the folder.
    if (outer.getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 1)
        std::abort();

    return 0;
}
