#pragma once

#include <juce_core/juce_core.h>

/*  The attributes of a preset's elements that name files: what a bundle copies and what
    a save into another folder rewrites. */

/** The attributes that hold a picture's path, on whatever element they stand. */
const juce::StringArray& getPresetImageAttributes();

/** A "translationValue" names a picture when it says "image" or ends in a picture's extension. */
bool namesPicture (const juce::String& value);
