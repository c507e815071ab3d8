#pragma once

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

#include <functional>

/** Every main-view widget test draws through the program's look and feel, as the editor does. */
class VLPerformanceTest : public ::testing::Test
{
protected:
    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
};

namespace vltest::ui
{
/** Presses or releases a key of the virtual display's keyboard through the XTEST extension,
    as a person would: the window with the input focus gets the X event, and JUCE's key state
    (KeyPress::isKeyCurrentlyDown) follows it. keySym is an X key symbol (XK_z, ...). Then
    runs the message loop until arrived() holds; returns whether it did. */
bool sendRealKey (unsigned long keySym, bool isDown, const std::function<bool()>& arrived);

/** Moves the virtual display's pointer to a point of a component. JUCE asks where the
    pointer really is while a button is dragged (Button::mouseDrag), so a drag sent through
    the window's peer also has to move the pointer for a button to stay pressed. */
void moveRealPointer (juce::Component& component, juce::Point<float> position);
} // namespace vltest::ui
