/*
 * Keeps one folder per process, made on the first call that needs it and deleted at normal exit,
 * and writes each input there under the name a target chooses, replacing the one before.
 */
#include "VLFuzzInput.h"

#include <cstdlib>

#include <unistd.h>

namespace
{
struct WorkFolder
{
    WorkFolder()
    {
        const juce::File shm ("/dev/shm");
        const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("vl-fuzz-" + juce::String ((int) getpid()));
        // abort() or a kill skips the destructor, so an earlier process with the same id may have
        // left files here.
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~WorkFolder() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

namespace vlfuzz
{
const juce::File& getWorkFolder()
{
    static const WorkFolder work;
    return work.folder;
}

juce::File writeInputFile (const std::uint8_t* data, std::size_t size, const juce::String& fileName)
{
    const auto file = getWorkFolder().getChildFile (fileName);

    if (! file.replaceWithData (data, size))
        std::abort(); // a harness that cannot write its input tests nothing

    return file;
}

juce::MemoryBlock toBlock (const std::uint8_t* data, std::size_t size)
{
    return juce::MemoryBlock (data, size);
}
} // namespace vlfuzz
