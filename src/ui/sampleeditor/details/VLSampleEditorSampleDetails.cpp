/*
 * Connects the attributes of the selected sample trees to the fields, buttons and waveform that
 * show and edit them. An edit goes through setPropertyOnSamples, which writes every selected tree
 * and then refreshes the display from the first; changes made elsewhere arrive through the tree
 * listener and end in the same updateFromSample. Frame positions are first kept in stored and
 * fileFacts, from which all range fields are recomputed together. Values are shown without
 * notification, so showing one never writes it back. The displayed file comes from the sound's
 * opened wave file, not from the path attribute.
 */
#include "ui/sampleeditor/details/VLSampleEditorSampleDetails.h"

#include "foundation/ids/VLIds.h"
#include "foundation/parsing/VLNumberParser.h"
#include "foundation/parsing/VLValueParsers.h"
#include "processor/loading/VLFileManager.h"
#include "ui/shell/choosers/VLChooser.h"

namespace
{
const juce::Colour fieldBackground = juce::Colours::black.withAlpha (0.75f);

/** A frame range of step 1; one whose bounds meet keeps a sliver above its only value,
    since a slider's range must not be empty. */
juce::NormalisableRange<double> frameRange (const VLSampleFrameRanges::Field& field)
{
    const auto lowest = (double) field.lowest;
    // Bounds of 0 and 0 become 0 to 0.1; with a step of 1 the slider still settles on 0.
    const auto highest = field.highest > field.lowest ? (double) field.highest : lowest + 0.1;
    return { lowest, highest, 1.0 };
}

void showField (VLNumericInput& input, const VLSampleFrameRanges::Field& field)
{
    // The range goes in before the value, which could otherwise be clipped to the bounds of the
    // sample shown before.
    input.setNormalisableRange (frameRange (field));
    input.setValue (field.value, juce::dontSendNotification);
}

/** The sound's file when it is open and holds frames; null otherwise. */
VLWaveCacheFile::Ptr openFileOf (const VLSamplerSound* sound)
{
    if (sound == nullptr)
        return nullptr;

    auto file = sound->getWaveFile();
    return file != nullptr && file->isOpen && file->lengthInSamples > 0 ? file : nullptr;
}
} // namespace

