/*
 * Turns command line arguments into files and hands the first acceptable one to a callback. An
 * argument goes through quote stripping, the extension test, resolving against the working folder
 * and the existence test, in that order, so a wrong extension ends the matter before the disk is
 * touched. makeAbsolute() shares the resolving but applies neither test.
 */
#include "app/commandline/VLCommandLineFiles.h"

#include <array>

namespace
{
constexpr std::array acceptedExtensions { ".vlbundle", ".vlpreset", ".vllibrary", ".zip" };

bool hasAcceptedExtension (const juce::String& path)
{
    for (const auto* extension : acceptedExtensions)
        if (path.endsWithIgnoreCase (extension))
            return true;

    return false;
}
} // namespace

juce::String VLCommandLineFiles::stripQuotes (const juce::String& argument)
{
    return argument.trimCharactersAtStart ("\"'").trimCharactersAtEnd ("\"'");
}

juce::File VLCommandLineFiles::resolve (const juce::String& argument, const juce::File& workingFolder)
{
    const auto path = stripQuotes (argument);

    // An empty path would otherwise resolve to the working folder itself.
    if (path.isEmpty())
        return {};

    // getChildFile keeps an absolute path as it is and resolves "." and "..".
    return workingFolder.getChildFile (path);
}

bool VLCommandLineFiles::openIfAccepted (const juce::String& argument, const juce::File& workingFolder, const Opener& open)
{
    const auto path = stripQuotes (argument);

    if (! hasAcceptedExtension (path))
        return false;

    const auto file = resolve (path, workingFolder);

    // exists() holds for folders too, so a folder named "a.vlbundle" passes.
    if (file == juce::File() || ! file.exists())
        return false;

    // The opener reports nothing back, so true means handed over, not loaded.
    open (juce::URL (file));
    return true;
}

bool VLCommandLineFiles::openFirstAccepted (const juce::StringArray& arguments, const juce::File& workingFolder,
                                            const Opener& open)
{
    for (const auto& argument : arguments)
        if (openIfAccepted (argument, workingFolder, open))
            return true;

    return false;
}

juce::StringArray VLCommandLineFiles::makeAbsolute (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    juce::StringArray paths;

    for (const auto& argument : arguments)
    {
        const auto file = resolve (argument, workingFolder);

        if (file != juce::File())
            paths.add (file.getFullPathName());
    }

    return paths;
}
