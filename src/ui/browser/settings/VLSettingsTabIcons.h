#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The 100 x 100 white icons of the settings dialogs' tabs, drawn in code. Per instrument:
    "MIDI" in block letters for "Main", a rising curve over a grid for "Velocity", and a
    curve over a grid with the letters "MPE" for "MPE". Preferences: a clipboard outline for
    "General" and three gears, one large and two small, for "Engine". Null for any other tab. */
std::unique_ptr<juce::Drawable> makeSettingsTabIcon (const juce::String& tabName);