VLSampleEditorSampleDetails::VLSampleEditorSampleDetails (juce::AudioFormatManager& formatManagerToUse,
                                                          juce::UndoManager& undoManagerToUse,
                                                          VLFileManager& fileManagerToUse)
    : waveform (formatManagerToUse),
      undoManager (undoManagerToUse),
      fileManager (fileManagerToUse)
{
    const std::pair<VLDualTextButton*, const char*> buttons[] = {
        { &sampleButton, "Sample" }, { &pitchTrackingButton, "Pitch Tracking" }, { &loopModeButton, "Loop Mode" }
    };

    for (const auto& [button, caption] : buttons)
    {
        button->setCaptionText (caption);
        button->setColour (juce::TextButton::buttonColourId, fieldBackground);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    const std::pair<VLNumericInput*, const char*> fields[] = {
        { &rootNoteField, "Root Note" },       { &tuningField, "Tuning" },
        { &seqPositionField, "Seq Position" }, { &startField, "Sample Start" },
        { &endField, "Sample End (Inclusive)" }, { &lengthField, "Length" },
        { &volumeField, "Volume" },            { &panField, "Pan" },
        { &loopStartField, "Loop Start" },     { &loopEndField, "Loop End (Inclusive)" },
        { &loopLengthField, "Loop Length" },   { &crossfadeField, "Crossfade" },
    };

    for (const auto& [field, caption] : fields)
    {
        field->setCaptionText (caption);
        field->setBackgroundColour (fieldBackground);
        field->slider.addListener (static_cast<VLSlider::Listener*> (this));
        addAndMakeVisible (*field);
    }

    rootNoteField.setNormalisableRange ({ 0.0, 127.0, 1.0 });
    rootNoteField.setTextFromValueFunction ([] (double value) { return noteText ((int) value); });
    rootNoteField.setValueFromTextFunction ([] (const juce::String& text) { return (double) parseNoteValue (text); });

    tuningField.setNormalisableRange ({ -36.0, 36.0, 0.01 });
    tuningField.slider.setNumDecimalPlacesToDisplay (2);
    tuningField.setTextValueSuffix (" st");

    seqPositionField.setNormalisableRange ({ 1.0, 99.0, 1.0 });

    // An interval of 0 makes the slider continuous. Its lower end has to stay at -100, the level
    // that gainToDecibels shows for silence and decibelsToGain turns back into a gain of 0.
    volumeField.slider.setRange (-100.0, 12.0, 0.0);
    volumeField.setTextValueSuffix (" dB");
    volumeField.slider.setNumDecimalPlacesToDisplay (2);
    volumeField.setDoubleClickReturnValue (0.0);

    panField.setNormalisableRange ({ -100.0, 100.0, 1.0 });
    panField.slider.setNumDecimalPlacesToDisplay (0);

    // Whole frames from the start, before any file bounds them.
    for (auto* field : { &startField, &endField, &lengthField, &loopStartField, &loopEndField, &loopLengthField, &crossfadeField })
        showField (*field, {});

    waveform.setBackgroundColour (juce::Colour::fromHSV (0.0f, 0.0f, 0.1f, 230.0f / 255.0f));
    addAndMakeVisible (waveform);
}

VLSampleEditorSampleDetails::~VLSampleEditorSampleDetails()
{
    // The sound is reference counted and can outlive this pane, so it must not keep a pointer to
    // it.
    if (currentSound != nullptr)
        currentSound->removeListener (this);

    // A juce::ValueTree keeps its listeners in the handle they were added to, not in the shared
    // tree. The loop therefore needs references to the array's own elements; removing the listener
    // from a copy would have no effect.
    for (auto& sample : samples)
        sample.removeListener (this);

    for (auto* field : getFields())
        field->slider.removeListener (static_cast<VLSlider::Listener*> (this));
}

juce::Array<VLNumericInput*> VLSampleEditorSampleDetails::getFields()
{
    return { &rootNoteField, &tuningField, &seqPositionField, &startField, &endField, &lengthField,
             &volumeField, &panField, &loopStartField, &loopEndField, &loopLengthField, &crossfadeField };
}

VLNumericInput* VLSampleEditorSampleDetails::fieldOfSlider (juce::Slider* slider)
{
    for (auto* field : getFields())
        if (&field->slider == slider)
            return field;

    return nullptr;
}

//==============================================================================
juce::String VLSampleEditorSampleDetails::fileNameOfPath (const juce::String& path)
{
    // lastIndexOfChar gives -1 when the character is absent, so a bare name starts at 0 and is
    // returned whole. In "C:\kits/kick.wav" the separators are at 2 and 7; the later one wins and
    // "kick.wav" remains.
    const auto separator = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    return path.substring (separator + 1);
}

juce::String VLSampleEditorSampleDetails::noteText (int noteNumber)
{
    return juce::MidiMessage::getMidiNoteName (noteNumber, true, true, 3) + " (" + juce::String (noteNumber) + ")";
}

double VLSampleEditorSampleDetails::gainToDecibels (double gain)
{
    // Zero and negative gains are sorted out before the logarithm, which has no finite value for
    // them. A gain of 0.5 gives about -6.02 dB; 0.000001 would give -120 and is raised to -100.
    return gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
}

double VLSampleEditorSampleDetails::decibelsToGain (double decibels)
{
    // The bottom of the scale maps to exactly 0, where the formula alone would leave a gain of
    // 0.00001. At 0 dB the gain is 1, at -20 dB it is 0.1.
    return decibels <= -100.0 ? 0.0 : std::pow (10.0, decibels / 20.0);
}

//==============================================================================
void VLSampleEditorSampleDetails::setSamples (const juce::Array<juce::ValueTree>& newSamples, VLSamplerSound::Ptr sound)
{
    // juce::ValueTree compares the shared tree objects, not their contents.
    if (newSamples == samples)
        return;

    // This detaches the listener from the old trees and sound while they are still held; once
    // samples is overwritten, the handles carrying the registrations are gone.
    clearSamples();

    if (sound != nullptr)
    {
        // The sound has to be in place before updateAllFields below, because showing the path
        // attribute calls reloadFileInfo, which reads the file from currentSound.
        currentSound = sound;
        currentSound->addListener (this);
    }

    samples = newSamples;

    // The listener is added to the copies now held in samples. Copying a tree handle does not copy
    // its listeners, so registering on newSamples would not carry over.
    for (auto& sample : samples)
        sample.addListener (this);

    if (! samples.isEmpty())
        updateAllFields();
}

void VLSampleEditorSampleDetails::clearSamples()
{
    if (currentSound != nullptr)
        currentSound->removeListener (this);

    for (auto& sample : samples)
        sample.removeListener (this);

    samples.clear();
    // These must be reset here, because updateFromSample leaves a frame value alone when the new
    // sample lacks the attribute. Otherwise a loop start of 500 from the last sample would appear
    // as the loop start of one that stores none.
    stored = {};
    fileFacts = {};
    fileSampleRate = -1.0;
    currentSound = nullptr;

    sampleButton.setValueText ({});
    pitchTrackingButton.setValueText ({});
    loopModeButton.setValueText ({});

    const std::pair<VLNumericInput*, double> restingValues[] = {
        { &rootNoteField, 48.0 }, { &tuningField, 0.0 }, { &seqPositionField, 1.0 }, { &startField, 0.0 },
        { &endField, 0.0 }, { &lengthField, 0.0 }, { &volumeField, 1.0 }, { &panField, 0.0 },
        { &loopStartField, 0.0 }, { &loopEndField, 0.0 }, { &loopLengthField, 0.0 }, { &crossfadeField, 0.0 },
    };

    for (const auto& [field, value] : restingValues)
        field->setValue (value, juce::dontSendNotification);

    waveform.setSource (nullptr);
    waveform.setLooping (false);
    // The next sample's rate arrives with its file facts; until then none is assumed.
    waveform.setSampleRate (0.0);
}

//==============================================================================
juce::var VLSampleEditorSampleDetails::firstSampleValue (const juce::Identifier& attribute) const
{
    // A void result covers both an empty selection and an attribute the first sample does not
    // have; callers treat the two alike and fall back to their defaults.
    return samples.isEmpty() ? juce::var() : samples.getReference (0).getProperty (attribute);
}

// Dispatches on the attribute's name: frame values are recorded and trigger a recomputation of all
// range fields, the others go straight to their own control. An attribute that matches no branch
// is ignored, so the tree listener can pass on every change unfiltered.
void VLSampleEditorSampleDetails::updateFromSample (const juce::Identifier& attribute)
{
    const auto value = firstSampleValue (attribute);
    const auto absent = value.isVoid();

    // File facts and stored positions: each bounds the range fields, and an absent one changes nothing.
    const std::pair<const juce::Identifier*, int*> frameValues[] = {
        { &VLIds::_fileLength, &fileFacts.length },     { &VLIds::_fileLoopStart, &fileFacts.loopStart },
        { &VLIds::_fileLoopEnd, &fileFacts.loopEnd },   { &VLIds::start, &stored.start },
        { &VLIds::end, &stored.end },                   { &VLIds::loopStart, &stored.loopStart },
        { &VLIds::loopEnd, &stored.loopEnd },           { &VLIds::loopCrossfade, &stored.loopCrossfade },
    };

    for (const auto& [name, target] : frameValues)
    {
        if (attribute == *name)
        {
            if (! absent)
            {
                *target = (int) value;
                // The bounds depend on one another, so a single changed value means computing them
                // all again. A new end, for example, also moves the upper limits of the loop
                // start, loop end and loop length.
                updateRangeFields();
            }

            return;
        }
    }

    if (attribute == VLIds::_fileSampleRate)
    {
        if (! absent)
        {
            fileSampleRate = (double) value;
            waveform.setSampleRate (fileSampleRate);
        }
    }
    else if (attribute == VLIds::loopEnabled)
    {
        // Three states are kept apart: 1 for looping, 0 for looping switched off, and -1 for no
        // stored choice, which leaves the decision to VLSampleFrameRanges::compute.
        stored.loopEnabled = absent ? -1 : ((bool) value ? 1 : 0);
        updateRangeFields();
    }
    else if (attribute == VLIds::pan)
    {
        panField.setValue (absent ? 0.0 : parseNumber (value), juce::dontSendNotification);
    }
    else if (attribute == VLIds::path)
    {
        if (! absent)
            reloadFileInfo();
    }
    else if (attribute == VLIds::pitchKeyTrack)
    {
        pitchTrackingButton.setValueText ((absent ? 1.0 : parseNumber (value)) > 0.0 ? "Enabled" : "Disabled");
    }
    else if (attribute == VLIds::rootNote)
    {
        rootNoteField.setValue (absent ? 48.0 : parseNumber (value), juce::dontSendNotification);
    }
    else if (attribute == VLIds::seqPosition)
    {
        seqPositionField.setValue (absent ? 1 : (int) value, juce::dontSendNotification);
    }
    else if (attribute == VLIds::tuning)
    {
        tuningField.setValue (absent ? 0.0 : parseNumber (value), juce::dontSendNotification);
    }
    else if (attribute == VLIds::volume)
    {
        // Trees store a linear gain while the field works in decibels. A missing volume counts as
        // a gain of 1 and shows 0 dB.
        volumeField.setValue (gainToDecibels (absent ? 1.0 : parseNumber (value)), juce::dontSendNotification);
    }
}

void VLSampleEditorSampleDetails::updateAllFields()
{
    // Attributes can be visited in this order without a final pass, since each frame value found
    // recomputes the ranges from everything gathered so far and the last one sees them all.
    for (const auto* name : { &VLIds::_fileLength, &VLIds::_fileSampleRate, &VLIds::_fileLoopStart, &VLIds::_fileLoopEnd,
                              &VLIds::start, &VLIds::end, &VLIds::loopStart, &VLIds::loopEnd, &VLIds::loopEnabled,
                              &VLIds::loopCrossfade, &VLIds::pan, &VLIds::path, &VLIds::pitchKeyTrack, &VLIds::rootNote,
                              &VLIds::seqPosition, &VLIds::tuning, &VLIds::volume })
        updateFromSample (*name);

    repaint();
}

void VLSampleEditorSampleDetails::updateRangeFields()
{
    // compute returns nothing while the file length is negative, its unknown state, and the fields
    // then keep what they show.
    if (const auto ranges = VLSampleFrameRanges::compute (stored, fileFacts))
        showRanges (*ranges);
}

// Only the fitted values reach the fields and waveform; stored keeps the originals. A stored start
// of 5000 shows 999 while the file length is 1000, and 5000 again if a length of 8000 is reported
// later.
void VLSampleEditorSampleDetails::showRanges (const VLSampleFrameRanges& ranges)
{
    showField (startField, ranges.start);
    waveform.setStartSample (ranges.start.value);
    showField (endField, ranges.end);
    showField (lengthField, ranges.length);

    // buttonClicked reads this text back to learn the current state, so "Looping" must be spelled
    // the same in both places.
    loopModeButton.setValueText (ranges.looping ? "Looping" : "One-Shot");
    waveform.setLooping (ranges.looping);

    showField (loopStartField, ranges.loopStart);
    waveform.setLoopStart (ranges.loopStart.value);
    showField (loopEndField, ranges.loopEnd);
    waveform.setLoopEnd (ranges.loopEnd.value);
    showField (loopLengthField, ranges.loopLength);

    // Shown like the others: the crossfade is written only when the user edits it, so
    // selecting samples never rewrites their crossfades.
    showField (crossfadeField, ranges.crossfade);
}

void VLSampleEditorSampleDetails::reloadFileInfo()
{
    const auto file = openFileOf (currentSound.get());

    if (file == nullptr)
    {
        // Dropping the source keeps the previous file's waveform from staying visible beside the
        // error text.
        waveform.setSource (nullptr);
        sampleButton.setValueText ("Load error...");
        return;
    }

    const juce::File sampleFile (file->resolvedPath);
    waveform.setSource (new juce::FileInputSource (sampleFile, false));
    showFileName (sampleFile.getFullPathName());
}

void VLSampleEditorSampleDetails::showFileName (const juce::String& path)
{
    sampleButton.setValueText (fileNameOfPath (path));
}

//==============================================================================
void VLSampleEditorSampleDetails::chooseSampleFile()
{
    VLChooser::Request request;
    request.title = "Select a WAV/AIFF file...";
    request.filePatterns = "*.wav;*.aif;*.aiff";
    request.parent = this;

    const auto chosen = VLChooser::getCurrent().choose (request);

    if (chosen.isEmpty())
        return;

    const auto file = chosen.getReference (0).getLocalFile();
    setSampleFile (file);

    // A sound that could not open the file has said so already ("Load error...").
    if (currentSound == nullptr || openFileOf (currentSound.get()) != nullptr)
        showFileName (file.getFullPathName());
}

void VLSampleEditorSampleDetails::setSampleFile (const juce::File& file)
{
    auto path = file.getFullPathName();
    const auto samplePath = fileManager.getSamplePath();

    if (samplePath.isNotEmpty())
    {
        // With a sample path of /kits/Drums.xml naming an existing file, /kits/wav/kick.wav is
        // stored as "wav/kick.wav". If the sample path is empty or is not an existing file, the
        // full path is stored.
        const juce::File samplePathItem (samplePath);

        // A sample path naming a preset file keeps the samples beside it relative to it.
        if (samplePathItem.existsAsFile())
            path = file.getRelativePathFrom (samplePathItem.getParentDirectory());
    }

    // Stored start, end and loop positions are not rewritten here. They are fitted to the new file
    // for display when its length arrives as a change of the tree.
    setPropertyOnSamples (VLIds::path, path);
    setPropertyOnSamples (VLIds::loopEnabled, false);
}

// This pane is left out of the notifications for its own writes, so a selection of ten samples
// does not cause ten refreshes. That is why the single call to updateFromSample at the end is
// needed to bring the display in line. Other listeners of the trees still hear of each change.
void VLSampleEditorSampleDetails::setPropertyOnSamples (const juce::Identifier& attribute, const juce::var& value)
{
    for (auto& sample : samples)
        sample.setPropertyExcludingListener (this, attribute, value, &undoManager);

    updateFromSample (attribute);
}

//==============================================================================
void VLSampleEditorSampleDetails::buttonClicked (juce::Button* button)
{
    if (button == &sampleButton)
    {
        chooseSampleFile();
    }
    else if (button == &loopModeButton)
    {
        // An empty value (no file facts yet) counts as not looping.
        setPropertyOnSamples (VLIds::loopEnabled, loopModeButton.getValueText() != "Looping");
    }
    else if (button == &pitchTrackingButton)
    {
        const auto value = firstSampleValue (VLIds::pitchKeyTrack);
        // An absent attribute counts as tracking, matching what updateFromSample shows, so the
        // first click on such a sample writes 0.
        const auto tracking = value.isVoid() ? 1.0 : parseNumber (value);
        setPropertyOnSamples (VLIds::pitchKeyTrack, tracking > 0.0 ? 0 : 1);
    }
}

void VLSampleEditorSampleDetails::sliderValueChanged (juce::Slider* slider)
{
    auto* field = fieldOfSlider (slider);

    if (field == nullptr)
        return;

    // The cases below fall into three groups: whole-number attributes written as they stand,
    // tuning and volume with their own conversion, and the two lengths, which are no attributes
    // themselves and are turned into an end position.
    const auto value = slider->getValue();

    const std::pair<VLNumericInput*, const juce::Identifier*> wholeNumberFields[] = {
        { &rootNoteField, &VLIds::rootNote },   { &seqPositionField, &VLIds::seqPosition },
        { &panField, &VLIds::pan },             { &startField, &VLIds::start },
        { &endField, &VLIds::end },             { &loopStartField, &VLIds::loopStart },
        { &loopEndField, &VLIds::loopEnd },     { &crossfadeField, &VLIds::loopCrossfade },
    };

    for (const auto& [input, name] : wholeNumberFields)
    {
        if (field == input)
        {
            setPropertyOnSamples (*name, (int) value);
            return;
        }
    }

    if (field == &tuningField)
        setPropertyOnSamples (VLIds::tuning, value);
    else if (field == &volumeField)
        setPropertyOnSamples (VLIds::volume, decibelsToGain (value));
    else if (field == &lengthField)     // the end is written through its own field
        endField.setValue (startField.slider.getValue() + value - 1.0, juce::sendNotificationSync);
    else if (field == &loopLengthField)
        loopEndField.setValue (loopStartField.slider.getValue() + value - 1.0, juce::sendNotificationSync);
}

void VLSampleEditorSampleDetails::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& attribute)
{
    // The identifier is captured by value because the call may run after this method has returned.
    // The attribute's value is read only then, from the first selected sample, whichever selected
    // tree reported the change.
    poster.run ([attribute] (VLSampleEditorSampleDetails& details) { details.updateFromSample (attribute); });
}

