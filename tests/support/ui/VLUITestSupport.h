#pragma once

#include "support/VLTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/*  Headless user-interface tests. Suites added with vl_add_gui_test_suite run each test
    on a private Xvfb display, so components can go on the desktop, take the
    keyboard focus and receive mouse and key events through JUCE's own routes. Pictures
    go into the build folder's "screenshots" folder (or $VL_SCREENSHOT_DIR), one folder
    per group, where a reviewer opens them. */
namespace vltest::ui
{
/** Where screenshots are written: $VL_SCREENSHOT_DIR, else <build>/screenshots. */
juce::File getScreenshotFolder();

/** Paints the component and its children into a new ARGB image of the component's size,
    over the background colour (transparent by default). */
juce::Image renderComponent (juce::Component&, juce::Colour background = {});

/** The backdrop screenshots are drawn over, so that white text and translucent fills show
    in any picture viewer. */
const juce::Colour screenshotBackdrop (0xff30363e);

/** Writes the image, over the backdrop colour, as <screenshot folder>/<group>/<name>.png and
    returns the file (a transparent backdrop keeps the image's alpha). Adds a test failure
    when it cannot be written. */
juce::File saveScreenshot (const juce::Image&, const juce::String& group, const juce::String& name,
                           juce::Colour backdrop = screenshotBackdrop);

/** Renders the component (see renderComponent) over the backdrop and saves it. */
juce::File saveScreenshot (juce::Component&, const juce::String& group, const juce::String& name,
                           juce::Colour backdrop = screenshotBackdrop);

/** The first window on the desktop other than the one holding `besides` (a pop-up menu's,
    once it shows), pumping messages for up to the timeout; null when none appears. */
juce::Component* waitForMenuWindow (const juce::Component& besides, int timeoutMs = conditionTimeoutMs);

/** Presses the menu entry with this text as a screen reader would; false when the menu
    has none. */
bool pressMenuEntry (juce::Component& menuWindow, const juce::String& text);

/** The component and an open menu window in one picture over the backdrop, placed as the
    screen shows them. */
juce::Image pictureWithMenu (juce::Component& owner, juce::Component& menuWindow);

/** Makes a look and feel the default for its lifetime, then puts back the one before. */
class ScopedDefaultLookAndFeel
{
public:
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel&);
    ~ScopedDefaultLookAndFeel();

private:
    juce::LookAndFeel& previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
};

/** Shows a component in a borderless window of its own size on the test display, and
    sends it mouse and key events through the window's peer, as the windowing system
    would: hit-testing picks the component under the pointer, mouse listeners hear the
    events, clicks close in time and place count as double-clicks, and keys go to the
    focused component and then up its parents. Positions are in the content's coordinates. */
class TestWindow
{
public:
    explicit TestWindow (juce::Component& content);
    ~TestWindow();

    juce::Component& getContent() noexcept             { return content; }
    juce::ComponentPeer& getPeer() const;

    void mouseMove (juce::Point<float> position);
    void mouseDown (juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void mouseDrag (juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void mouseUp (juce::Point<float> position);

    /** Press and release at one place. */
    void click (juce::Point<float> position, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    /** Two clicks in quick succession at one place. */
    void doubleClick (juce::Point<float> position);
    /** A click on the centre of a component inside the content. */
    void clickOn (juce::Component& target, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

    /** Sends a key press to the focused component (or the content); whether one used it. */
    bool pressKey (const juce::KeyPress& key);
    /** Types the text one character at a time. */
    void typeText (const juce::String& text);

    /** Moves the keyboard focus to a component inside the content and waits until it has it. */
    bool focus (juce::Component& target);

private:
    void send (juce::Point<float> position, juce::ModifierKeys mods);

    juce::Component& content;
    std::unique_ptr<juce::Component> window;
    juce::ModifierKeys heldButtons;
    juce::int64 eventTime;

    JUCE_DECLARE_NON_COPYABLE (TestWindow)
};

//==============================================================================
/** Pixel probes for rendered images. */

/** The average colour (each channel, alpha included) over the area, clipped to the image. */
juce::Colour averageColour (const juce::Image&, juce::Rectangle<int> area);

/** How many pixels in the area satisfy the test. */
int countPixels (const juce::Image&, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test);

/** The smallest rectangle holding every pixel that satisfies the test; empty when none does. */
juce::Rectangle<int> boundsOfPixels (const juce::Image&, const std::function<bool (juce::Colour)>& test);

/** The characters of the text that the font's typeface has no glyph for: it draws them as its
    missing-glyph box (the outline of a character no font has). Empty when all are there. */
juce::String charactersWithoutGlyph (const juce::Font&, const juce::String& text);

/** The fonts a painting sets, in order: the painting runs into an image of the size through
    a renderer that writes each font down. */
juce::Array<juce::Font> fontsUsedBy (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** Whether a pixel's alpha is above the threshold (0..255). */
std::function<bool (juce::Colour)> alphaAbove (int threshold);

/** Whether a pixel differs from the colour by more than the tolerance in any channel. */
std::function<bool (juce::Colour)> differsFrom (juce::Colour colour, int tolerance = 8);
} // namespace vltest::ui
