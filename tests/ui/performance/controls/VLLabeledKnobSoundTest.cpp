// A panel knob moving the sound: the player drags the knob, the knob writes its node, the
// instrument applies the knob's binding, and the processor renders at the new level.

#include "ui/performance/controls/VLLabeledKnob.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

using namespace vltest::ui;

namespace
{
constexpr int blockSize = 256;

/** The level of a note held for a third of a second, over its settled last half. */
float renderNoteLevel (VLAudioProcessor& processor)
{
    constexpr int blocks = 60;
    juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;
    int counted = 0;

    for (int block = 0; block < blocks + 30; ++block)
    {
        buffer.clear();
        midi.clear();

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

        if (block == blocks)
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);

        processor.processBlock (buffer, midi);

        if (block >= blocks / 2 && block < blocks)
        {
            const auto rms = buffer.getRMSLevel (0, 0, blockSize);
            sum += (double) rms * (double) rms;
            ++counted;
        }
    }

    return (float) std::sqrt (sum / counted);
}
} // namespace

TEST_F (VLPerformanceTest, MovingAKnobBoundToTheVolumeChangesTheRenderedLevel)
{
    vltest::ScopedTempFolder folder;
    const auto preset = folder.getChildFile ("Volume knob.vlpreset");
    ASSERT_TRUE (preset.replaceWithText (R"(<Vellichordium>
  <groups><group><oscillator waveform="sine"/></group></groups>
  <ui><tab>
    <labeled-knob _uid="kVolume0001" x="10" y="10" width="400" height="60" label="Volume"
                  style="linear_horizontal" minValue="0" maxValue="1" value="1">
      <binding level="instrument" type="amp" parameter="AMP_VOLUME"/>
    </labeled-knob>
  </tab></ui>
</Vellichordium>)"));

    VLAudioProcessor processor;
    ASSERT_TRUE (vltest::panel::loadPreset (processor, preset));
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return processor.fileManager.isLoadSettled(); }, 20000));
    processor.prepareToPlay (48000.0, blockSize);

    vltest::panel::TestScreen screen (processor);
    screen.setSize (812, 375);
    screen.refreshForPreset();
    auto& tab = *screen.view.getTab();
    auto* knob = dynamic_cast<VLLabeledKnob*> (tab.getElements().front().get());
    ASSERT_NE (knob, nullptr);
    const auto node = knob->getState();
    vltest::pumpMessagesFor (20);

    const auto full = renderNoteLevel (processor);
    ASSERT_GT (full, 0.01f);

    // A press at a tenth of the slider's length takes the value there, and the node with it.
    TestWindow window (screen);
    auto& slider = knob->getSlider();
    const auto sliderArea = screen.getLocalArea (&slider, slider.getLocalBounds()).toFloat();
    const juce::Point<float> tenth (sliderArea.getX() + sliderArea.getWidth() * 0.1f, sliderArea.getCentreY());
    window.mouseDown (tenth);
    window.mouseUp (tenth);
    const auto value = (double) node[VLIds::value];
    ASSERT_GT (value, 0.0);
    ASSERT_LT (value, 0.25);

    const auto quiet = renderNoteLevel (processor);
    EXPECT_GT (quiet, 0.0f);
    EXPECT_LT (quiet, full * 0.5f);

    // Back to the maximum: the full level again.
    window.mouseDown (tenth);
    window.mouseDrag (tenth + juce::Point<float> (sliderArea.getWidth(), 0.0f));
    window.mouseUp (tenth + juce::Point<float> (sliderArea.getWidth(), 0.0f));
    EXPECT_EQ (node[VLIds::value], juce::var (1.0));
    EXPECT_NEAR (renderNoteLevel (processor), full, full * 0.05f);
}
