/*
 * Joins a caption and a slider into one numeric control and passes the slider's value changes and
 * right clicks on to its own listeners. Most setters hand their argument straight to one of the
 * two children; this component itself keeps what the layout, the background and the double-click
 * reset need. A double click on the slider is handled by the slider, one on the caption by
 * mouseDoubleClick, both with the same reset value.
 */
#include "ui/shell/widgets/VLNumericInput.h"

#include "ui/shell/fonts/VLFontLibrary.h"

VLNumericInput::VLNumericInput()
{
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    // A drag changes the value from where it stands, rather than jumping to the pointer.
    slider.setSliderSnapsToMousePosition (false);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0x00000000));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    slider.setSize (60, 20);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 30);
    slider.setPopupDisplayEnabled (false, true, this, 2000);
    slider.addListener (static_cast<VLSlider::Listener*> (this));
    addAndMakeVisible (slider);

    caption.setFont (VLFontLibrary::withBoldStyle (caption.getFont()).withHeight ((float) captionHeight));
    caption.setColour (juce::Label::textColourId, juce::Colours::white);
    caption.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);
    // Brings double clicks on the caption to mouseDoubleClick; otherwise they would go to the
    // caption alone.
    caption.addMouseListener (this, false);
}

VLNumericInput::~VLNumericInput()
{
    caption.removeMouseListener (this);
    slider.removeListener (static_cast<VLSlider::Listener*> (this));
}

void VLNumericInput::setFontHeight (int height)
{
    // Also the caption's height in both layouts, which resized picks up when it next runs.
    captionHeight = height;
    caption.setFont (VLFontLibrary::withBoldStyle (caption.getFont()).withHeight ((float) height));
}

void VLNumericInput::setCaptionFontHeight (float height)    { caption.setFixedFontHeight (height); }
void VLNumericInput::setCaptionText (const juce::String& text) { caption.setText (text, juce::dontSendNotification); }
void VLNumericInput::setCaptionColour (juce::Colour colour) { caption.setColour (juce::Label::textColourId, colour); }

void VLNumericInput::setBackgroundColour (juce::Colour colour)
{
    if (colour != backgroundColour)
    {
        backgroundColour = colour;
        repaint();
    }
}

void VLNumericInput::setRowLayout()
{
    if (layout != row)
    {
        layout = row;
        resized();
    }
}

void VLNumericInput::setDoubleClickReturnValue (double value)
{
    resetValue = value;
    resetOnDoubleClick = true;
    slider.setDoubleClickReturnValue (true, value);
}

void VLNumericInput::setValue (double value, juce::NotificationType notification)   { slider.setValue (value, notification); }
void VLNumericInput::setNormalisableRange (juce::NormalisableRange<double> range)   { slider.setNormalisableRange (range); }
void VLNumericInput::setTextValueSuffix (const juce::String& suffix)                { slider.setTextValueSuffix (suffix); }

void VLNumericInput::setValueFromTextFunction (std::function<double (const juce::String&)> function)
{
    slider.valueFromTextFunction = std::move (function);
}

void VLNumericInput::setTextFromValueFunction (std::function<juce::String (double)> function)
{
    slider.textFromValueFunction = std::move (function);
    // The text on show came from the former function, so it is rebuilt now rather than at the next
    // value change.
    slider.updateText();
}

void VLNumericInput::setWholeNumberSnapping()
{
    slider.snapMode = VLSlider::snapWholeNumbers;
    slider.setNumDecimalPlacesToDisplay (2);
}

void VLNumericInput::mouseDoubleClick (const juce::MouseEvent&)
{
    // Sent asynchronously, so listeners hear of the reset from the message loop, after this call
    // has returned.
    if (resetOnDoubleClick)
        slider.setValue (resetValue, juce::sendNotificationAsync);
}

void VLNumericInput::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void VLNumericInput::resized()
{
    if (layout == stacked)
    {
        // Centres caption and slider as one block: in a height of 60, with a caption of 16 and a
        // bar of 20, top is 12 and the slider runs from 28 to 48.
        const auto top = (getHeight() - captionHeight - barHeight) / 2;
        caption.setBounds (0, top, getWidth(), captionHeight);
        slider.setBounds (0, top + captionHeight, getWidth(), barHeight);
    }
    else if (layout == row)
    {
        juce::FlexBox captionRow;
        captionRow.flexDirection = juce::FlexBox::Direction::row;
        captionRow.items.add (juce::FlexItem (caption).withFlex (1.0f));
        // Equal shares until the slider reaches 100: a width of 160 gives 80 each, 300 leaves the
        // caption 200.
        captionRow.items.add (juce::FlexItem (slider).withFlex (1.0f).withMaxWidth (100.0f));

        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        column.items.add (juce::FlexItem().withFlex (1.0f));
        // The item refers to captionRow rather than copying it, so captionRow must live until
        // performLayout has run. The equal spacers around it centre the row vertically.
        column.items.add (juce::FlexItem (captionRow).withHeight ((float) captionHeight));
        column.items.add (juce::FlexItem().withFlex (1.0f));
        column.performLayout (getLocalBounds());
    }
}

void VLNumericInput::sliderValueChanged (juce::Slider*)
{
    const auto value = slider.getValue();
    listeners.call ([this, value] (Listener& l) { l.numericInputValueChanged (this, value); });
}

void VLNumericInput::sliderRightClicked (VLSlider*, const juce::MouseEvent& e)
{
    // The event goes on unchanged, so its position is still relative to its own eventComponent.
    listeners.call ([this, &e] (Listener& l) { l.numericInputRightClicked (this, e); });
}
