/*
 * Mixes stereo buses into bus 0 or into the host's output channels. The three public functions
 * walk the routes through one helper, so they agree on which settings count and which routes are
 * skipped. Samples are added, never overwritten, so the destination must already hold what the mix
 * should build on. mixAuxBusesIntoMain has to run before routeBusesToOutputs for its result to be
 * heard through bus 0.
 */
#include "engine/buses/VLBusRouting.h"

#include "foundation/presetsettings/VLAudioBusSetting.h"

namespace
{
// The caller must make sure that destinationChannel and the channel after it exist and that both
// buffers hold numSamples.
void addStereo (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                int destinationChannel, int numSamples, float gain)
{
    for (int channel = 0; channel < 2; ++channel)
        destination.addFrom (destinationChannel + channel, 0, source, channel, 0, numSamples, gain);
}

// A missing bus, or one whose buffer is shorter than the block, adds nothing instead of being read
// past its end.
bool isUsableBus (const VLSamplerBus* bus, int numSamples)
{
    return bus != nullptr && bus->buffer.getNumChannels() >= 2 && bus->buffer.getNumSamples() >= numSamples;
}

template <typename RouteFunction>
void forEachRoute (const juce::OwnedArray<VLAudioBusSetting>& settings, int numBuses, RouteFunction&& route)
{
    // Bus 0 has no setting, hence numBuses - 1: 17 buses allow 16 settings, 5 allow 4. Without
    // buses the limit is -1 and the loop does not run.
    const auto numSettings = juce::jmin (settings.size(), VLBusRouting::numAuxBuses, numBuses - 1);

    for (int i = 0; i < numSettings; ++i)
    {
        const auto* setting = settings.getUnchecked (i);

        if (setting == nullptr)
            continue;

        // Read once per setting, so all outputs of a bus use the same bus volume in this walk.
        const auto busVolume = setting->busVolume.load (std::memory_order_relaxed);

        for (const auto& output : setting->outputs)
        {
            const auto gain = busVolume * output.volume.load (std::memory_order_relaxed);

            // Also false for NaN, so such a route is skipped.
            if (gain > 0.0f)
                route (i + 1, output.target.load (std::memory_order_relaxed), gain);
        }
    }
}
} // namespace

bool VLBusRouting::anyAuxBusIntoMain (const juce::OwnedArray<VLAudioBusSetting>& settings, int numBuses)
{
    auto any = false;
    // Routes with no gain never get here, so they do not count. Buffers are not checked.
    forEachRoute (settings, numBuses, [&any] (int, int target, float) { any = any || target == mainOutput; });
    return any;
}

void VLBusRouting::mixAuxBusesIntoMain (juce::OwnedArray<VLSamplerBus>& buses,
                                        const juce::OwnedArray<VLAudioBusSetting>& settings, int numSamples)
{
    // operator[] gives null when there is no bus 0; after this test the unchecked access is valid.
    if (numSamples <= 0 || ! isUsableBus (buses[0], numSamples))
        return;

    auto& main = buses.getUnchecked (0)->buffer;

    forEachRoute (settings, buses.size(), [&] (int busIndex, int target, float gain)
    {
        const auto* bus = buses[busIndex];

        // Two routes from one bus to the main bus add up: gains 0.5 and 0.25 play it at 0.75.
        if (target == mainOutput && isUsableBus (bus, numSamples))
            addStereo (bus->buffer, main, 0, numSamples, gain);
    });
}

void VLBusRouting::routeBusesToOutputs (const juce::OwnedArray<VLSamplerBus>& buses,
                                        const juce::OwnedArray<VLAudioBusSetting>& settings,
                                        juce::AudioBuffer<float>& output, int numSamples)
{
    if (numSamples <= 0 || output.getNumSamples() < numSamples)
        return;

    if (isUsableBus (buses[0], numSamples))
    {
        const auto& main = buses.getUnchecked (0)->buffer;

        if (output.getNumChannels() >= 2)
        {
            addStereo (main, output, 0, numSamples, 1.0f);
        }
        else if (output.getNumChannels() == 1)
        {
            // A mono host output gets both sides rather than the left alone.
            output.addFrom (0, 0, main, 0, 0, numSamples, 0.5f);
            // Halves keep the level of a centred signal: 0.8 on both sides gives 0.4 + 0.4 = 0.8.
            output.addFrom (0, 0, main, 1, 0, numSamples, 0.5f);
        }
    }

    forEachRoute (settings, buses.size(), [&] (int busIndex, int target, float gain)
    {
        const auto* bus = buses[busIndex];

        // The main target is left out because bus 0 carries that signal to the outputs.
        if (target < firstAuxOutput || target > lastAuxOutput || ! isUsableBus (bus, numSamples))
            return;

        const auto firstChannel = 2 * (target - 1);

        // A pair needs both channels: target 2 starts at channel 2 and needs 4 channels, so a
        // 3-channel output gets none of it.
        if (output.getNumChannels() >= firstChannel + 2)
            addStereo (bus->buffer, output, firstChannel, numSamples, gain);
    });
}
