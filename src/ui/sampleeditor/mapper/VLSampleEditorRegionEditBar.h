#pragma once

#include "ui/sampleeditor/threads/VLMessageThreadPoster.h"
#include "ui/shell/widgets/VLNumericInput.h"

#include <array>

/** The strip of five number fields above the key and velocity mapper: "Root Note", "Low
    Note", "Hi Note", "Low Vel" and "Hi Vel" of the selected samples. The fields show the
    first selected sample's values; an edit writes the same value into every selected
    sample through the processor's undo manager, without beginning a transaction (the
    preset editor groups its edits by time). Each low field bounds its high partner and the
    other way round, so a region cannot be entered upside down. Message thread only; tree
    changes reported on other threads are moved to it. */
class VLSampleEditorRegionEditBar : public juce::Component,
                                    public juce::ValueTree::Listener,
                                    private VLSlider::Listener
{
public:
    explicit VLSampleEditorRegionEditBar (juce::UndoManager* undoManager);
    ~VLSampleEditorRegionEditBar() override;

    /** Shows and edits these "sample" trees, the first one shown. The same trees in the same
        order change nothing. */
    void setSamples (const juce::Array<juce::ValueTree>& samples);

    /** Stops editing any sample and shows the neutral region: root 48, the whole keyboard,
        velocities 1 to 127. */
    void clearSamples();

    const juce::Array<juce::ValueTree>& getSamples() const noexcept  { return samples; }

    /** Shows the first sample's value of one of the five attributes (its default when the
        sample lacks it) and moves the partner field's bound; other attributes are ignored. */
    void updateFromSample (const juce::Identifier& attribute);

    /** Resets the bounds, then shows all five attributes. */
    void updateAllFields();

    /** Writes the value into every selected sample, this bar not told, then shows it. */
    void setPropertyOnSamples (const juce::Identifier& attribute, int value);

    /** A note as the fields show it: name, sharps, middle C in octave 3, and the number: "C3 (60)". */
    static juce::String getNoteText (int note);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void resized() override;

    VLNumericInput rootNoteField, lowNoteField, highNoteField, lowVelocityField, highVelocityField;

private:
    struct Field
    {
        VLNumericInput& input;
        const juce::Identifier& attribute;
        int minimum, defaultValue;
        bool showsNotes;
    };

    const Field* findField (const juce::Identifier& attribute) const;
    const Field* findField (const juce::Slider* slider) const;
    void setFieldRange (VLNumericInput& field, int minimum, int maximum);
    void sliderValueChanged (juce::Slider*) override;

    juce::UndoManager* const undoManager;
    juce::Array<juce::ValueTree> samples;
    const std::array<Field, 5> fields;
    const VLMessageThreadPoster<VLSampleEditorRegionEditBar> poster { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorRegionEditBar)
};
