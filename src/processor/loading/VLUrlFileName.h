#pragma once

#include <juce_core/juce_core.h>

/** The file name a URL ends in, as the user would write it: URL escapes decoded, and for
    a file URL the local file's own name (a '+' stays a '+', a trailing '/' is ignored). */
inline juce::String getUrlFileName (const juce::URL& url)
{
    if (url.isLocalFile())
        return url.getLocalFile().getFileName();

    return juce::URL::removeEscapeChars (url.getFileName());
}
