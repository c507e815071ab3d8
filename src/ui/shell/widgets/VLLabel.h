#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text label of every screen, dialog and panel control. It draws in the program's
    own typeface at a weight, fits its font height to its own height (at most
    maxFontHeight, 0.6 of the height) unless a fixed height is set, and can turn its text a
    quarter turn either way for vertical captions. Message thread only. */
class VLLabel : public juce::Label
{
public:
    enum FontWeight { regular = 0, light = 1, bold = 2 };

    enum Orientation
    {
        horizontal = 0,
        readsUpward = 1,     // turned -90 degrees: reads bottom to top
        readsDownward = 2    // turned +90 degrees: reads top to bottom
    };

    explicit VLLabel (const juce::String& name = {}, const juce::String& text = {});

    /** Sets the font of the weight (height 14, or the fixed height), not underlined.
        Run it after changing the weight; the next height change fits it again. */
    void applyFont();

    /** Fits the font height to the label's height, once per height, unless a fixed height is set. */
    void fitFontToHeight();

    /** 0 regular, 1 light, 2 bold; any other value draws regular. */
    void setFontWeight (int weight);
    int getFontWeight() const noexcept                  { return fontWeight; }

    /** A font height kept through every layout; 0 or less means none. */
    void setFixedFontHeight (float height);
    float getFixedFontHeight() const noexcept           { return fixedFontHeight; }

    /** The largest height fitFontToHeight gives; takes effect at the next height change. */
    void setMaxFontHeight (float height);
    float getMaxFontHeight() const noexcept             { return maxFontHeight; }

    void setOrientation (int newOrientation);
    int getOrientation() const noexcept                 { return orientation; }

    /** Text wider than the label is drawn smaller until it fits on one line, rather than
        cut short with an ellipsis. Off at start. */
    void setShrinksToFitWidth (bool shouldShrink);
    bool getShrinksToFitWidth() const noexcept          { return shrinksToFitWidth; }

    /** The box the text is laid out in (inside the border; transposed when turned). */
    juce::Rectangle<float> getTextBox();

    /** The font the text is drawn with: the label's font, made smaller when it shrinks to fit. */
    juce::Font getFontToDraw();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void drawText (juce::Graphics&);

    int fontWeight = regular;
    float maxFontHeight = 16.0f;
    float lastFittedHeight = 0.0f;
    float fixedFontHeight = -1.0f;
    bool fontApplied = false;
    int orientation = horizontal;
    bool shrinksToFitWidth = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLabel)
};
