/*
 * Renders components into images, shows them in a real desktop window, feeds that window input and
 * measures the pixels, fonts and glyphs that result. The mouse methods of TestWindow all end in
 * send, which sets JUCE's global modifiers and advances a made-up clock, so gestures need no real
 * waiting. For pop-up menus, waitForMenuWindow finds the window that pressMenuEntry and
 * pictureWithMenu then work on. Whatever waits here pumps messages, so it must run on the message
 * thread.
 */
#include "VLUITestSupport.h"

#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

namespace vltest::ui
{
juce::File getScreenshotFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VL_SCREENSHOT_DIR", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    // The fallback is a path compiled in through the macro of the same name, so the variable can
    // redirect pictures without a rebuild.
    return juce::File (VL_SCREENSHOT_DIR);
}

juce::Image renderComponent (juce::Component& component, juce::Colour background)
{
    // A component that has no size yet still gives a valid image of 1 by 1 pixel. The last
    // argument clears the pixels, so unpainted parts stay transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);

    if (! background.isTransparent())
        g.fillAll (background);

    // False keeps the component's own alpha in force, so a half-transparent component is also
    // pictured half transparent.
    component.paintEntireComponent (g, false);
    return image;
}

juce::File saveScreenshot (const juce::Image& original, const juce::String& group, const juce::String& name,
                           juce::Colour backdrop)
{
    auto image = original;

    if (! backdrop.isTransparent())
    {
        // An Image is a shared handle to its pixels: filling the copy made above would paint over
        // the caller's picture, so the backdrop goes into a new image.
        image = juce::Image (juce::Image::ARGB, original.getWidth(), original.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.drawImageAt (original, 0, 0);
    }

    const auto folder = getScreenshotFolder().getChildFile (group);
    const auto file = folder.getChildFile (name + ".png");

    // Tests running side by side may create the folder at the same moment; either one's folder will do.
    const auto created = folder.createDirectory();
    EXPECT_TRUE (created.wasOk() || folder.isDirectory()) << created.getErrorMessage();
    // FileOutputStream appends to a file that exists, so without this the new picture would land
    // behind the old one's bytes.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const auto written = stream.openedOk() && png.writeImageToStream (image, stream);
    EXPECT_TRUE (written) << "cannot write " << file.getFullPathName();
    return file;
}

juce::File saveScreenshot (juce::Component& component, const juce::String& group, const juce::String& name,
                           juce::Colour backdrop)
{
    // The backdrop is already painted beneath the component, so a transparent one is passed on to
    // skip a second compositing.
    return saveScreenshot (renderComponent (component, backdrop), group, name, {});
}

//==============================================================================
ScopedDefaultLookAndFeel::ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel)
    : previous (juce::LookAndFeel::getDefaultLookAndFeel())
{
    // The old default was taken in the initialiser list, before this call replaces it. Nested
    // objects must end in reverse order, and both look and feels must outlive this object.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

ScopedDefaultLookAndFeel::~ScopedDefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&previous);
}

//==============================================================================
TestWindow::TestWindow (juce::Component& contentToShow)
    : content (contentToShow),
      window (std::make_unique<juce::Component> ("TestWindow")),
      eventTime (juce::Time::currentTimeMillis())
{
    // The content must come without a parent: adding it to the window would take it away from that
    // parent, and the destructor does not give it back.
    jassert (content.getParentComponent() == nullptr);

    window->setSize (juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()));
    window->addAndMakeVisible (content);
    content.setTopLeftPosition (0, 0);
    window->setTopLeftPosition (40, 40);
    // The native peer exists only from here on, so nothing that calls getPeer may come earlier.
    window->addToDesktop (0);
    window->setVisible (true);

    // The window must be mapped before it can take the keyboard focus; wait until it can.
    auto& peer = getPeer();
    pumpMessagesUntil ([&peer]
    {
        // Asked again on each pass, because a request made before the window is mapped may have no
        // effect. If the timeout passes, construction goes on without the focus.
        peer.grabFocus();
        return peer.isFocused();
    });
}

TestWindow::~TestWindow()
{
    // JUCE's mouse source outlives this window and would carry a held button into the next test.
    // The release needs the peer, so it comes before the window leaves the desktop.
    if (heldButtons.isAnyMouseButtonDown())
        mouseUp ({});

    // The content belongs to the caller; once detached it has no parent and can be shown in
    // another TestWindow.
    window->removeChildComponent (&content);
    window->removeFromDesktop();
    // The modifiers are global to the process, so they are cleared for whichever test runs next.
    juce::ModifierKeys::currentModifiers = {};
}

