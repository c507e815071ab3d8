/*
 * Runs vldev commands inside the test process, with memory streams for their output, and reads
 * back the audio they write.
 */
#include "VLDevCommandRunner.h"

#include "VLDevCommand.h"

#include <sndfile.h>

namespace vltest
{
CommandResult runVLDevCommand (const juce::String& name, const juce::StringArray& arguments)
{
    for (const auto& command : getVLDevCommands())
    {
        if (command.name == name)
        {
            juce::MemoryOutputStream out, err;
            const auto exitCode = command.run (arguments, out, err);
            return { exitCode, out.toString(), err.toString() };
        }
    }

    // An unknown name gives -1 and a message in err, without running anything.
    return { -1, {}, "no such command" };
}

WrittenWav readWrittenWav (const juce::File& file)
{
    WrittenWav result;
    // libsndfile wants the format field zeroed before it opens a file for reading.
    SF_INFO info {};

    if (SNDFILE* sound = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info))
    {
        std::vector<float> interleaved ((size_t) (info.frames * info.channels));
        sf_readf_float (sound, interleaved.data(), info.frames);
        sf_close (sound);
        result.channels = info.channels;
        result.sampleRate = info.samplerate;

        // Keeps the first channel only: in a stereo file, indices 0, 2, 4 and so on.
        for (sf_count_t n = 0; n < info.frames; ++n)
            result.left.push_back (interleaved[(size_t) (n * info.channels)]);
    }

    return result;
}
} // namespace vltest
