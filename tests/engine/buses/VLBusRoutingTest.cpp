/*
 * Checks how seventeen sampler buses are mixed together and sent to the host's output channels.
 * Each bus carries its own constant, so a single output sample shows which buses arrived and at
 * what gain. The tests follow the order of use: mixAuxBusesIntoMain first adds the aux buses to
 * bus 0, then routeBusesToOutputs copies bus 0 and the aux host pairs to the output.
 */
#include "engine/buses/VLBusRouting.h"
#include "foundation/presetsettings/VLAudioBusSetting.h"
#include "support/VLAllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockLength = 32;

/** Seventeen buses; bus b carries the constant b + 1 on the left and -(b + 1) on the right. */
struct Buses
{
    Buses()
    {
        for (int b = 0; b < 17; ++b)
        {
            auto* bus = buses.add (new VLSamplerBus (nullptr));
            bus->buffer.setSize (2, blockLength);
            juce::FloatVectorOperations::fill (bus->buffer.getWritePointer (0), (float) (b + 1), blockLength);
            juce::FloatVectorOperations::fill (bus->buffer.getWritePointer (1), (float) -(b + 1), blockLength);
        }
    }

    juce::OwnedArray<VLSamplerBus> buses;
};

/** One bus setting per string of "target:volume" routes, with the given bus volume. */
void addBusSetting (juce::OwnedArray<VLAudioBusSetting>& settings, float busVolume,
                    std::initializer_list<std::pair<const char*, float>> routes)
{
    juce::ValueTree node ("bus");
    node.setProperty ("busVolume", busVolume, nullptr);
    // Route properties count from 1, so the first pair becomes output1Target and output1Volume.
    int number = 1;

    for (const auto& [target, volume] : routes)
    {
        node.setProperty ("output" + juce::String (number) + "Target", target, nullptr);
        node.setProperty ("output" + juce::String (number) + "Volume", volume, nullptr);
        ++number;
    }

    settings.add (new VLAudioBusSetting (nullptr, nullptr, node));
}

// Reads the last sample of the block, so routing that stops short of the full length is noticed.
float leftAt (const juce::AudioBuffer<float>& buffer, int channel) { return buffer.getSample (channel, blockLength - 1); }
} // namespace

TEST (BusRoutingTest, AuxBusesReachMainBusOrTheirHostPairAtBusTimesRouteVolume)
{
    Buses buses;
    juce::OwnedArray<VLAudioBusSetting> settings;
    // The setting at index i drives the bus at index i + 1, because bus 0 is the main bus and has
    // no setting.
    addBusSetting (settings, 0.5f, { { "MAIN_OUTPUT", 1.0f } });                            // bus 1 -> main bus
    addBusSetting (settings, 1.0f, { { "AUX_STEREO_OUTPUT_3", 0.25f } });                   // bus 2 -> channels 6, 7
    addBusSetting (settings, 1.0f, { { "AUX_STEREO_OUTPUT_1", 0.0f }, { "MAIN_OUTPUT", -1.0f } }); // bus 3: gains <= 0, silent
    addBusSetting (settings, 0.0f, { { "MAIN_OUTPUT", 1.0f } });                            // bus 4: bus volume 0, silent
    addBusSetting (settings, 1.0f, { { "AUX_STEREO_OUTPUT_16", 1.0f }, { "NO_OUTPUT", 1.0f } }); // bus 5 -> needs 34 channels
    addBusSetting (settings, 1.0f, {});                                                     // bus 6: no routes, silent

    VLBusRouting::mixAuxBusesIntoMain (buses.buses, settings, blockLength);
    // Bus 1 carries 2 and arrives at 0.5 * 1.0, adding 1 to the main bus's own 1. Buses 3, 4 and 6
    // add nothing, and the right side mirrors the sum with a negative sign.
    EXPECT_FLOAT_EQ (leftAt (buses.buses[0]->buffer, 0), 1.0f + 0.5f * 2.0f);
    EXPECT_FLOAT_EQ (leftAt (buses.buses[0]->buffer, 1), -(1.0f + 0.5f * 2.0f));

    juce::AudioBuffer<float> output (8, blockLength);
    output.clear();
    VLBusRouting::routeBusesToOutputs (buses.buses, settings, output, blockLength);

    // Stereo output n starts at channel 2 * n, so output 3 lands on channels 6 and 7 with 3 * 0.25
    // = 0.75. Output 16 would need channels 32 and 33, so an 8-channel buffer leaves it out.
    // Channel 0 stays at 2, since routing does not mix the MAIN_OUTPUT routes a second time.
    const float expected[8] = { 2.0f, -2.0f, 0, 0, 0, 0, 0.25f * 3.0f, -0.25f * 3.0f };

    for (int channel = 0; channel < 8; ++channel)
        EXPECT_FLOAT_EQ (leftAt (output, channel), expected[channel]) << "channel " << channel;

    juce::AudioBuffer<float> wide (34, blockLength);
    wide.clear();
    VLBusRouting::routeBusesToOutputs (buses.buses, settings, wide, blockLength);
    EXPECT_FLOAT_EQ (leftAt (wide, 32), 6.0f);
    EXPECT_FLOAT_EQ (leftAt (wide, 33), -6.0f);
}

TEST (BusRoutingTest, OnlySixteenSettingsCountAndRoutingAllocatesNothing)
{
    Buses buses;
    juce::OwnedArray<VLAudioBusSetting> settings;

    for (int i = 0; i < 17; ++i)
        addBusSetting (settings, 1.0f, { { "MAIN_OUTPUT", 1.0f } });

    juce::AudioBuffer<float> output (2, blockLength);
    output.clear();

    // Counting starts after the buses, settings and output exist, so only the two routing calls
    // are measured.
    vltest::ScopedAllocationCounter counter;
    VLBusRouting::mixAuxBusesIntoMain (buses.buses, settings, blockLength);
    VLBusRouting::routeBusesToOutputs (buses.buses, settings, output, blockLength);
    EXPECT_EQ (counter.getAllocations(), 0u);

    // Main bus 1 plus aux buses 2..17; a seventeenth setting has no bus.
    EXPECT_FLOAT_EQ (leftAt (output, 0), 1.0f + (2.0f + 17.0f) * 16.0f / 2.0f);
}

TEST (BusRoutingTest, MonoOutputGetsBothSidesOfTheMainBus)
{
    Buses buses;
    // The right side is changed from -1 to 3 because 1 and -1 would cancel to 0. The mono channel
    // then gets the average, (1 + 3) / 2 = 2.
    juce::FloatVectorOperations::fill (buses.buses[0]->buffer.getWritePointer (1), 3.0f, blockLength);
    juce::AudioBuffer<float> mono (1, blockLength);
    mono.clear();

    VLBusRouting::routeBusesToOutputs (buses.buses, {}, mono, blockLength);
    EXPECT_FLOAT_EQ (leftAt (mono, 0), 2.0f);
}
