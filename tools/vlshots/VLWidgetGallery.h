#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** One picture of the gallery: a widget (or a look-and-feel drawing) in one state. */
struct VLGalleryShot
{
    juce::String name;                      // file name without ".png", e.g. "label-bold"
    std::function<juce::Image()> render;    // draws the picture; call with the look and feel installed
};

/** Every shell widget in its enabled, disabled, turned and styled states. */
std::vector<VLGalleryShot> makeWidgetGallery();

/** All pictures on one sheet, each captioned with its name. */
juce::Image makeContactSheet (const std::vector<std::pair<juce::String, juce::Image>>& pictures);
