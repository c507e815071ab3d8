// An edit in the preset editor is heard: a root note typed into the region bar moves the
// pitch the loaded preset plays.

#include "ui/sampleeditor/editor/VLSampleEditor.h"

#include "foundation/ids/VLIds.h"
#include "ui/shell/lookandfeel/VLLookAndFeel.h"
#include "ui/shell/modals/VLModalManager.h"

#include "VLLoadedPreset.h"
#include "VLRecordingEditorWindow.h"
#include "VLUITestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
// One bin is 48000 / 8192 = 5.859375 Hz wide, so 375 Hz falls exactly on bin 64. The FFT size is
// also 32 whole blocks, which lets the render loop fill the data without a partial block; keep
// both relations when changing a value.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int fftOrder = 13;
constexpr int fftSize = 1 << fftOrder;
constexpr double toneHz = 375.0;    // a whole number of FFT bins at this rate and size

/** The frequency of the loudest FFT bin of a rendered note. */
double peakFrequencyOfNote (VLAudioProcessor& processor, int note)
{
    processor.prepareToPlay (sampleRate, blockSize);
    // The transform works in place and needs room for twice its size; only the first half is
    // filled with audio.
    std::vector<float> fftData (2 * fftSize, 0.0f);
    juce::AudioBuffer<float> output (processor.getTotalNumOutputChannels(), blockSize);

    for (int done = 0; done < fftSize; done += blockSize)
    {
        juce::MidiBuffer midi;

        // The key goes down once, at the first frame, and stays down through all the blocks.
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

        output.clear();
        processor.processBlock (output, midi);
        std::copy_n (output.getReadPointer (0), blockSize, fftData.begin() + done);
    }

    // Releases the key, so that it is not still held when the next note is measured.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    processor.processBlock (output, off);

    // The window fades both ends of the excerpt, which keeps the energy of a tone near its own
    // bin.
    juce::dsp::WindowingFunction<float> (fftSize, juce::dsp::WindowingFunction<float>::hann).multiplyWithWindowingTable (fftData.data(), fftSize);
    juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (fftData.data());
    // Bin 0 is left out, as a constant offset is not a pitch, and the search stops below half the
    // sample rate.
    const auto peak = std::max_element (fftData.begin() + 1, fftData.begin() + fftSize / 2);
    return (double) std::distance (fftData.begin(), peak) * sampleRate / fftSize;
}
} // namespace

TEST (VLSampleEditorSound, aRootNoteTypedIntoTheRegionBarMovesThePitchOfARender)
{
    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel (lookAndFeel);
    vltest::LoadedPreset preset;

    // One second is enough for both renders: an octave up, 8192 output frames use about 16384 of
    // the 48000.
    juce::AudioBuffer<float> tone (1, (int) sampleRate);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * i / sampleRate));

    ASSERT_TRUE (vltest::writeAudioFile (preset.getFolder().getChildFile ("tone.wav"), tone, (int) sampleRate));
    ASSERT_TRUE (preset.load ("<Vellichordium><groups><group><sample path='tone.wav' rootNote='60' playbackMode='memory'/>"
                              "</group></groups></Vellichordium>"));
    auto& processor = *preset.processor;
    // The tolerance is just over one bin, so a peak in the neighbouring bin still passes.
    EXPECT_NEAR (peakFrequencyOfNote (processor, 60), toneHz, 6.0);

    vltest::RecordingEditorWindow window;
    VLModalManager overlay;
    VLSampleEditor screen (processor, window, overlay);
    screen.setSize (1200, 800);
    screen.setVisible (true);
    screen.refresh();
    // The refresh has to come first: it selects the first group, which puts this sample into the
    // list.
    screen.sampleList.getStage().setSelection ({ 0 }, true);

    // An octave lower root: the same key sounds an octave higher.
    auto& field = screen.sampleList.mapperBox.regionBar.rootNoteField;
    field.slider.setValue (48.0, juce::sendNotificationSync);
    ASSERT_EQ ((int) preset.sampleNode (0, 0)[VLIds::rootNote], 48);
    vltest::LoadedPreset::settle();

    // Key 60 is now 12 semitones above the root, a ratio of 2, so the peak moves from 375 to 750
    // Hz.
    EXPECT_NEAR (peakFrequencyOfNote (processor, 60), 2.0 * toneHz, 6.0);
}
