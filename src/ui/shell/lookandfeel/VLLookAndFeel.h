#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The flat, dark look of the whole user interface: square boxes, translucent black
    fills, white text in the program's own typeface, and disabled controls drawn at half
    alpha. The editor makes one instance the default look and feel; every method not
    overridden here keeps LookAndFeel_V4's dark scheme. Message thread only. */
class VLLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VLLookAndFeel();

    /** Fonts of the program's family find their embedded typeface by style: JUCE 7 drops a
        font's typeface when its style changes and looks the family up by name. Every other
        font gets the base choice. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    /** Factor a disabled text button's fill and text are drawn at: the button's own when it
        has one, 0.5 otherwise; 1 while enabled. */
    static float getButtonAlphaFactor (const juce::Button&);

    /** The height text buttons and combo boxes draw their text at: 0.6 of the height, at most 16. */
    static float getControlFontHeight (int componentHeight);

    /** The tooltip's text laid out as drawTooltip draws it: plain 13-pixel text, centred,
        wrapped by word at 400 pixels or at the window's width when that is narrower. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, float windowWidth = 400.0f);

private:
    void drawBarOutline (juce::Graphics&, juce::Slider&, float alpha);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLLookAndFeel)
};
