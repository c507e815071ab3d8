/*
 * Sends a constant block, 1 on the left and 2 on the right, through routes and sums what arrives.
 * The two values make a swapped or missing channel show in the sums. Destinations holds an output
 * and 17 buses, and a test can narrow what the routes see of them. Adding up every destination
 * also catches samples that went to the wrong place.
 */
#include <engine/players/VLOutputRoutes.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace
{
/** A player's block: left 1, right 2 on every sample. */
juce::AudioBuffer<float> makeSource (int numSamples)
{
    juce::AudioBuffer<float> source (2, numSamples);
    source.clear();

    for (int i = 0; i < numSamples; ++i)
    {
        source.setSample (0, i, 1.0f);
        source.setSample (1, i, 2.0f);
    }

    return source;
}

// Owns the buffers and a table of pointers into them, so it has to stay where it was built: a copy
// would point at the buses of the first. numBuses shortens only the list handed out; all 17
// buffers exist and are summed.
struct Destinations
{
    explicit Destinations (int outputChannels, int numBuses = 17)
        : output (outputChannels, 64)
    {
        output.clear();

        for (int i = 0; i < 17; ++i)
        {
            buses[(size_t) i].setSize (2, 64);
            buses[(size_t) i].clear();
            pointers[(size_t) i] = &buses[(size_t) i];
        }

        busCount = numBuses;
    }

    VLBusBuffers getBuses() { return { pointers.data(), (size_t) busCount }; }

    /** Sum of all samples of every destination channel, as (where, channel) -> sum. */
    float sumOf (const juce::AudioBuffer<float>& buffer, int channel) const
    {
        float sum = 0.0f;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += buffer.getSample (channel, i);

        return sum;
    }

    float totalEverywhere() const
    {
        float total = 0.0f;

        for (int c = 0; c < output.getNumChannels(); ++c)
            total += sumOf (output, c);

        for (const auto& bus : buses)
            for (int c = 0; c < bus.getNumChannels(); ++c)
                total += sumOf (bus, c);

        return total;
    }

    juce::AudioBuffer<float> output;
    std::array<juce::AudioBuffer<float>, 17> buses;
    std::array<juce::AudioBuffer<float>*, 17> pointers {};
    int busCount;
};
} // namespace

TEST (VLOutputRoutes, EveryRouteKindReachesItsDestination)
{
    struct Case
    {
        const char* name;
        int target;
        bool toOutput;      // false: a bus
        int index;          // output channel pair start, or bus index
    };

    // Target 1 is bus 0. Targets 2 to 17 are output pairs from channel (target - 1) * 2, so 17
    // starts at 32. Targets 18 to 33 are buses target - 17, so 33 is bus 16.
    const Case cases[] = {
        { "MAIN_OUTPUT", 1, false, 0 },
        { "AUX_STEREO_OUTPUT_1", 2, true, 2 },
        { "AUX_STEREO_OUTPUT_16", 17, true, 32 },
        { "BUS_1", 18, false, 1 },
        { "BUS_16", 33, false, 16 },
    };

    const auto source = makeSource (16);

    for (const auto& c : cases)
    {
        Destinations d (34);
        const VLOutputRoute route { c.target, 0.5f };
        // Writes 16 samples from position 8. At volume 0.5 the left sums to 16 * 0.5 = 8 and the
        // right to 16, together 24.
        VLOutputRoutes::addToRoutes (source, &route, 1, d.output, d.getBuses(), 8, 16);

        const auto& destination = c.toOutput ? d.output : d.buses[(size_t) c.index];
        const auto first = c.toOutput ? c.index : 0;

        EXPECT_FLOAT_EQ (d.sumOf (destination, first), 8.0f) << c.name;
        EXPECT_FLOAT_EQ (d.sumOf (destination, first + 1), 16.0f) << c.name;
        EXPECT_FLOAT_EQ (destination.getSample (first, 7), 0.0f) << c.name << ": before the start sample";
        EXPECT_FLOAT_EQ (destination.getSample (first, 8), 0.5f) << c.name;
        EXPECT_FLOAT_EQ (d.totalEverywhere(), 24.0f) << c.name << ": nothing else is touched";
    }
}

TEST (VLOutputRoutes, RoutesThatPlayNowhereAreSkipped)
{
    struct Case
    {
        const char* name;
        int target;
        float volume;
        int outputChannels;
        int numBuses;
        bool nullBus;
    };

    // Several rows sit just past a limit: 33 is the last target, pair 16 needs 34 channels, pair 1
    // needs 4 and BUS_16 needs 17 buffers.
    const Case cases[] = {
        { "no output", 0, 1.0f, 34, 17, false },
        { "unknown target", 34, 1.0f, 34, 17, false },
        { "negative target", -3, 1.0f, 34, 17, false },
        { "volume 0", 1, 0.0f, 34, 17, false },
        { "negative volume", 1, -1.0f, 34, 17, false },
        { "NaN volume", 1, std::numeric_limits<float>::quiet_NaN(), 34, 17, false },
        { "AUX 16 on 32 channels", 17, 1.0f, 32, 17, false },
        { "AUX 1 on the main pair only", 2, 1.0f, 2, 17, false },
        { "BUS_16 with 16 bus buffers", 33, 1.0f, 34, 16, false },
        { "main with no bus buffers", 1, 1.0f, 34, 0, false },
        { "main bus missing", 1, 1.0f, 34, 17, true },
    };

    const auto source = makeSource (16);

    for (const auto& c : cases)
    {
        Destinations d (c.outputChannels, c.numBuses);

        if (c.nullBus)
            d.pointers[0] = nullptr;

        const VLOutputRoute route { c.target, c.volume };
        VLOutputRoutes::addToRoutes (source, &route, 1, d.output, d.getBuses(), 0, 16);
        // A NaN that slipped through would turn the total into NaN, which equals nothing, so that
        // row cannot pass by chance.
        EXPECT_FLOAT_EQ (d.totalEverywhere(), 0.0f) << c.name;
    }
}

TEST (VLOutputRoutes, SeveralRoutesAddUp)
{
    Destinations d (4);
    // The pointer table stays valid, since it points at the buffer objects and not at their
    // samples.
    d.buses[0].setSize (1, 64);     // a one-channel main bus cannot take a stereo route
    d.buses[0].clear();

    const VLOutputRoute routes[] = { { 1, 1.0f }, { 2, 1.0f }, { 2, 0.25f }, { 18, 2.0f }, { 0, 1.0f } };
    VLOutputRoutes::addToRoutes (makeSource (4), routes, 5, d.output, d.getBuses(), 0, 4);

    EXPECT_FLOAT_EQ (d.sumOf (d.buses[0], 0), 0.0f);
    // Two routes to one pair add up: 1 + 0.25 on the left, twice that on the right.
    EXPECT_FLOAT_EQ (d.output.getSample (2, 0), 1.25f);
    EXPECT_FLOAT_EQ (d.output.getSample (3, 3), 2.5f);
    EXPECT_FLOAT_EQ (d.buses[1].getSample (1, 2), 4.0f);
    EXPECT_FLOAT_EQ (d.sumOf (d.output, 0), 0.0f);
}
