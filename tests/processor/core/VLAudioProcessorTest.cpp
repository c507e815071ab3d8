/*
 * Checks what a freshly built processor offers a host: its default buses, its parameter tree, its
 * audio formats and the bus layouts it accepts. Each test builds its own processor, so no state
 * passes between them. The first reads the defaults back, while the second proposes whole layouts
 * and looks at the yes or no answer.
 */
#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (AudioProcessor, DeclaresTheMainOutputAndSixteenAuxiliaryOutputs)
{
    VLAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Vellichordium");
    EXPECT_EQ (processor.getBusCount (true), 0);
    // Stops the test on a wrong count, because the lines below dereference the pointer that getBus
    // returns for indices 0 to 16.
    ASSERT_EQ (processor.getBusCount (false), 17);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Main Output");
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());

    for (int bus = 1; bus <= 16; ++bus)
    {
        EXPECT_EQ (processor.getBus (false, bus)->getName(), "Aux Output " + juce::String (bus));
        EXPECT_FALSE (processor.getBus (false, bus)->isEnabled());
        EXPECT_EQ (processor.getBus (false, bus)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }

    EXPECT_EQ (processor.parameterTree.state.getType().toString(), "Vellichordium");

    // The editor's sample views read these through the processor's formats.
    for (const auto* extension : { ".wav", ".aif", ".aiff", ".flac" })
        EXPECT_NE (processor.formatManager.findFormatForFileExtension (extension), nullptr) << extension;
    EXPECT_EQ (processor.instrument.presetTree, processor.parameterTree.state);
    EXPECT_NE (processor.settings, nullptr);
}

TEST (AudioProcessor, AcceptsMonoOrStereoOutputsAndDisabledAuxiliaries)
{
    VLAudioProcessor processor;
    // Builds one main output plus sixteen auxiliaries, of which at most one is enabled. An auxBus
    // of 0 matches no index of the loop, so every auxiliary stays disabled.
    const auto layoutWith = [] (juce::AudioChannelSet main, int auxBus, juce::AudioChannelSet aux)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (main);

        for (int bus = 1; bus <= 16; ++bus)
            layout.outputBuses.add (bus == auxBus ? aux : juce::AudioChannelSet::disabled());

        return layout;
    };

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (stereo, 0, {})));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (mono, 3, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (stereo, 16, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1(), 0, {})));
    // The main output is acceptable here, so the refusal comes from the four-channel auxiliary
    // alone.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutWith (stereo, 2, juce::AudioChannelSet::quadraphonic())));
}
} // namespace
