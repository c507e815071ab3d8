#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** How the panel's numbers in the preset's ui section become pixels. Every value is read
    so that a hand-written preset cannot produce a negative or absurd component size. */
namespace VLPanelGeometry
{
constexpr int defaultDesignWidth = 812;
constexpr int defaultDesignHeight = 375;
/** Larger than any screen; a design size above it is taken as this. */
constexpr int maxDesignSize = 4096;
/** The part of the design height that the top bar and keyboard row take. */
constexpr float reservedDesignHeight = 133.0f;
/** Coordinates are clamped to this magnitude before they are scaled. */
constexpr int maxCoordinate = 1000000;

/** A design pixel value as an integer: text that is no number reads as 0, numbers are
    truncated towards zero. */
int readInteger (const juce::var& value);

/** A real attribute value ("lineThickness"); non-finite values read as the default. */
double readReal (const juce::var& value, double defaultValue);

/** A stroke width or a marker diameter: values that are missing, not finite or negative
    read as the default. */
float readExtent (const juce::var& value, float defaultValue);

/** The half of a line's thickness its box adds around the end points: ceil (t / 2). */
int lineHalfThickness (float thickness);

/** The ui section's "width" or "height": whenAbsent when the node or the property is
    missing; the default design size (812 or 375) when the value is 0 or negative;
    maxDesignSize at most. */
int readDesignWidth (const juce::ValueTree& ui, int whenAbsent);
int readDesignHeight (const juce::ValueTree& ui, int whenAbsent);

/** Where an element of the tab sits at the given scale: lines by their end points and
    thickness, every other element by "x", "y", "width" and "height" (110 x 130 when
    missing) with the vertical offset that keeps the panel's top edge in place. */
juce::Rectangle<int> elementBounds (const juce::ValueTree& element, float scale);

/** Whether a property of an element node moves or resizes it. */
bool isCoordinate (const juce::Identifier& property);
} // namespace VLPanelGeometry
