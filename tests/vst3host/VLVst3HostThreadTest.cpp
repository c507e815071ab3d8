// A host calling from a thread that is not the plug-in's message thread, as a VST3 host on
// Linux does while no editor is open: restores, preparations and automation in quick
// turns leave the plug-in whole, and a restore is complete - parameters included - when
// the host's call returns.

#include "VLPluginHost.h"

#include <gtest/gtest.h>

namespace
{
using vltest::PluginHost;

constexpr int numHostParameters = 34;

// The plug-in waits this long after its creation before it applies host state.
constexpr int pastStartupDeferralMs = 700;

/** A preset whose first tab binds knobs and an XY pad to the generic parameters. */
std::unique_ptr<juce::XmlElement> presetState (const juce::String& groupsAttributes, const juce::String& tabContent)
{
    return juce::parseXML ("<Vellichordium><groups " + groupsAttributes + "/><ui><tab>" + tabContent
                           + "</tab></ui></Vellichordium>");
}

void automateEveryParameter (juce::AudioPluginInstance& instance, juce::Random& random)
{
    for (auto* parameter : instance.getParameters())
        parameter->setValue (random.nextFloat());
}

TEST (Vst3HostThread, RestoresPreparationsAndAutomationInQuickTurnsLeaveThePluginWhole)
{
    auto instance = PluginHost::createInstance (44100.0, 512);
    ASSERT_NE (instance, nullptr);
    ASSERT_GE (instance->getParameters().size(), numHostParameters);

    PluginHost::pump (pastStartupDeferralMs);

    juce::MemoryBlock state;
    instance->getStateInformation (state);

    constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };
    constexpr int blockSizes[] = { 64, 128, 256, 512, 1024 };
    juce::Random random (103);
    juce::MidiBuffer midi;

    // No sleeping between the calls: this thread keeps the plug-in's message thread busy
    // with restores while it prepares and plays.
    for (int round = 0; round < 24; ++round)
    {
        for (int restore = 0; restore < 4; ++restore)
            instance->setStateInformation (state.getData(), (int) state.getSize());

        const auto rate = rates[(size_t) round % std::size (rates)];
        const auto blockSize = blockSizes[(size_t) round % std::size (blockSizes)];
        instance->releaseResources();
        instance->prepareToPlay (rate, blockSize);

        for (int block = 0; block < 4; ++block)
        {
            automateEveryParameter (*instance, random);
            auto buffer = PluginHost::makeOutputBuffer (*instance, blockSize);
            instance->processBlock (buffer, midi);
        }
    }

    // Still answering: it saves a state that is its own preset.
    juce::MemoryBlock last;
    instance->getStateInformation (last);
    EXPECT_GT (last.getSize(), 0u);
    instance->releaseResources();
}

TEST (Vst3HostThread, EveryParameterReadsItsRestoredValueWhenTheRestoreReturns)
{
    auto instance = PluginHost::createInstance (44100.0, 512);
    ASSERT_NE (instance, nullptr);
    auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), numHostParameters);

    PluginHost::pump (pastStartupDeferralMs);

    struct Case
    {
        const char* what;
        std::unique_ptr<juce::XmlElement> state;
        std::vector<float> expected;    // normalised, from parameter 0 on; the rest read 0
    };

    Case cases[2];
    cases[0] = { "knobs and an XY pad",
                 presetState ("volume='-6.0206dB' globalTuning='2'",
                              "<labeled-knob label='A' value='0.25'/>"
                              "<labeled-knob label='B' minValue='0' maxValue='10' value='5'/>"
                              "<xyPad label='Pad' xValue='0.75' yValue='0.125'/>"
                              "<labeled-knob label='C' valueType='integer' minValue='1' maxValue='8' value='8'/>"),
                 { 0.125f, 38.0f / 72.0f, 0.25f, 0.5f, 0.75f, 0.125f, 1.0f } };
    cases[1] = { "one knob, the others unbound again",
                 presetState ("globalTuning='-36'", "<labeled-knob label='A' value='0.5'/>"),
                 { 0.25f, 0.0f, 0.5f } };

    juce::Random random (31);
    juce::MidiBuffer midi;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.state, nullptr);

        // The host has been automating everything before it restores.
        automateEveryParameter (*instance, random);
        auto buffer = PluginHost::makeOutputBuffer (*instance, 512);
        instance->processBlock (buffer, midi);

        PluginHost::givePluginState (*instance, PluginHost::bytesOf (*c.state));

        for (int index = 0; index < numHostParameters; ++index)
        {
            const auto expected = (size_t) index < c.expected.size() ? c.expected[(size_t) index] : 0.0f;
            EXPECT_NEAR (parameters[index]->getValue(), expected, 1.0e-4f) << "parameter " << index;
        }
    }

    instance->releaseResources();
}
} // namespace
