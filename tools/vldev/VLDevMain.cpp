// vldev: developer tool for inspecting presets and the engine's view of them.

#include "VLDevCommand.h"

#include <juce_events/juce_events.h>

namespace
{
void printUsage (juce::OutputStream& out)
{
    out << "Usage: vldev <command> [arguments]\n\nCommands:\n";

    for (const auto& command : getVLDevCommands())
        out << "  " << command.name << " " << command.arguments << "\n      " << command.description << "\n";
}
} // namespace

int main (int argc, char* argv[])
{
    // Settings objects and the logger expect a message thread: this one.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Commands write into these buffers, and nothing reaches the console until the command has
    // returned. All of stdout is then written before all of stderr, whatever order the lines were
    // produced in.
    juce::MemoryOutputStream out, err;
    // 2 means wrong usage and stays in place when the command name is unknown. A command that runs
    // replaces it with its own result.
    int exitCode = 2;

    if (arguments.isEmpty() || arguments[0] == "--help" || arguments[0] == "-h")
    {
        printUsage (arguments.isEmpty() ? err : out);
        exitCode = arguments.isEmpty() ? 2 : 0;
    }
    else
    {
        const auto& commands = getVLDevCommands();
        const auto found = std::find_if (commands.begin(), commands.end(),
                                         [&] (const VLDevCommand& command) { return command.name == arguments[0]; });

        if (found == commands.end())
        {
            err << "vldev: unknown command \"" << arguments[0] << "\"\n\n";
            printUsage (err);
        }
        else
        {
            // The command's name is dropped so that its own arguments count from 0: "open
            // a.vlpreset" reaches run as the single argument "a.vlpreset".
            arguments.remove (0);
            exitCode = found->run (arguments, out, err);
        }
    }

    std::fwrite (out.getData(), 1, out.getDataSize(), stdout);
    std::fwrite (err.getData(), 1, err.getDataSize(), stderr);
    return exitCode;
}
