#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The 100 x 100 white icons of the per-instrument settings' tabs, drawn in code: "MIDI" in
    block letters for "Main", a rising curve over a grid for "Velocity", and a curve over a
    grid with the letters "MPE" for "MPE". Null for any other tab. */
std::unique_ptr<juce::Drawable> makeSettingsTabIcon (const juce::String& tabName);
