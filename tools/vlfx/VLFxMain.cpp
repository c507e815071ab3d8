// vlfx: renders a WAV file through an effects chain given as XML.
//
//   vlfx CHAIN.xml IN.wav OUT.wav [--block N] [--tail SECONDS] [--bpm BPM] [--bits 16|24|32] [--max-seconds SECONDS]
//
// CHAIN.xml holds an "effects" element with "effect" children, as in a preset.

#include "VLFxRenderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void printUsage()
{
    std::cerr << "usage: vlfx CHAIN.xml IN.wav OUT.wav [--block N] [--tail SECONDS] [--bpm BPM] [--bits 16|24|32] [--max-seconds SECONDS]\n";
}
} // namespace

// Sorts the arguments into options and three file paths, then leaves the rendering to
// renderEffectsChain. Returns 2 for wrong usage, 1 for a failed render and 0 on success.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    VLFxRenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Every option takes a value, so one in last place is an error. This check is what allows
        // the lines below to step to the next argument without testing the bounds.
        if (arg.startsWith ("--") && i + 1 >= args.size())
        {
            printUsage();
            return 2;
        }

        // The increment consumes the value so the loop does not see it as a path. Text that is no
        // number reads as 0, so a block size of "abc" is turned down later by the renderer.
        if (arg == "--block")       options.blockSize = args[++i].getIntValue();
        else if (arg == "--tail")   options.tailSeconds = args[++i].getDoubleValue();
        else if (arg == "--bpm")    options.bpm = args[++i].getFloatValue();
        else if (arg == "--bits")   options.bitsPerSample = args[++i].getIntValue();
        else if (arg == "--max-seconds") options.maxSeconds = args[++i].getDoubleValue();
        else if (arg.startsWith ("--"))
        {
            printUsage();
            return 2;
        }
        else
        {
            positional.add (arg);
        }
    }

    if (positional.size() != 3 || ! (options.bitsPerSample == 16 || options.bitsPerSample == 24 || options.bitsPerSample == 32))
    {
        printUsage();
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.chainFile = cwd.getChildFile (positional[0]);
    options.inputFile = cwd.getChildFile (positional[1]);
    options.outputFile = cwd.getChildFile (positional[2]);

    // Keeps JUCE set up until main returns, so it has to come before the processor is created
    // inside the render call.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    const auto error = renderEffectsChain (options);

    if (error.isNotEmpty())
    {
        std::cerr << "vlfx: " << error << "\n";
        return 1;
    }

    return 0;
}