juce::ComponentPeer& TestWindow::getPeer() const
{
    auto* peer = window->getPeer();
    jassert (peer != nullptr);
    return *peer;
}

void TestWindow::send (juce::Point<float> position, juce::ModifierKeys mods)
{
    // The windowing system updates the current modifiers before it reports an event.
    juce::ModifierKeys::currentModifiers = mods;
    // Time advances by 20 ms per event whatever the real clock says, which makes the spacing of
    // clicks independent of the machine's speed.
    eventTime += 20;
    // The peer expects window coordinates. Adding the content's position keeps the caller's
    // coordinates right even if the content has moved itself away from 0, 0.
    getPeer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                position + content.getPosition().toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, eventTime);
}

void TestWindow::mouseMove (juce::Point<float> position)
{
    send (position, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
}

void TestWindow::mouseDown (juce::Point<float> position, juce::ModifierKeys buttons)
{
    // Keyboard modifiers already in force survive the press; only the mouse buttons are replaced.
    const auto keys = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    send (position, keys);  // the pointer arrives before the press
    // Remembered for the destructor, which releases the buttons if the test ends in the middle of
    // a drag.
    heldButtons = buttons;
    send (position, keys.withFlags (buttons.getRawFlags()));
}

void TestWindow::mouseDrag (juce::Point<float> position, juce::ModifierKeys buttons)
{
    heldButtons = buttons;
    send (position, juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()));
}

void TestWindow::mouseUp (juce::Point<float> position)
{
    heldButtons = {};
    send (position, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
}

void TestWindow::click (juce::Point<float> position, juce::ModifierKeys buttons)
{
    mouseDown (position, buttons);
    mouseUp (position);

    // Far enough apart in time that the next click is not taken for a double-click.
    eventTime += 2000;
}

void TestWindow::doubleClick (juce::Point<float> position)
{
    // The presses fall 60 ms apart: after the first come its release, the move that precedes the
    // second press, and that press, at 20 ms each. This is well within JUCE's double-click time.
    mouseDown (position);
    mouseUp (position);
    mouseDown (position);
    mouseUp (position);
    eventTime += 2000;
}

void TestWindow::clickOn (juce::Component& target, juce::ModifierKeys buttons)
{
    // The centre is converted through the parents in between, so the target may be nested at any
    // depth in the content. A target of 21 by 11 is hit at 10, 5 of its own area.
    click (content.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat(), buttons);
}

bool TestWindow::pressKey (const juce::KeyPress& key)
{
    return getPeer().handleKeyPress (key);
}

void TestWindow::typeText (const juce::String& text)
{
    // The character serves both as key code and as text, since a text editor inserts the latter. A
    // character that no component uses is dropped without notice.
    for (auto character : text)
        pressKey (juce::KeyPress ((int) character, juce::ModifierKeys(), character));
}

bool TestWindow::focus (juce::Component& target)
{
    target.grabKeyboardFocus();
    // True also accepts focus on a child, as with a compound control that hands it to an inner
    // editor.
    return pumpMessagesUntil ([&target] { return target.hasKeyboardFocus (true); });
}

//==============================================================================
juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    // Nothing is left after clipping: return transparent black rather than divide by zero below.
    if (area.isEmpty())
        return {};

    double sums[4] = {};
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            sums[0] += colour.getAlpha();
            sums[1] += colour.getRed();
            sums[2] += colour.getGreen();
            sums[3] += colour.getBlue();
        }
    }

    const auto count = (double) area.getWidth() * area.getHeight();
    // Channels are averaged separately, not weighted by alpha. One opaque red pixel beside one
    // clear pixel gives 127.5, rounded to 128, for both red and alpha.
    const auto channel = [count] (double sum) { return (juce::uint8) juce::roundToInt (sum / count); };
    return juce::Colour (channel (sums[1]), channel (sums[2]), channel (sums[3]), channel (sums[0]));
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    // Clipping keeps the pixel reads inside the bitmap; an area wholly outside the image counts 0.
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (pixels.getPixelColour (x, y)))
                ++count;

    return count;
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // The edges start inverted, so the first matching pixel sets all four, and a right edge still
    // at -1 means that none matched.
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (test (pixels.getPixelColour (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
        }
    }

    if (right < 0)
        return {};

    // Both edges are inclusive, hence the 1: matches at x 3 and x 7 span a width of 5.
    return { left, top, right - left + 1, bottom - top + 1 };
}

