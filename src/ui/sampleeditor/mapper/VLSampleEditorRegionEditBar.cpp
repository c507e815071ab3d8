/*
 * Keeps five number fields and the selected sample trees in step, in both directions. An edit
 * enters at sliderValueChanged, is written by setPropertyOnSamples and ends in updateFromSample,
 * which shows the stored value again and moves the partner field's bound. A tree change made
 * elsewhere arrives at valueTreePropertyChanged and joins the same path at updateFromSample.
 * Values are shown without notification, so showing one does not write it back to the samples. The
 * fields table ties a slider to its attribute, lowest value, default and note display.
 */
#include "ui/sampleeditor/mapper/VLSampleEditorRegionEditBar.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr int highest = 127;

/** Typed text: a note name where the field shows notes, else a number ("1e9" too), kept
    within the field's current bounds. Empty text and text that is neither leave the
    value as it is. */
double readTypedValue (const juce::String& typed, const juce::Slider& slider, bool readsNoteNames)
{
    const auto text = typed.trim();
    const auto current = slider.getValue();

    if (text.isEmpty())
        return current;

    // The first character decides how the text is read: "60" is a number even in a note field,
    // while "C3" goes to the note parser.
    const auto startsAsNumber = juce::String ("0123456789+-.").containsChar (text[0]);
    double value = 0.0;

    if (startsAsNumber)
        value = parseNumber (text);
    else if (readsNoteNames && text.containsAnyOf ("abcdefgABCDEFG"))
        value = (double) parseNoteValue (text);
    else
        return current;

    // A negative result from the note parser counts as a failed parse. A typed negative number
    // skips this test and is clamped below, so "-5" in Low Note gives 0.
    if (readsNoteNames && ! startsAsNumber && value < 0.0)
        return current;   // not a note name

    // With Low Note at 60 the Hi Note slider runs from 60 to 127, so typing "40" there gives 60.
    return juce::jlimit (slider.getMinimum(), slider.getMaximum(), value);
}

/** The attribute as the engine reads it: note attributes may be written as names ("C3"). */
int readAttribute (const juce::ValueTree& sample, const juce::Identifier& attribute, bool isNote)
{
    const auto& value = sample[attribute];
    return isNote ? parseNoteValue (value.toString()) : (int) value;
}
} // namespace

VLSampleEditorRegionEditBar::VLSampleEditorRegionEditBar (juce::UndoManager* undoManagerToUse)
    : undoManager (undoManagerToUse),
      fields { { { rootNoteField, VLIds::rootNote, 0, 48, true },
                 { lowNoteField, VLIds::loNote, 0, 0, true },
                 { highNoteField, VLIds::hiNote, 0, 0, true },
                 { lowVelocityField, VLIds::loVel, 1, 1, false },
                 { highVelocityField, VLIds::hiVel, 1, 1, false } } }
{
    // Must keep the order of the fields table, as the loop pairs the two by index.
    const char* captions[] = { "Root Note", "Low Note", "Hi Note", "Low Vel", "Hi Vel" };

    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& field = fields[i];
        auto& input = field.input;
        input.setCaptionText (captions[i]);
        input.setFontHeight (17);
        input.setRowLayout();
        input.setCaptionColour (juce::Colours::white);
        input.setBackgroundColour (juce::Colours::black.withAlpha (0.75f));
        input.setNormalisableRange ({ (double) field.minimum, (double) highest, 1.0 });

        // The slider is captured by pointer so that the bounds are read when text is typed; they
        // move with the partner field's value.
        auto* slider = &input.slider;
        const auto showsNotes = field.showsNotes;
        input.setValueFromTextFunction ([slider, showsNotes] (const juce::String& text) { return readTypedValue (text, *slider, showsNotes); });

        if (showsNotes)
            input.setTextFromValueFunction ([] (double value) { return getNoteText (juce::roundToInt (value)); });

        input.slider.addListener (static_cast<VLSlider::Listener*> (this));
        addAndMakeVisible (input);
    }
}

VLSampleEditorRegionEditBar::~VLSampleEditorRegionEditBar()
{
    // By reference, because a ValueTree holds its own listener list: a copy would have none to
    // remove.
    for (auto& sample : samples)
        sample.removeListener (this);

    for (const auto& field : fields)
        field.input.slider.removeListener (static_cast<VLSlider::Listener*> (this));
}

juce::String VLSampleEditorRegionEditBar::getNoteText (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3) + " (" + juce::String (note) + ")";
}

void VLSampleEditorRegionEditBar::setSamples (const juce::Array<juce::ValueTree>& newSamples)
{
    // Trees compare by identity, not content. Returning here also covers a caller passing
    // getSamples() itself, which clearSamples would otherwise empty before it is copied.
    if (newSamples == samples)
        return;

    clearSamples();
    samples = newSamples;

    for (auto& sample : samples)
        sample.addListener (this);

    if (! samples.isEmpty())
        updateAllFields();
}