void VLSampleEditorSampleDetails::samplerSoundChanged (VLSamplerSound* sound)
{
    // A report from a sound that is no longer the current one is ignored, so it cannot replace the
    // file display of the new selection.
    if (sound != nullptr && sound == currentSound.get())
        reloadFileInfo();
}

//==============================================================================
bool VLSampleEditorSampleDetails::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One matching file is enough to accept the drag; filesDropped skips the others.
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension (audioFileExtensions))
            return true;

    return false;
}

void VLSampleEditorSampleDetails::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        const juce::File file (path);

        if (file.hasFileExtension (audioFileExtensions))
        {
            // Only the first audio file counts: dropping notes.txt, a.wav and b.wav assigns a.wav
            // to every selected sample.
            setSampleFile (file);

            if (currentSound == nullptr || openFileOf (currentSound.get()) != nullptr)
                showFileName (file.getFullPathName());

            return;
        }
    }
}

void VLSampleEditorSampleDetails::resized()
{
    // A basis of 0 with equal grow factors gives the controls of a row equal widths, and the right
    // margin leaves a one-pixel gap between neighbours.
    const auto makeRow = [] (std::initializer_list<juce::Component*> controls)
    {
        juce::FlexBox row;
        row.flexDirection = juce::FlexBox::Direction::row;
        row.flexWrap = juce::FlexBox::Wrap::noWrap;

        for (auto* control : controls)
            row.items.add (juce::FlexItem (*control).withFlex (1.0f, 1.0f, 0.0f).withMinWidth (100.0f)
                                                    .withMargin ({ 0.0f, 1.0f, 0.0f, 0.0f }));
        return row;
    };

    // The column's items refer to these row boxes rather than copying them, so the rows must stay
    // alive until performLayout has run.
    auto topRow = makeRow ({ &sampleButton, &pitchTrackingButton, &rootNoteField, &tuningField, &seqPositionField });
    auto rangeRow = makeRow ({ &startField, &endField, &lengthField, &volumeField, &panField });
    auto loopRow = makeRow ({ &loopStartField, &loopEndField, &loopLengthField, &loopModeButton, &crossfadeField });

    const juce::FlexItem::Margin topMargin { 1.0f, 0.0f, 0.0f, 0.0f };

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (topRow).withFlex (0.5f).withMinHeight (30.0f).withMaxHeight (49.0f));
    // The waveform has twice the grow factor of a row and no maximum height, so once the rows
    // reach 49 pixels it takes all further height.
    column.items.add (juce::FlexItem (waveform).withFlex (1.0f).withMinHeight (30.0f).withMargin (topMargin));
    column.items.add (juce::FlexItem (rangeRow).withFlex (0.5f).withMinHeight (30.0f).withMaxHeight (49.0f).withMargin (topMargin));
    column.items.add (juce::FlexItem (loopRow).withFlex (0.5f).withMinHeight (30.0f).withMaxHeight (49.0f).withMargin (topMargin));
    column.performLayout (getLocalBounds());
}