juce::Array<juce::Font> fontsUsedBy (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // Graphics passes a font change on to its context, which is where this class notes it before
    // letting the real renderer act. A font set twice is listed twice.
    struct FontRecorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void setFont (const juce::Font& font) override
        {
            fonts.add (font);
            juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
        }

        juce::Array<juce::Font> fonts;
    };

    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    FontRecorder recorder (image);

    {
        juce::Graphics g (recorder);
        paint (g);
    }

    return recorder.fonts;
}

juce::String charactersWithoutGlyph (const juce::Font& font, const juce::String& text)
{
    auto typeface = font.getTypefacePtr();

    // Without a typeface nothing can be drawn, so the whole text counts as missing, whitespace
    // included.
    if (typeface == nullptr)
        return text;

    // Describes a character's drawing as text, so that two shapes can be compared as strings. Each
    // character is laid out alone, which keeps its neighbours from changing its glyph; no glyph at
    // all gives an empty outline.
    const auto outlineOf = [&typeface] (juce::juce_wchar character)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

        juce::Path outline;

        if (! glyphs.isEmpty())
            typeface->getOutlineForGlyph (glyphs.getFirst(), outline);

        return outline.toString();
    };

    // A private-use character of the last plane: no face draws it, so it gets the box.
    const auto missingBox = outlineOf ((juce::juce_wchar) 0x10fffd);
    juce::String missing;

    // Whitespace is skipped because it has no outline and would match a typeface whose
    // missing-glyph shape is empty too. A missing character that occurs twice is reported twice.
    for (const auto character : text)
        if (! juce::CharacterFunctions::isWhitespace (character) && outlineOf (character) == missingBox)
            missing += juce::String::charToString (character);

    return missing;
}

std::function<bool (juce::Colour)> alphaAbove (int threshold)
{
    // The comparison is strict: 0 accepts whatever is not fully transparent, and 255 accepts
    // nothing.
    return [threshold] (juce::Colour colour) { return colour.getAlpha() > threshold; };
}

std::function<bool (juce::Colour)> differsFrom (juce::Colour reference, int tolerance)
{
    return [reference, tolerance] (juce::Colour colour)
    {
        // A difference equal to the tolerance still counts as the same: with a tolerance of 8 and
        // a reference red of 100, 108 matches and 109 differs.
        return std::abs ((int) colour.getAlpha() - (int) reference.getAlpha()) > tolerance
            || std::abs ((int) colour.getRed() - (int) reference.getRed()) > tolerance
            || std::abs ((int) colour.getGreen() - (int) reference.getGreen()) > tolerance
            || std::abs ((int) colour.getBlue() - (int) reference.getBlue()) > tolerance;
    };
}
bool pressMenuEntry (juce::Component& menuWindow, const juce::String& text)
{
    // Searches depth first by accessible title. It is a std::function because the lambda has to
    // call itself for the children.
    std::function<bool (juce::Component&)> press = [&] (juce::Component& component)
    {
        // At a matching title the action's own result is returned; if the action was not carried
        // out, the search goes on with the next sibling.
        if (auto* handler = component.getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return handler->getActions().invoke (juce::AccessibilityActionType::press);

        for (auto* child : component.getChildren())
            if (press (*child))
                return true;

        return false;
    };
    return press (menuWindow);
}

juce::Component* waitForMenuWindow (const juce::Component& besides, int timeoutMs)
{
    juce::Component* menuWindow = nullptr;
    vltest::pumpMessagesUntil ([&]
    {
        // Comparing top-level components lets besides be any component inside its window. The loop
        // does not stop at a match, so among several showing windows the last in the desktop's
        // list is returned.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != besides.getTopLevelComponent() && c->isShowing())
                menuWindow = c;

        return menuWindow != nullptr;
    }, timeoutMs);
    return menuWindow;
}

juce::Image pictureWithMenu (juce::Component& owner, juce::Component& menuWindow)
{
    const auto ownerArea = owner.getScreenBounds(), menuArea = menuWindow.getScreenBounds();
    // Screen positions become picture positions by subtracting the union's corner. An owner of 200
    // by 100 at 40, 40 and a menu of 120 by 80 at 60, 130 give a picture of 200 by 170 with the
    // menu at 20, 90.
    const auto area = ownerArea.getUnion (menuArea);
    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (picture);
    g.fillAll (screenshotBackdrop);
    g.drawImageAt (renderComponent (owner), ownerArea.getX() - area.getX(), ownerArea.getY() - area.getY());
    // Drawn after the owner so that the menu covers it where they overlap.
    g.drawImageAt (renderComponent (menuWindow), menuArea.getX() - area.getX(), menuArea.getY() - area.getY());
    return picture;
}

} // namespace vltest::ui
