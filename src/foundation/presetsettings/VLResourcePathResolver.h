#pragma once

#include <juce_core/juce_core.h>

/** Finds the file a resource path of the preset names (an impulse response,
    an image). Settings objects resolve paths through it; the file manager,
    which knows where the loaded preset lives, implements it. */
class VLResourcePathResolver
{
public:
    virtual ~VLResourcePathResolver() = default;

    /** The existing file the path names, or an empty File when there is none. */
    virtual juce::File resolveResourcePath (const juce::String& relativePath) const = 0;
};
