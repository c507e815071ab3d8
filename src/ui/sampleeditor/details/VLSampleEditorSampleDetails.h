#pragma once

#include "engine/samples/VLSamplerSound.h"
#include "ui/sampleeditor/details/VLDualTextButton.h"
#include "ui/sampleeditor/details/VLSampleFrameRanges.h"
#include "ui/sampleeditor/threads/VLMessageThreadPoster.h"
#include "ui/sampleeditor/waveform/VLWaveformComponent.h"
#include "ui/shell/widgets/VLNumericInput.h"

class VLFileManager;

/** The lower part of the preset editor's sample pane: the playback attributes of the
    selected samples, the waveform of the first one's file with its start and loop markers,
    and the file itself, chosen with a file chooser or dropped on the pane.

    The fields show the first selected sample; an edit writes the same value into every
    selected sample through the undo manager. The start, end and loop fields are bounded
    by the file facts ("_fileLength", "_fileLoopStart", "_fileLoopEnd") the sample's sound
    writes once it has opened the file, and by one another; bringing them in line writes
    nothing. Message thread only. */
class VLSampleEditorSampleDetails : public juce::Component,
                                    public juce::Button::Listener,
                                    public VLSlider::Listener,
                                    public juce::ValueTree::Listener,
                                    public VLSamplerSound::Listener,
                                    public juce::FileDragAndDropTarget
{
public:
    VLSampleEditorSampleDetails (juce::AudioFormatManager& formatManager, juce::UndoManager& undoManager,
                                 VLFileManager& fileManager);
    ~VLSampleEditorSampleDetails() override;

    /** The sample pane's new selection ("sample" trees, the one shown first) and the sound
        of its first tree, or null. The same trees in the same order change nothing. */
    void setSamples (const juce::Array<juce::ValueTree>& samples, VLSamplerSound::Ptr sound);

    /** Forgets the selection and the sound and shows the fields' resting values. */
    void clearSamples();

    /** Shows one attribute of the first selected sample. */
    void updateFromSample (const juce::Identifier& attribute);
    void updateAllFields();
    /** Bounds and shows the start, end and loop fields; nothing before the file length is known. */
    void updateRangeFields();
    /** Shows the sound's open file in the "Sample" button and the waveform, or "Load error...". */
    void reloadFileInfo();

    /** Asks for a WAV or AIFF file; a cancelled chooser changes nothing. */
    void chooseSampleFile();
    /** Makes the file every selected sample's "path" (relative to the sample path's folder
        when that names a preset file) and turns their looping off. */
    void setSampleFile (const juce::File& file);
    void setPropertyOnSamples (const juce::Identifier& attribute, const juce::var& value);

    const juce::Array<juce::ValueTree>& getSamples() const noexcept     { return samples; }
    VLSamplerSound* getCurrentSound() const noexcept                    { return currentSound.get(); }

    /** The part of a path after its last "/" or "\": presets written on Windows use either. */
    static juce::String fileNameOfPath (const juce::String& path);
    /** The note name with the octave of middle C (60) as 3, then the number: "C3 (60)". */
    static juce::String noteText (int noteNumber);
    /** The gain as decibels, never below -100; a gain of 0 or less shows -100. */
    static double gainToDecibels (double gain);
    /** The gain a "Volume" edit writes: 10^(dB/20), and silence at -100 dB. */
    static double decibelsToGain (double decibels);

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void samplerSoundChanged (VLSamplerSound*) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void resized() override;

    static constexpr const char* audioFileExtensions = "wav;aif;aiff";

    VLWaveformComponent waveform;

    VLDualTextButton sampleButton, pitchTrackingButton, loopModeButton;
    VLNumericInput rootNoteField, tuningField, seqPositionField;
    VLNumericInput startField, endField, lengthField, volumeField, panField;
    VLNumericInput loopStartField, loopEndField, loopLengthField, crossfadeField;

private:
    juce::Array<VLNumericInput*> getFields();
    VLNumericInput* fieldOfSlider (juce::Slider*);
    juce::var firstSampleValue (const juce::Identifier& attribute) const;
    void showFileName (const juce::String& path);
    void showRanges (const VLSampleFrameRanges&);

    juce::UndoManager& undoManager;
    VLFileManager& fileManager;

    juce::Array<juce::ValueTree> samples;
    VLSamplerSound::Ptr currentSound;

    VLSampleFrameRanges::FileFacts fileFacts;
    double fileSampleRate = -1.0;
    VLSampleFrameRanges::Stored stored;

    // A change of a selected sample reported on another thread is shown on the message thread.
    const VLMessageThreadPoster<VLSampleEditorSampleDetails> poster { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLSampleEditorSampleDetails)
};
