/*
 * Paints JUCE's on-screen keyboard in its own style and lets the computer keys Z and X move the
 * octave that the other computer keys play. The draw methods build a key's fill from its entry in
 * keyColours, the pressed and hover overlays and the highlight, in that order, so the highlight
 * ends up on top. Key events take two paths: keyPressed only claims Z and X, while keyStateChanged
 * does the stepping, with one latch per key. The octave is kept here beside JUCE's own base
 * octave, and the two must change together.
 */
#include "ui/shell/keyboard/VLMidiKeyboardComponent.h"

#include "ui/shell/fonts/VLFontLibrary.h"

namespace
{
// Black keys test for this exact value, so an entry such as transparent black counts as a colour
// and paints an opaque black key. White keys only replace the alpha, which turns this value into
// translucent white.
const juce::Colour noColour (0x00ffffff);

// Polls the live key state, because keyStateChanged does not say which key changed. With Shift,
// Ctrl or Alt held a key counts as up, so it neither steps the octave nor keeps its latch set.
bool isPlainlyDown (int keyCode)
{
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    return juce::KeyPress::isKeyCurrentlyDown (keyCode) && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}
} // namespace

VLMidiKeyboardComponent::VLMidiKeyboardComponent (juce::MidiKeyboardState& keyboardState,
                                                  juce::KeyboardComponentBase::Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyboardOrientation),
      keyColours ((size_t) numKeys, noColour)
{
    setOctaveForMiddleC (3);
    repaint();
    setWantsKeyboardFocus (true);
}

VLMidiKeyboardComponent::~VLMidiKeyboardComponent() = default;

juce::Colour VLMidiKeyboardComponent::highlightColour()
{
    return juce::Colour::fromFloatRGBA (0.0f, 0.5f, 0.7f, 0.75f);
}

juce::Colour VLMidiKeyboardComponent::keyColourOf (int note) const noexcept
{
    // The owner may have resized the vector; a note outside it has no colour.
    return juce::isPositiveAndBelow (note, (int) keyColours.size()) ? keyColours[(size_t) note] : noColour;
}

bool VLMidiKeyboardComponent::isHighlighted (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, numKeys) && highlightedNotes[(size_t) note];
}

bool VLMidiKeyboardComponent::setHighlightedNotes (const std::array<bool, numKeys>& notes)
{
    if (notes == highlightedNotes)
        return false;

    highlightedNotes = notes;
    repaint();
    return true;
}

//==============================================================================
bool VLMidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    if (! respondToComputerKeyboard)
        return false;

    switch (key.getKeyCode())
    {
        // Claimed without acting, so that the letters do not travel on to a parent component; the
        // octave moves in keyStateChanged. Modifiers are not looked at here, so Shift+Z is claimed
        // too, though it steps nothing.
        case 'z': case 'Z': case 'x': case 'X':
            return true;
        default:
            return juce::MidiKeyboardComponent::keyPressed (key);
    }
}

// Handles at most one change per call, in the order Z down, Z up, X down, X up, and passes the
// call to JUCE's note keys when neither latch changes. A held Z or X therefore does not stop notes
// from being played.
bool VLMidiKeyboardComponent::keyStateChanged (bool isKeyDown)
{
    if (! respondToComputerKeyboard)
        return false;

    // JUCE reports letter keys by their upper-case code.
    const auto zDown = isPlainlyDown ('Z');
    const auto xDown = isPlainlyDown ('X');

    if (zDown && ! zKeyLatch)
    {
        // Set even when the octave is already 0, so a held key is dealt with once.
        zKeyLatch = true;

        if (octave >= 1)
            setKeyPressBaseOctave (--octave);

        return true;
    }

    if (zKeyLatch && ! zDown)
    {
        zKeyLatch = false;
        return true;
    }

    if (xDown && ! xKeyLatch)
    {
        xKeyLatch = true;

        // From 9 the last step reaches 10, the highest base octave JUCE accepts; at 10 the key is
        // still claimed but nothing moves.
        if (octave <= 9)
            setKeyPressBaseOctave (++octave);

        return true;
    }

    if (xKeyLatch && ! xDown)
    {
        xKeyLatch = false;
        return true;
    }

    return juce::MidiKeyboardComponent::keyStateChanged (isKeyDown);
}

//==============================================================================
juce::Rectangle<float> VLMidiKeyboardComponent::clearOfScrollButtons (juce::Rectangle<float> area) const
{
    // The octave buttons lie over the first and last keys on view; a label centres in the part
    // of its key that shows. The keyboard's only children are those buttons.
    for (auto* child : getChildren())
    {
        if (! child->isVisible())
            continue;

        const auto button = child->getBounds().toFloat();

        // A key from 0 to 20 under a button from 0 to 12 keeps 12 to 20; one that is covered
        // completely shrinks to zero width, not below.
        if (button.getX() <= area.getX() && button.getRight() > area.getX())
            area.setLeft (juce::jmin (button.getRight(), area.getRight()));
        else if (button.getRight() >= area.getRight() && button.getX() < area.getRight())
            area.setRight (juce::jmax (button.getX(), area.getX()));
    }

    return area;
}

void VLMidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                             bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The entry's own alpha is dropped: coloured and uncoloured keys are both painted at 0xbf,
    // about 75%.
    auto c = keyColourOf (note).withAlpha ((juce::uint8) 0xbf);

    if (isDown)
        c = findColour (keyDownOverlayColourId);   // replaces the key's own colour

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    if (isHighlighted (note))
        c = c.overlaidWith (highlightColour());

    g.setColour (c);
    g.fillRect (area);

    const auto facing = getOrientation();
    const auto text = getWhiteNoteText (note);

    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        const auto font = VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (juce::jmin (12.0f, labelKeyWidth * 0.9f))
                                                                           .withHorizontalScale (0.8f);
        g.setFont (font);

        switch (facing)
        {
            case horizontalKeyboard:
            {
                // A key half under an octave button shows no label rather than half of one.
                const auto labelArea = area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f);
                const auto shown = clearOfScrollButtons (labelArea);

                if (shown == labelArea || shown.getWidth() >= font.getStringWidthFloat (text))
                    g.drawText (text, shown, juce::Justification::centredBottom, false);

                break;
            }

            case verticalKeyboardFacingLeft:  g.drawText (text, area.reduced (2.0f), juce::Justification::centredLeft, false); break;
            case verticalKeyboardFacingRight: g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false); break;
            default: break;
        }
    }

    if (lineColour.isTransparent())
        return;

    g.setColour (lineColour);

    // A key draws only the line on its low-note side; its upper neighbour supplies the next one.
    switch (facing)
    {
        case horizontalKeyboard:          g.fillRect (area.withWidth (1.0f)); break;
        case verticalKeyboardFacingLeft:  g.fillRect (area.withHeight (1.0f)); break;
        case verticalKeyboardFacingRight: g.fillRect (area.withTop (area.getBottom() - 1.0f)); break;
        default: break;
    }

    if (note != lastKey)
        return;

    // The last key has no upper neighbour to close it, so this line goes on the opposite side, one
    // pixel outside the key's area.
    switch (facing)
    {
        case horizontalKeyboard:          g.fillRect (area.getRight(), area.getY(), 1.0f, area.getHeight()); break;
        case verticalKeyboardFacingLeft:  g.fillRect (area.getX(), area.getBottom(), area.getWidth(), 1.0f); break;
        case verticalKeyboardFacingRight: g.fillRect (area.getX(), area.getY() - 1.0f, area.getWidth(), 1.0f); break;
        default: break;
    }
}

void VLMidiKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                             bool isDown, bool isOver, juce::Colour noteFillColour)
{
    auto c = noteFillColour;

    if (const auto own = keyColourOf (note); own != noColour)
    {
        // The range's colour, darkened to a third, so black keys stay darker than white ones.
        c = juce::Colour ((juce::uint8) (own.getRed() / 3), (juce::uint8) (own.getGreen() / 3),
                          (juce::uint8) (own.getBlue() / 3), (juce::uint8) 0xff);
    }

    if (isDown)
        c = c.overlaidWith (findColour (keyDownOverlayColourId));

    if (isOver)
        c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    if (isHighlighted (note))
        c = c.overlaidWith (highlightColour());

    g.setColour (c);
    g.fillRect (area);

    // A pressed key gets a frame and no raised face, which makes it look pushed in.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
        return;
    }

    // The lighter face leaves an eighth free on both sides and at the front: 12 by 70 on a key of
    // 16 by 80.
    g.setColour (c.brighter());
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    switch (getOrientation())
    {
        case horizontalKeyboard:          g.fillRect (area.reduced (w / 8.0f, 0).removeFromTop (h * 7.0f / 8.0f)); break;
        case verticalKeyboardFacingLeft:  g.fillRect (area.reduced (0, h / 8.0f).removeFromRight (w * 7.0f / 8.0f)); break;
        case verticalKeyboardFacingRight: g.fillRect (area.reduced (0, h / 8.0f).removeFromLeft (w * 7.0f / 8.0f)); break;
        default: break;
    }
}

void VLMidiKeyboardComponent::drawUpDownButton (juce::Graphics& g, int w, int h, bool isMouseOver, bool isButtonPressed,
                                                bool movesOctavesUp)
{
    // The base call fills the button's background, so the lines have to follow it.
    juce::MidiKeyboardComponent::drawUpDownButton (g, w, h, isMouseOver, isButtonPressed, movesOctavesUp);

    g.setColour (findColour (keySeparatorLineColourId));
    g.fillRect (movesOctavesUp ? w - 1 : 0, 0, 1, h);
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, h - 1, w, 1);
}
