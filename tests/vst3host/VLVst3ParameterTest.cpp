// Host parameters inside a VST3 host: a loaded preset renames the generic parameters
// after its knobs, the host hears of it, and host changes reach the preset in the
// plug-in's saved state.

#include "VLPluginHost.h"

#include <gtest/gtest.h>

namespace
{
using vltest::PluginHost;

/** The default library in this process's own user-data folder: one preset whose first
    tab holds forty knobs named "Knob 1" to "Knob 40", each at 0.25. */
void writeDefaultLibraryWithFortyKnobs()
{
    const auto bundle = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                            .getChildFile ("Hartwynne/Vellichordium/Sample Libraries/Quillmere.vlbundle");
    ASSERT_TRUE (bundle.createDirectory().wasOk());

    juce::XmlElement preset ("Vellichordium");
    preset.createNewChildElement ("groups");
    auto* tab = preset.createNewChildElement ("ui")->createNewChildElement ("tab");

    for (int i = 1; i <= 40; ++i)
    {
        auto* knob = tab->createNewChildElement ("labeled-knob");
        knob->setAttribute ("label", "Knob " + juce::String (i));
        knob->setAttribute ("value", 0.25);
    }

    ASSERT_TRUE (preset.writeTo (bundle.getChildFile ("Knobs.vlpreset")));
}

/** The preset as the plug-in saves it, taken out of the host's own state record (the
    component's state, base64 inside the host's XML). */
std::unique_ptr<juce::XmlElement> savedState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    const auto hostState = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const auto* component = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return nullptr;

    juce::MemoryBlock componentState;

    if (! componentState.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

double savedKnobValue (juce::AudioPluginInstance& instance, int knobIndex)
{
    if (auto state = savedState (instance))
        if (auto* ui = state->getChildByName ("ui"))
            if (auto* tab = ui->getChildByName ("tab"))
                if (auto* knob = tab->getChildElement (knobIndex))
                    return knob->getDoubleAttribute ("value", -1.0);

    return -1.0;
}

struct InfoChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
            ++count;
    }

    std::atomic<int> count { 0 };
};

TEST (Vst3Parameters, AFortyKnobPresetBindsTheFirstThirtyTwoAndHostChangesReachThePreset)
{
    writeDefaultLibraryWithFortyKnobs();
    auto instance = PluginHost::createInstance (44100.0, 512);
    ASSERT_NE (instance, nullptr);

    InfoChangeCounter counter;
    instance->addListener (&counter);

    auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 34);

    // The default library loads after the plug-in's start-up deferral; the names follow the load.
    // The knob's value comes last, once the new bindings stand.
    ASSERT_TRUE (PluginHost::pumpUntil ([&] { return parameters[33]->getName (100) == "Knob 32"
                                                  && std::abs (parameters[33]->getValue() - 0.25f) < 1.0e-6f; }, 10000))
        << "parameter 33 is named \"" << parameters[33]->getName (100) << "\" and at " << parameters[33]->getValue();
    // The host hears of it on its own message thread.
    EXPECT_TRUE (PluginHost::pumpUntil ([&] { return counter.count.load() > 0; }, 5000));

    // The host hands the values the plug-in announced from its own thread back to it on
    // the host's next timer ticks (60 a second); automation comes after them.
    PluginHost::pump (100);

    EXPECT_EQ (parameters[0]->getName (100), "Main Volume");
    EXPECT_EQ (parameters[1]->getName (100), "Main Tuning");

    for (int index = 2; index < 34; ++index)
        EXPECT_EQ (parameters[index]->getName (100), "Knob " + juce::String (index - 1));

    // The host automates the last generic parameter while it plays.
    parameters[33]->setValueNotifyingHost (0.75f);
    auto buffer = PluginHost::makeOutputBuffer (*instance, 512);
    juce::MidiBuffer midi;

    ASSERT_TRUE (PluginHost::pumpUntil ([&]
    {
        instance->processBlock (buffer, midi);
        return savedKnobValue (*instance, 31) == 0.75;
    }, 5000)) << "knob 32 holds " << savedKnobValue (*instance, 31);

    EXPECT_EQ (savedKnobValue (*instance, 32), 0.25);     // knob 33 has no parameter

    // "Main Tuning" writes the instrument's tuning.
    parameters[1]->setValueNotifyingHost (38.0f / 72.0f);

    ASSERT_TRUE (PluginHost::pumpUntil ([&]
    {
        instance->processBlock (buffer, midi);
        const auto saved = savedState (*instance);
        const auto* groups = saved != nullptr ? saved->getChildByName ("groups") : nullptr;
        return groups != nullptr && std::abs (groups->getDoubleAttribute ("globalTuning") - 2.0) < 1.0e-4;
    }, 5000));

    instance->removeListener (&counter);
    instance->releaseResources();
}
} // namespace
