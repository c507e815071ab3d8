// vlrender: plays a preset from a Standard MIDI File into a WAV file, offline and repeatably.
//
//   vlrender PRESET.vlpreset MIDI.mid OUT.wav [options]     (vlrender --help lists them)

#include "VLOfflineRenderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << VLRenderOptions::getUsage();
        return 0;
    }

    VLRenderOptions options;
    const auto optionError = VLRenderOptions::parse (arguments, options);

    if (optionError.isNotEmpty())
    {
        std::cerr << "vlrender: " << optionError << " (vlrender --help lists the options)\n";
        return 2;
    }

    // The engine and its loader expect a message thread: this one.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    juce::MemoryOutputStream report, warnings;
    const auto error = VLOfflineRenderer::run (options, report, warnings);

    std::cerr << warnings.toString();
    std::cout << report.toString();

    if (error.isNotEmpty())
    {
        std::cerr << "vlrender: " << error << "\n";
        return 1;
    }

    return 0;
}
