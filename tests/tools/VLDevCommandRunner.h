#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vltest
{
struct CommandResult
{
    int exitCode = -1;
    juce::String out, err;
};

/** Runs the vldev command of that name as the tool would, capturing what it prints. */
CommandResult runVLDevCommand (const juce::String& name, const juce::StringArray& arguments);

/** A WAV file a command wrote, read back with libsndfile (nothing when it cannot be read). */
struct WrittenWav
{
    int channels = 0, sampleRate = 0;
    std::vector<float> left;
};

WrittenWav readWrittenWav (const juce::File& file);
} // namespace vltest
