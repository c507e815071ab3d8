#pragma once

#include <juce_core/juce_core.h>

/** Turns a tag name into the index of the instrument's tag of that name.
    Bindings, zones and groups hold tag indices; the instrument model, which
    lives above the foundation, implements this. */
class VLTagResolver
{
public:
    virtual ~VLTagResolver() = default;

    /** The index of the tag with exactly this name; a missing tag is created. */
    virtual int findOrAddTag (const juce::String& name) = 0;
};
