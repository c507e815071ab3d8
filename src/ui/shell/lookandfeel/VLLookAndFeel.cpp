/*
 * Draws the program's buttons, menus, combo boxes, sliders, tooltips and tabs in a flat style on
 * top of LookAndFeel_V4. JUCE calls the draw methods while a component paints; colours mostly come
 * from that component, which falls back on the defaults set in the constructor. Text on buttons,
 * combo boxes, slider boxes and tabs uses the embedded fonts of VLFontLibrary, and
 * getTypefaceForFont makes fonts of that family resolve to the embedded typefaces. Disabled
 * controls are dimmed through alpha, and a button can supply its own factor through
 * VLDisabledAlpha.
 */
#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "ui/shell/fonts/VLFontLibrary.h"
#include "ui/shell/widgets/VLDisabledAlpha.h"
#include "ui/shell/widgets/VLSlider.h"
#include "ui/shell/widgets/VLWebLinkButton.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
float disabledFactor (const juce::Component& component)
{
    return component.isEnabled() ? 1.0f : 0.5f;
}
} // namespace

VLLookAndFeel::VLLookAndFeel()
{
    // These are fallbacks: a colour set on a component itself wins over them. Alpha 0x8c is about
    // 55%, so whatever lies behind shows through buttons, boxes, menus and lists.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x8c000000));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffe3e3e3));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xffb2b2b2));
    // Slider thumbs are invisible until a slider sets a thumb colour of its own; the slider
    // methods below draw them regardless.
    setColour (juce::Slider::thumbColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff808080));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x8c000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, juce::Colour (0xffd9d9d9));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x8c000000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x8c484848));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x8c000000));
}

juce::Typeface::Ptr VLLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // JUCE asks the default look and feel for typefaces, so this takes effect only while an
    // instance is installed as the default. A null result means another family, or a font library
    // still under construction, and JUCE's own lookup takes over.
    if (auto embedded = VLFontLibrary::findEmbeddedTypeface (font))
        return embedded;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

//==============================================================================
float VLLookAndFeel::getButtonAlphaFactor (const juce::Button& button)
{
    if (button.isEnabled())
        return 1.0f;

    if (const auto* own = dynamic_cast<const VLDisabledAlpha*> (&button))
        return own->getDisabledAlphaFactor();

    return 0.5f;
}

// A 20-pixel control gets 12-pixel text and a 30-pixel one 16, since 18 is over the cap. Text
// buttons and combo boxes share this, so their text matches at equal heights.
float VLLookAndFeel::getControlFontHeight (int componentHeight)
{
    return juce::jmin ((float) componentHeight * 0.6f, 16.0f);
}

void VLLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Keyboard focus, on the button or a child of it, shows only as stronger saturation; a grey or
    // black background looks the same either way.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                .withMultipliedAlpha (getButtonAlphaFactor (button));

    // contrasting() lays black over a light colour and white over a dark one, so the default black
    // button lightens. Pressed wins over hover.
    if (shouldDrawButtonAsDown)
        base = base.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        base = base.contrasting (0.05f);

    // Square corners, whether or not the button is connected to a neighbour; no outline.
    g.setColour (base);
    g.fillRect (0, 0, button.getWidth(), button.getHeight());
}

juce::Font VLLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto height = getControlFontHeight (buttonHeight);

    if (dynamic_cast<VLWebLinkButton*> (&button) != nullptr)
    {
        // setUnderline keeps the embedded typeface; a style change would drop it.
        auto font = VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (height);
        font.setUnderline (true);
        return font;
    }

    return VLFontLibrary::getFont (VLFontLibrary::bold).withHeight (height);
}

void VLLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (getButtonAlphaFactor (button)));

    // On an 80 by 20 button the font is 12 high, so fontHeight is 7, cornerSize 10 and a free
    // side's indent min (7, 2 + 5) = 7. A side joined to a neighbour gets 2 + 10 / 4 = 4 by
    // integer division. With both sides free the text box is 66 by 12.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void VLLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                     const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    if (! button.isEnabled())
    {
        // The default of 0.3 is lower than the 0.5 of getButtonAlphaFactor, so the lookup is done
        // separately here. Only the picture is dimmed; the overlay keeps the alpha it was given.
        const auto* own = dynamic_cast<const VLDisabledAlpha*> (&button);
        imageOpacity *= own != nullptr ? own->getDisabledAlphaFactor() : 0.3f;
    }

    // The button has already worked out the rectangle, so the image is stretched to it without
    // regard to its proportions: 32 by 32 into 64 by 16 scales by 2 and 0.5. The image pointer
    // must not be null.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    // An opaque overlay would hide the picture completely, so only the overlay is drawn then.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        g.drawImageTransformed (*image, transform, false);
    }

    // With true as the last argument the image serves as a mask: its alpha is filled with the
    // overlay colour, so the tint follows the picture's shape. It has to come after the picture.
    if (! overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        g.drawImageTransformed (*image, transform, true);
    }
}

//==============================================================================
void VLLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                        const juce::PopupMenu::Options& options)
{
    auto background = findColour (juce::PopupMenu::backgroundColourId);

    // The component's findColour returns its own setting first and then that of its look and feel,
    // so one control can recolour its menu.
    if (auto* target = options.getTargetComponent())
        background = target->findColour (juce::PopupMenu::backgroundColourId);

    g.fillAll (background);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x99));
    g.drawRect (0, 0, width, height);
}

void VLLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                  const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options)
{
    if (item.isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves the 1-pixel line in the middle: in a row 11 high, 5 pixels are cut off the top
        // and the line is the sixth.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A menu shown for a component takes all its colours from that component.
    const auto* target = options.getTargetComponent();
    const auto colourOf = [this, target] (int colourId)
    {
        return target != nullptr ? target->findColour (colourId) : findColour (colourId);
    };

    auto textColour = colourOf (juce::PopupMenu::textColourId);

    if (target == nullptr && item.colour != juce::Colour())
        textColour = item.colour;

    // An empty submenu counts only on an item without an ID: an item with ID 5 whose submenu has
    // no entries gets no arrow.
    const auto hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);

    auto r = area.reduced (1);

    // Tested before the highlight, so a disabled item never gets the highlight bar.
    if (! item.isEnabled)
    {
        g.setColour (textColour.withMultipliedAlpha (0.5f));
    }
    else if (isHighlighted)
    {
        g.setColour (colourOf (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (colourOf (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Icon and tick scale with the row, and the font is capped by it: a row 28 high leaves 26
    // inside the margin and allows a font of up to 20. Larger menu fonts shrink, smaller ones
    // stay.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // From here r shrinks as each part takes its share: icon column, arrow, margin, and the text
    // gets the rest. The column is cut off even without an icon or tick, so that ticked and plain
    // rows line up.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (item.image != nullptr)
    {
        item.image->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // An image pushes the text a further half column to the right, so these rows start later
        // than ticked or plain ones.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (item.isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // Measured from the unshrunk menu font, so the arrow keeps its size in low rows. An ascent
        // of 15 makes arrowH 9: 9 pixels are taken from the row for an arrow 5.4 wide and 9 high.
        // halfH is the y of the row's centre line, not half a height.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (item.text, r, juce::Justification::centredLeft, 1);

    if (item.shortcutKeyDescription.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (item.shortcutKeyDescription, r, juce::Justification::centredRight, true);
    }
}

juce::Component* VLLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // With no parent set this is null, and JUCE then opens the menu as a window of its own on the
    // desktop.
    return options.getParentComponent();
}

//==============================================================================
void VLLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    // A right-aligned box keeps its text clear of the arrow by putting the arrow on the left.
    const auto x0 = box.getJustificationType().testFlags (juce::Justification::right) ? 5.0f : (float) (width - 22);
    const auto cy = (float) (height / 2);

    // In a box 100 wide the arrow spans x 81 to 89; on the left side it spans 8 to 16. It is 4
    // high, centred on the box.
    juce::Path arrow;
    arrow.startNewSubPath (x0 + 3.0f, cy - 2.0f);
    arrow.lineTo (x0 + 7.0f, cy + 2.0f);
    arrow.lineTo (x0 + 11.0f, cy - 2.0f);

    // withAlpha replaces the alpha of the arrow colour: about 90% when enabled, 20% when disabled.
    // Nothing else drawn here tells the two states apart.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (box.isEnabled() ? 0xe6 : 0x33)));
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font VLLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return VLFontLibrary::getFont (VLFontLibrary::bold).withHeight (getControlFontHeight (box.getHeight()));
}

void VLLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 1, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void VLLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const auto font = getComboBoxFont (box);
    g.setColour (findColour (juce::ComboBox::textColourId));
    g.setFont (font);

    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // As many lines as fit, but at least one: an area 40 high with a 16-high font takes 2.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

//==============================================================================
void VLLookAndFeel::drawBarOutline (juce::Graphics& g, juce::Slider& slider, float alpha)
{
    // JUCE 7 has no outline step for bar sliders: a bar without a text box gets a 1-pixel frame.
    if (slider.getTextBoxPosition() == juce::Slider::NoTextBox)
    {
        g.setColour (slider.findColour (juce::Slider::textBoxOutlineColourId).withMultipliedAlpha (alpha));
        g.drawRect (0, 0, slider.getWidth(), slider.getHeight(), 1);
    }
}

// The three positions are pixel coordinates along the slider, not proportions; minSliderPos and
// maxSliderPos matter only to the two- and three-value styles. A bar is one filled rectangle and
// returns early. The others get track, value, thumb and range pointers, painted in that order so
// that the later parts lie on top.
void VLLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto alpha = disabledFactor (slider);
    const auto colour = [&slider, alpha] (int colourId) { return slider.findColour (colourId).withMultipliedAlpha (alpha); };

    if (slider.isBar())
    {
        g.setColour (colour (juce::Slider::trackColourId));
        // A vertical bar fills from its value down to the bottom: with y 0, height 100 and the
        // value at 30 the fill is 70 high.
        g.fillRect (slider.isHorizontal() ? juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x, (float) height - 1.0f)
                                          : juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f, (float) y + ((float) height - sliderPos)));
        drawBarOutline (g, slider, alpha);
        return;
    }

    const auto isTwoValue = style == juce::Slider::TwoValueVertical || style == juce::Slider::TwoValueHorizontal;
    const auto isThreeValue = style == juce::Slider::ThreeValueVertical || style == juce::Slider::ThreeValueHorizontal;
    const auto horizontal = slider.isHorizontal();
    const auto trackWidth = juce::jmin (6.0f, horizontal ? (float) height * 0.25f : (float) width * 0.25f);

    const juce::Point<float> startPoint (horizontal ? (float) x : (float) x + (float) width * 0.5f,
                                         horizontal ? (float) y + (float) height * 0.5f : (float) (height + y));
    const juce::Point<float> endPoint (horizontal ? (float) (width + x) : startPoint.x,
                                       horizontal ? startPoint.y : (float) y);
    const juce::PathStrokeType trackStroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (colour (juce::Slider::backgroundColourId));
    g.strokePath (backgroundTrack, trackStroke);

    juce::Point<float> minPoint, maxPoint, thumbPoint;

    if (isTwoValue || isThreeValue)
    {
        minPoint = { horizontal ? minSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : minSliderPos };

        if (isThreeValue)
            thumbPoint = { horizontal ? sliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : sliderPos };

        maxPoint = { horizontal ? maxSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        minPoint = startPoint;
        maxPoint = { horizontal ? sliderPos : (float) x + (float) width * 0.5f,
                     horizontal ? (float) y + (float) height * 0.5f : sliderPos };
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    // One value fills from the low end to the value, two fill the span between them, and three
    // fill from the minimum only as far as the middle value, not to the maximum.
    valueTrack.lineTo (isThreeValue ? thumbPoint : maxPoint);
    g.setColour (colour (juce::Slider::trackColourId));
    g.strokePath (valueTrack, trackStroke);

    const auto thumbColour = colour (juce::Slider::thumbColourId);

    if (! isTwoValue)
    {
        // getSliderThumbRadius serves as the circle's whole width here. A two-value slider has no
        // middle value and shows pointers only.
        const auto thumbSize = (float) getSliderThumbRadius (slider);
        g.setColour (thumbColour);
        g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (isThreeValue ? thumbPoint : maxPoint));
    }

    if (isTwoValue || isThreeValue)
    {
        // trackWidth is at most a quarter of the thickness, so sr comes out equal to it. Pointers
        // are twice that wide, so subtracting either one centres a pointer on its value.
        const auto sr = juce::jmin (trackWidth, (horizontal ? (float) height : (float) width) * 0.4f);

        if (horizontal)
        {
            // The minimum pointer sits above the centre line and points down, the maximum sits
            // below and points up, so both stay visible when the values meet. The limits keep them
            // inside the slider: at y 0 and 20 high, they take 0 to 10 and 10 to 20.
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, (float) y + (float) height * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, thumbColour, 2);
            drawPointer (g, maxSliderPos - trackWidth, juce::jmin ((float) (y + height) - trackWidth * 2.0f, (float) y + (float) height * 0.5f),
                         trackWidth * 2.0f, thumbColour, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - trackWidth * 2.0f), minSliderPos - trackWidth,
                         trackWidth * 2.0f, thumbColour, 1);
            drawPointer (g, juce::jmin ((float) (x + width) - trackWidth * 2.0f, (float) x + (float) width * 0.5f), maxSliderPos - sr,
                         trackWidth * 2.0f, thumbColour, 3);
        }
    }
}

void VLLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto* vlSlider = dynamic_cast<const VLSlider*> (&slider);
    const auto scale = vlSlider != nullptr ? vlSlider->drawScale : 1.0f;
    const auto alpha = disabledFactor (slider);

    // The outline keeps its full alpha on a disabled knob; only the fill and the thumb fade.
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId).withMultipliedAlpha (alpha);
    const auto thumb = slider.findColour (juce::Slider::thumbColourId).withMultipliedAlpha (alpha);

    // For an 80 by 80 knob at scale 1 the inset of 10 leaves 60, so radius is 30, lineW 8,
    // arcRadius 26 and the thumb 16 across. The thumb reaches 34 from the centre, past the radius,
    // and the inset leaves room for that. Below 20 pixels the size stops at 0 instead of turning
    // negative.
    const auto inset = 10.0f * scale;
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto bounds = juce::Rectangle<float> (area.getX() + inset, area.getY() + inset,
                                                juce::jmax (0.0f, area.getWidth() - 2.0f * inset),
                                                juce::jmax (0.0f, area.getHeight() - 2.0f * inset));
    const auto centre = bounds.getCentre();
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto lineW = juce::jmin (radius * 0.5f, 8.0f) * scale;
    const auto arcRadius = radius - lineW * 0.5f;
    // sliderPos is a proportion here, not a pixel position as in drawLinearSlider: 0.5 between
    // JUCE's default angles of 1.2 and 2.8 pi gives 2 pi, straight up.
    const auto toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (backgroundArc, stroke);

    // The value arc shows on disabled knobs too, dimmed.
    juce::Path valueArc;
    valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
    g.setColour (fill);
    g.strokePath (valueArc, stroke);

    // JUCE measures arc angles clockwise from the top, cos and sin start from the right, hence the
    // quarter turn. At 2 pi the thumb lands straight above the centre.
    const juce::Point<float> thumbCentre (centre.x + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
                                          centre.y + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));
    g.setColour (thumb);
    g.fillEllipse (juce::Rectangle<float> (lineW * 2.0f, lineW * 2.0f).withCentre (thumbCentre));
}

juce::Label* VLLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (VLFontLibrary::getFont (VLFontLibrary::regular));
    return label;
}

