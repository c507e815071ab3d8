/*
 * Names the image attributes and tells by its text alone, without looking at the disk, whether a
 * value is a picture's path.
 */
#include "processor/paths/VLPresetFileAttributes.h"

const juce::StringArray& getPresetImageAttributes()
{
    // Built once, on the first call, so the returned reference stays valid.
    static const juce::StringArray attributes { "bgImage", "mainImage", "hoverImage", "clickImage",
                                                "image", "backgroundImage", "skinImage" };
    return attributes;
}

bool namesPicture (const juce::String& value)
{
    if (value.containsIgnoreCase ("image"))
        return true;

    for (const auto* extension : { ".jpg", ".png", ".jpeg", ".bmp", ".gif" })
        if (value.endsWithIgnoreCase (extension))
            return true;

    return false;
}
