/*
 * Fills the controls from the stored values, then passes each change straight on to the instrument
 * or the processor. The constructor sets each range before its value, and adds the slider
 * listeners after all values are set. The MPE toggle decides which rows exist:
 * updateMpeDependentControls switches their visibility and resized lays out the matching set, so a
 * change to one needs the same change in the other.
 */
#include "ui/browser/settings/VLMainMIDISettingsScreen.h"

#include "processor/core/VLAudioProcessor.h"
#include "processor/settings/VLProcessorSettingsKeys.h"
#include "ui/browser/settings/VLSettingsScreenStyle.h"

namespace
{
namespace keys = VLProcessorSettingsKeys;

constexpr int textBoxWidth = 90, textBoxHeight = 20;
constexpr int popupHoverTimeoutMs = 2000;

void configureCaption (VLLabel& caption)
{
    caption.setMaxFontHeight (16.0f);
    caption.setFontWeight (VLLabel::regular);
    caption.setJustificationType (juce::Justification::centredRight);
}

void configureSlider (juce::Slider& slider, double minimum, double maximum, double interval, bool editable)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The second argument means read-only, hence the negation: the channel sliders show a worded
    // text that cannot be typed into, while the tuning and pitch-bend boxes accept typed numbers.
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, ! editable, textBoxWidth, textBoxHeight);
    slider.setRange (minimum, maximum, interval);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}

/** Slider values are whole in these ranges already; the setters clamp what they store. */
int toWhole (double value)
{
    return juce::roundToInt (value);
}
} // namespace

VLMainMIDISettingsScreen::VLMainMIDISettingsScreen (VLAudioProcessor& processorToUse)
    : processor (processorToUse), instrument (processorToUse.instrument)
{
    VLSettingsScreenStyle::configureTitle (titleLabel, "MIDI Settings");
    addAndMakeVisible (titleLabel);

    for (auto* caption : { &tuningCaption, &mpeCaption, &mpeChannelsCaption, &inputChannelCaption, &pitchBendCaption,
                           &notePitchBendCaption })
    {
        configureCaption (*caption);
        addAndMakeVisible (caption);
    }

    // An interval of 0 leaves the range continuous, so fractions of a tuning step can be set and
    // are shown with two decimals.
    configureSlider (tuningSlider, -36.0, 36.0, 0.0, true);
    tuningSlider.setNumDecimalPlacesToDisplay (2);
    tuningSlider.snapMode = VLSlider::snapWholeNumbers;
    tuningSlider.setDoubleClickReturnValue (true, 0.0);
    tuningSlider.setValue (instrument.getGlobalTuning(), juce::dontSendNotification);

    // The state is set silently before the listener joins, so opening the page does not switch MPE
    // in the processor.
    mpeToggle.setToggleState (processor.mpeEnabled.load(), juce::dontSendNotification);
    mpeToggle.addListener (this);
    addAndMakeVisible (mpeToggle);

    configureSlider (mpeChannelsSlider, 1.0, 15.0, 1.0, false);
    mpeChannelsSlider.textFromValueFunction = mpeChannelsText;
    configureSlider (inputChannelSlider, 0.0, 16.0, 1.0, false);
    inputChannelSlider.textFromValueFunction = inputChannelText;

    for (auto* slider : { &mpeChannelsSlider, &inputChannelSlider })
    {
        slider->setPopupDisplayEnabled (true, false, this, popupHoverTimeoutMs);
        // Assigning a text function does not refresh a text box that already exists, and a later
        // setValue that changes nothing would not either, so the text is rebuilt here.
        slider->updateText();
    }

    // Without a settings object the readers' defaults stand, and the range is 2 rather
    // than the instrument's.
    const auto hasSettings = processor.settings != nullptr;

    // Asynchronous on purpose: a stored value other than the range's start comes back
    // through the change handler once, so it is re-applied and saved as the screen opens.
    mpeChannelsSlider.setValue (processor.getNumMpeChannels(), juce::sendNotificationAsync);
    inputChannelSlider.setValue (processor.getMidiInputChannel(), juce::sendNotificationAsync);

    for (auto* slider : { &pitchBendSlider, &notePitchBendSlider })
    {
        configureSlider (*slider, 0.0, 48.0, 1.0, true);
        slider->setNumDecimalPlacesToDisplay (0);
    }

    pitchBendSlider.setValue (hasSettings ? processor.getMasterPitchBendRange() : keys::masterPitchBendRange.fallback,
                              juce::dontSendNotification);
    notePitchBendSlider.setValue (processor.getNotePitchBendRange(), juce::dontSendNotification);

    // The asynchronous notifications queued above are delivered only after control returns to the
    // message loop, so listeners added here still receive them.
    for (auto* slider : { &tuningSlider, &mpeChannelsSlider, &inputChannelSlider })
    {
        slider->addListener (static_cast<VLSlider::Listener*> (this));
        addAndMakeVisible (slider);
    }

    // A separate loop because these are plain juce::Slider objects, and a braced list in a
    // range-for needs elements of one type.
    for (auto* slider : { &pitchBendSlider, &notePitchBendSlider })
    {
        slider->addListener (this);
        addAndMakeVisible (slider);
    }

    updateMpeDependentControls();
}