//==============================================================================
juce::TextLayout VLLookAndFeel::layoutTooltipText (const juce::String& text, float windowWidth)
{
    // The window is sized by the base look and feel, which balances the line lengths of
    // bold text: a long tip gets a window narrower than 400, and text wrapped at 400 would
    // run out of it.
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, juce::Font (14.0f).withHeight (13.0f), juce::Colour (0xff454545));

    juce::TextLayout layout;
    layout.createLayout (string, juce::jmin (400.0f, windowWidth), 10000000.0f);
    return layout;
}

void VLLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height);

    // Wraps at the window's real width; the centred justification also centres the block
    // vertically.
    layoutTooltipText (text, (float) width).draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

//==============================================================================
void VLLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto activeArea = button.getActiveArea();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const auto background = button.getTabBackgroundColour();

    if (button.getToggleState())
    {
        g.setColour (background);
    }
    else
    {
        juce::Point<int> from, to;

        // The gradient starts on the outer edge and ends on the edge next to the content, so an
        // unselected tab is lighter outside and darkens towards the page, while the selected one
        // stays flat.
        switch (orientation)
        {
            case juce::TabbedButtonBar::TabsAtBottom:   from = activeArea.getBottomLeft(); to = activeArea.getTopLeft();    break;
            case juce::TabbedButtonBar::TabsAtRight:    from = activeArea.getTopRight();   to = activeArea.getTopLeft();    break;
            case juce::TabbedButtonBar::TabsAtLeft:     from = activeArea.getTopLeft();    to = activeArea.getTopRight();   break;
            case juce::TabbedButtonBar::TabsAtTop:
            default:                                    from = activeArea.getTopLeft();    to = activeArea.getBottomLeft(); break;
        }

        g.setGradientFill (juce::ColourGradient (background.brighter (0.2f), from.toFloat(),
                                                 background.darker (0.1f), to.toFloat(), false));
    }

    g.fillRect (activeArea);

    // The outline runs along the sides away from the content.
    g.setColour (button.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    auto edges = activeArea;

    // Each call cuts its strip off edges, so corners are painted once and a translucent outline
    // colour stays even.
    if (orientation != juce::TabbedButtonBar::TabsAtBottom)   g.fillRect (edges.removeFromTop (1));
    if (orientation != juce::TabbedButtonBar::TabsAtTop)      g.fillRect (edges.removeFromBottom (1));
    if (orientation != juce::TabbedButtonBar::TabsAtRight)    g.fillRect (edges.removeFromLeft (1));
    if (orientation != juce::TabbedButtonBar::TabsAtLeft)     g.fillRect (edges.removeFromRight (1));

    const auto alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    auto textColour = background.contrasting();

    // A colour set on the bar wins, then one set on this look; failing both, the black or white
    // that contrasts with the tab's background stays.
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
    {
        const auto colourId = button.isFrontTab() ? juce::TabbedButtonBar::frontTextColourId
                                                  : juce::TabbedButtonBar::tabTextColourId;

        if (bar->isColourSpecified (colourId))
            textColour = bar->findColour (colourId);
        else if (isColourSpecified (colourId))
            textColour = findColour (colourId);
    }

    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();

    // length runs along the text and depth across it: an upright text area 30 by 100 gives length
    // 100, depth 30 and a font 15 high.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    auto font = VLFontLibrary::getFont (VLFontLibrary::regular).withHeight (depth * 0.5f);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (button.getButtonText().trim(), font, textColour.withMultipliedAlpha (alpha));

    juce::TextLayout layout;
    layout.createLayout (string, length, 10000000.0f);

    juce::AffineTransform transform;

    // The text is laid out from the origin and then turned into place: on the left it starts at
    // the bottom corner and reads upwards, on the right at the top corner and reads downwards.
    switch (orientation)
    {
        case juce::TabbedButtonBar::TabsAtLeft:   transform = transform.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom()); break;
        case juce::TabbedButtonBar::TabsAtRight:  transform = transform.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY()); break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
        default:                                  transform = transform.translated (area.getX(), area.getY()); break;
    }

    // The transform stays on g, so anything drawn after this would be moved and turned as well;
    // the text has to come last.
    g.addTransform (transform);
    layout.draw (g, juce::Rectangle<float> (length, depth));
}
