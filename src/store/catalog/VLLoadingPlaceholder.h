#pragma once

#include <juce_graphics/juce_graphics.h>

/** The picture a store tile shows until its cover has loaded: 200 x 200, light grey with a
    grey frame and "Loading...". One shared image, made at the first call (on any thread)
    and kept until exit. */
juce::Image getLoadingPlaceholderImage();
