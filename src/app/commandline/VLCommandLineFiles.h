#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Which file named on the command line the program opens.

    An argument qualifies when, stripped of double and single quotes at both ends, it
    ends in ".vlbundle", ".vlpreset", ".vllibrary" or ".zip" (in any case) and names
    a file or folder that exists, a relative path being taken from the given working
    folder. Only the first qualifying argument is opened. */
struct VLCommandLineFiles
{
    using Opener = std::function<void (const juce::URL& fileUrl)>;

    /** The argument without the quotes at its ends. */
    static juce::String stripQuotes (const juce::String& argument);

    /** The argument (quotes stripped) as an absolute file; empty for an empty argument. */
    static juce::File resolve (const juce::String& argument, const juce::File& workingFolder);

    /** Hands the argument's file to open and returns true when it qualifies. */
    static bool openIfAccepted (const juce::String& argument, const juce::File& workingFolder, const Opener& open);

    /** Offers the arguments in order; the first one opened ends the scan. */
    static bool openFirstAccepted (const juce::StringArray& arguments, const juce::File& workingFolder,
                                   const Opener& open);

    /** The arguments as absolute paths for the running copy, empty ones left out. */
    static juce::StringArray makeAbsolute (const juce::StringArray& arguments, const juce::File& workingFolder);
};