void VLSampleEditorRegionEditBar::clearSamples()
{
    for (auto& sample : samples)
        sample.removeListener (this);

    samples.clear();

    // These fit without resetting the bounds, since a low field's range keeps its lowest end and a
    // high field's keeps 127.
    rootNoteField.setValue (48, juce::dontSendNotification);
    lowNoteField.setValue (0, juce::dontSendNotification);
    highNoteField.setValue (highest, juce::dontSendNotification);
    lowVelocityField.setValue (0, juce::dontSendNotification);   // shows its lowest, 1
    highVelocityField.setValue (highest, juce::dontSendNotification);
}

const VLSampleEditorRegionEditBar::Field* VLSampleEditorRegionEditBar::findField (const juce::Identifier& attribute) const
{
    for (const auto& field : fields)
        if (field.attribute == attribute)
            return &field;

    return nullptr;
}

const VLSampleEditorRegionEditBar::Field* VLSampleEditorRegionEditBar::findField (const juce::Slider* slider) const
{
    for (const auto& field : fields)
        if (&field.input.slider == slider)
            return &field;

    return nullptr;
}

void VLSampleEditorRegionEditBar::setFieldRange (VLNumericInput& input, int minimum, int maximum)
{
    input.setNormalisableRange ({ (double) minimum, (double) maximum, 1.0 });
}

void VLSampleEditorRegionEditBar::updateFromSample (const juce::Identifier& attribute)
{
    const auto* field = findField (attribute);

    if (field == nullptr)
        return;

    auto value = field->defaultValue;

    if (! samples.isEmpty() && samples.getReference (0).hasProperty (attribute))
        value = readAttribute (samples.getReference (0), attribute, field->showsNotes);

    // Clamped to the field's fixed limits, then shown silently, or the first sample's value would
    // be written into the whole selection. The tests below keep a partner's range from shrinking
    // to a single point: a low note of 60 makes the high range 60 to 127, but 127 leaves it alone.
    value = juce::jlimit (field->minimum, highest, value);
    field->input.setValue (value, juce::dontSendNotification);

    // Each low field bounds its high partner and the other way round.
    if (attribute == VLIds::loNote && value < highest)
        setFieldRange (highNoteField, value, highest);
    else if (attribute == VLIds::hiNote && value > 0)
        setFieldRange (lowNoteField, 0, value);
    else if (attribute == VLIds::loVel && value < highest)
        setFieldRange (highVelocityField, value, highest);
    else if (attribute == VLIds::hiVel && value > 1)
        setFieldRange (lowVelocityField, 1, value);
}

void VLSampleEditorRegionEditBar::updateAllFields()
{
    // Bounds left from the previous sample would clip the new values. After a region of 60 to 72,
    // Low Note ends at 72 and a new low note of 80 would show as 72.
    setFieldRange (lowNoteField, 0, highest);
    setFieldRange (highNoteField, 0, highest);
    setFieldRange (lowVelocityField, 1, highest);
    setFieldRange (highVelocityField, 1, highest);

    for (const auto* attribute : { &VLIds::loNote, &VLIds::hiNote, &VLIds::loVel, &VLIds::hiVel, &VLIds::rootNote })
        updateFromSample (*attribute);
}

void VLSampleEditorRegionEditBar::setPropertyOnSamples (const juce::Identifier& attribute, int value)
{
    // Copies: a listener told of the write may change the selection.
    const auto targets = samples;

    // Excluding this bar avoids one refresh per sample while the loop runs; other listeners are
    // still told.
    for (auto sample : targets)
        sample.setPropertyExcludingListener (this, attribute, value, undoManager);

    // Needed because the bar did not hear its own writes. It reads the current selection, which a
    // listener may have replaced meanwhile.
    updateFromSample (attribute);
}

void VLSampleEditorRegionEditBar::sliderValueChanged (juce::Slider* slider)
{
    if (const auto* field = findField (slider))
        setPropertyOnSamples (field->attribute, (int) slider->getValue());
}

// Whichever selected sample changed, the first one's value is shown again, so a change to another
// sample leaves the display as it was.
void VLSampleEditorRegionEditBar::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& attribute)
{
    const auto name = attribute;   // the identifier may not outlive a posted answer
    poster.run ([name] (VLSampleEditorRegionEditBar& bar) { bar.updateFromSample (name); });
}

void VLSampleEditorRegionEditBar::resized()
{
    // A zero basis with equal growth gives the five fields equal widths: at 1000 pixels each gets
    // 199 plus its 1 pixel right margin. The column refers to this row rather than copying it, so
    // the row must live until performLayout, which lays out both.
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;

    for (const auto& field : fields)
        row.items.add (juce::FlexItem (field.input).withFlex (1.0f, 1.0f, 0.0f).withMinWidth (100.0f).withMargin ({ 0, 1, 0, 0 }));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (row).withFlex (0.5f).withMinHeight (30.0f).withMaxHeight (49.0f).withMargin ({ 1, 0, 0, 0 }));
    column.performLayout (getLocalBounds());
}