juce::String VLMainMIDISettingsScreen::mpeChannelsText (double value)
{
    // The value counts member channels, which start at 2 because channel 1 is the MPE master
    // channel. The last one is therefore value + 1: 1 gives "Channels: 2 - 2" and 15 gives
    // "Channels: 2 - 16".
    return "Channels: 2 - " + juce::String ((int) value + 1);
}

juce::String VLMainMIDISettingsScreen::inputChannelText (double value)
{
    // 0, the start of the slider's range, stands for no channel filter; 1 to 16 are the MIDI
    // channels themselves.
    return value == 0.0 ? juce::String ("All Channels") : "Channel " + juce::String ((int) value);
}

void VLMainMIDISettingsScreen::updateMpeDependentControls()
{
    const auto mpe = mpeToggle.getToggleState();

    // One slider serves both modes; only its caption changes, since with MPE on there is a second,
    // note-level range to tell it apart from.
    pitchBendCaption.setText (mpe ? "Global Pitch Bend Range:" : "Pitch Bend Range:", juce::dontSendNotification);

    for (auto* component : std::initializer_list<juce::Component*> { &mpeChannelsCaption, &mpeChannelsSlider,
                                                                     &notePitchBendCaption, &notePitchBendSlider })
        component->setVisible (mpe);

    inputChannelCaption.setVisible (! mpe);
    inputChannelSlider.setVisible (! mpe);
}

void VLMainMIDISettingsScreen::buttonClicked (juce::Button* button)
{
    if (button != &mpeToggle)
        return;

    processor.setMpeEnabled (mpeToggle.getToggleState());
    updateMpeDependentControls();
    // The page's size has not changed, so JUCE would not lay it out again by itself, and newly
    // shown rows would keep their old or empty bounds.
    resized();
}

void VLMainMIDISettingsScreen::sliderValueChanged (juce::Slider* slider)
{
    const auto value = slider->getValue();

    // Sliders are told apart by address. Tuning passes on its fraction, while the others are
    // rounded to whole numbers.
    if (slider == &tuningSlider)
        instrument.setGlobalTuning ((float) value, true);
    else if (slider == &mpeChannelsSlider)
        processor.setNumMpeChannels (toWhole (value));
    else if (slider == &inputChannelSlider)
        processor.setMidiInputChannel (toWhole (value));
    else if (slider == &pitchBendSlider)
        processor.setMasterPitchBendRange (toWhole (value));
    else if (slider == &notePitchBendSlider)
        processor.setNotePitchBendRange (toWhole (value));
}

void VLMainMIDISettingsScreen::resized()
{
    using juce::FlexBox;
    using juce::FlexItem;

    const auto mpe = mpeToggle.getToggleState();

    // Built in place: a FlexItem holding a box points at it, so the rows must not move.
    std::array<FlexBox, 5> rows;
    // Counts the rows in use: five with MPE on, four with it off. The array holds exactly the
    // larger number, so another row needs a larger array.
    int numRows = 0;

    const auto addRow = [&] (VLLabel& caption, juce::Component& control)
    {
        auto& row = rows[(size_t) numRows++];
        row = makeBox (FlexBox::Direction::row);
        // The caption takes 210 pixels plus a 5 pixel gap and the control gets the rest, so a 400
        // pixel row leaves it 185.
        row.items.add (FlexItem (caption).withWidth (210.0f).withMargin (FlexItem::Margin (0.0f, 5.0f, 0.0f, 0.0f)));
        row.items.add (FlexItem (control).withFlex (1.0f));
    };

    addRow (tuningCaption, tuningSlider);
    addRow (mpeCaption, mpeToggle);

    if (mpe)
        addRow (mpeChannelsCaption, mpeChannelsSlider);
    else
        addRow (inputChannelCaption, inputChannelSlider);

    addRow (pitchBendCaption, pitchBendSlider);

    if (mpe)
        addRow (notePitchBendCaption, notePitchBendSlider);

    auto column = makeBox (FlexBox::Direction::column);
    column.items.add (titleItem (titleLabel, 15.0f));

    for (int i = 0; i < numRows; ++i)
        column.items.add (FlexItem (rows[(size_t) i]).withHeight (30.0f));

    // An empty item takes the height left below the rows. The title needs 5 + 25 + 15 = 45 pixels
    // and five rows need 150, so 195 are used with MPE on.
    column.items.add (FlexItem().withFlex (1.0f));
    column.performLayout (getLocalBounds());
}
