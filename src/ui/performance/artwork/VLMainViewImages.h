#pragma once

#include <juce_graphics/juce_graphics.h>

/** The main view's own pictures, compiled into the program and decoded once through
    JUCE's image cache: white chevrons (45 x 84), white stars (100 x 100) and the logo
    mark (60 x 57), all with transparency. */
namespace VLMainViewImages
{
juce::Image leftChevron();
juce::Image rightChevron();
juce::Image filledStar();
juce::Image outlinedStar();
juce::Image logo();
} // namespace VLMainViewImages
