/*
 * Turns a stored library path into a File: the placeholder is expanded first, because the text
 * counts as absolute or relative only once the home folder is in it.
 */
#include "processor/library/VLSampleLibraryFolder.h"

juce::String expandUserProfilePlaceholder (const juce::String& storedPath)
{
    if (! storedPath.contains (userProfilePlaceholder))
        return storedPath;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    juce::StringArray pieces;

    // Split on the placeholder so that only the stored text's backslashes change, never the home folder's.
    for (auto rest = storedPath;;)
    {
        const auto at = rest.indexOf (userProfilePlaceholder);
        pieces.add (rest.substring (0, at < 0 ? rest.length() : at).replaceCharacter ('\\', '/'));

        if (at < 0)
            break;

        rest = rest.substring (at + juce::String (userProfilePlaceholder).length());
    }

    // With the home folder /home/u, "%USERPROFILE%\Libs" splits into "" and "/Libs", which join to
    // "/home/u/Libs".
    return pieces.joinIntoString (home);
}

juce::File resolveSampleLibraryPath (const juce::String& storedPath)
{
    const auto expanded = expandUserProfilePlaceholder (storedPath);

    if (expanded.isEmpty())
        return {};

    // getChildFile() returns an absolute path as it is, so the working folder matters only for
    // relative text.
    return juce::File::getCurrentWorkingDirectory().getChildFile (expanded);
}
