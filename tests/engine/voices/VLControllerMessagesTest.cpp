#include "engine/voices/VLControllerMessages.h"
#include "engine/voices/VLControllerTable.h"
#include "processor/core/VLAudioProcessor.h"
#include "support/VLAllocationCounter.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace
{
struct Delivered
{
    int channel, controller, value;
    bool operator== (const Delivered& other) const
    {
        return channel == other.channel && controller == other.controller && value == other.value;
    }
};

struct ControllerLog : public VLMPESampler::Listener
{
    void samplerControllerChanged (int channel, int controller, int value) override
    {
        seen.push_back ({ channel, controller, value });
    }

    std::vector<Delivered> seen;
};
} // namespace

TEST (VLControllerTable, ChannelRowsAlwaysTakeTheValueButOnlyAChangeOnAnyChannelCounts)
{
    VLControllerTable table;

    struct Step
    {
        int channel, controller, value;
        bool changes;
    };

    const Step steps[] = {
        { 3, 7, 90, true },
        { 5, 7, 90, false },  // same as the last value on any channel, yet channel 5 now reads 90
        { 5, 7, 91, true },
        { 3, 7, 91, false },
        { 16, 127, 1, true },
        { 0, 7, 5, false },   // bad channels and controllers record nothing
        { 17, 7, 5, false },
        { 3, -1, 5, false },
        { 3, 128, 5, false },
    };

    for (const auto& s : steps)
        EXPECT_EQ (table.store (s.channel, s.controller, s.value), s.changes) << s.channel << "/" << s.controller;

    EXPECT_EQ (table.getValue (0, 7), 91);
    EXPECT_EQ (table.getValue (3, 7), 91);
    EXPECT_EQ (table.getValue (5, 7), 91);
    EXPECT_EQ (table.getValue (16, 127), 1);
    EXPECT_EQ (table.getValue (1, 7), 0);
    EXPECT_EQ (table.getValue (17, 7), 0);
    EXPECT_EQ (table.getValue (3, 128), 0);

    float normalised[16][128] {};
    table.copyNormalisedTo (normalised);
    EXPECT_FLOAT_EQ (normalised[4][7], 91.0f / 127.0f);
    EXPECT_FLOAT_EQ (normalised[15][127], 1.0f / 127.0f);
}

// Thousands of controller messages in one block: the audio thread allocates nothing and
// the message thread hears each controller once, with its latest value, in the order
// the controllers first moved.
TEST (VLControllerMessages, AFloodIsCoalescedWithoutAllocatingOnTheAudioThread)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;
    sampler.prepare (48000.0, 512);
    ControllerLog log;
    sampler.addListener (&log);

    juce::MidiBuffer flood;

    for (int i = 0; i < 6000; ++i)
        flood.addEvent (juce::MidiMessage::controllerEvent (1 + i % 3, 20 + i % 2, i % 128), i / 12);

    juce::AudioBuffer<float> output (2, 512);
    std::atomic<std::uint64_t> allocations { 999 };

    std::thread audio ([&]
    {
        output.clear();
        sampler.renderNextBlockWithBuses (output, juce::MidiBuffer(), 512); // the first block may size things

        vltest::ScopedAllocationCounter counter;
        output.clear();
        sampler.renderNextBlockWithBuses (output, flood, 512);
        allocations = counter.getAllocations();
    });
    audio.join();

    EXPECT_EQ (allocations.load(), 0u);
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return log.seen.size() >= 6; }));
    vltest::pumpMessagesFor (50);

    // Message i goes to channel 1 + i % 3 and controller 20 + i % 2, so the six pairs
    // first move in this order; each pair's last message is one of the last six.
    std::vector<Delivered> expected;

    for (int i = 0; i < 6; ++i)
    {
        const auto last = 5994 + i;
        expected.push_back ({ 1 + i % 3, 20 + i % 2, last % 128 });
    }

    EXPECT_EQ (log.seen, expected);
    EXPECT_EQ (sampler.getControllerValue (2, 21), 5995 % 128);

    sampler.removeListener (&log);
}

TEST (VLControllerMessages, BadChannelsAndControllersReachNobody)
{
    VLAudioProcessor processor;
    auto& sampler = processor.sampler;
    ControllerLog log;
    sampler.addListener (&log);

    const std::pair<int, int> bad[] = { { 0, 7 }, { 17, 7 }, { -1, 7 }, { 1, -1 }, { 1, 128 }, { 1, 100000 } };

    for (auto [channel, controller] : bad)
        sampler.handleController (channel, controller, 64);

    std::thread audio ([&]
    {
        for (auto [channel, controller] : bad)
            sampler.handleController (channel, controller, 64);
    });
    audio.join();

    vltest::pumpMessagesFor (50);
    EXPECT_TRUE (log.seen.empty());

    for (int channel = 0; channel <= 16; ++channel)
        EXPECT_EQ (sampler.getControllerValue (channel, 7), 0);

    // The message thread's own messages are told at once.
    sampler.handleController (16, 127, 3);
    ASSERT_EQ (log.seen.size(), 1u);
    EXPECT_EQ (log.seen[0], (Delivered { 16, 127, 3 }));

    sampler.removeListener (&log);
}

// A producer posts while the message thread delivers: every controller ends up
// delivered with the last value posted for it, none is left waiting.
TEST (VLControllerMessages, TheLastValueOfEveryControllerArrivesWhileDeliveryRuns)
{
    std::map<std::pair<int, int>, int> latest;
    VLControllerMessages messages ([&] (int channel, int controller, int value) { latest[{ channel, controller }] = value; });

    std::atomic<bool> done { false };

    std::thread producer ([&]
    {
        for (int round = 0; round < 40; ++round)
            for (int channel = 1; channel <= 16; ++channel)
                for (int controller = 0; controller < 128; ++controller)
                    messages.post (channel, controller, round);

        done = true;
    });

    while (! done.load())
        messages.deliverPending();

    producer.join();
    messages.deliverPending();

    ASSERT_EQ (latest.size(), 16u * 128u);

    for (const auto& [key, value] : latest)
        EXPECT_EQ (value, 39) << key.first << "/" << key.second;
}
