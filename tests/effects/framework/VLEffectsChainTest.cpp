/*
 * Tests how a chain turns a list of settings into processors and runs audio through them. Slots
 * follow the order of the settings, and a kind the chain does not build leaves a null slot, so
 * positions stay valid as modulation targets. Rebuilding keeps a processor whose slot still has
 * the same kind, and preparing again with the same format keeps its state. Many tests rely on that
 * state: they run two chains, or one chain twice, and compare the output bit for bit. The last
 * test covers the lock shared by rebuilding and processing.
 */
#include "VLEffectTestSupport.h"
#include "effects/filters/VLEQProcessor.h"
#include "effects/framework/VLEffectsChain.h"
#include "effects/filters/VLFilterProcessor.h"
#include "effects/dynamics/VLGainProcessor.h"
#include "effects/filters/VLOnePoleLowPassFilterProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"

#include <thread>

using namespace vltest;

namespace
{
class EffectsChainTest : public EffectTest
{
protected:
    // The buffer is taken by value, so callers can pass the same input repeatedly and compare the
    // result with it. The chain is taken by reference and keeps its filter state, so consecutive
    // calls act as one continuous stream, cut into blocks of at most 256 samples.
    juce::AudioBuffer<float> run (VLEffectsChain& chain, juce::AudioBuffer<float> buffer,
                                  const std::shared_ptr<VLModulationData>& modulation = nullptr)
    {
        juce::MidiBuffer midi;
        processInBlocks (buffer, 256, [&] (juce::AudioBuffer<float>& block) { chain.process (block, midi, modulation); });
        return buffer;
    }

    // Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals another with
    // the same bits. The sizes must match first, or memcmp could read past the shorter buffer.
    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
};
} // namespace

TEST_F (EffectsChainTest, EachTypeGetsItsProcessorAndOthersLeaveNullSlotsThatKeepPositions)
{
    VLEffectsChain chain (nullptr);
    // The last two entries pin down the matching: it is case-sensitive, so "Gain" builds nothing,
    // and neither does an empty type.
    chain.rebuild (makeSettings ({ "type=\"gain\"", "type=\"limiter\"", "type=\"lowpass\"", "type=\"fuzz\"", "",
                                   "type=\"lowpass_4pl\"", "type=\"bandpass\"", "type=\"highpass\"", "type=\"lowpass_1pl\"",
                                   "type=\"peak\"", "type=\"notch\"", "type=\"Gain\"", "type=\"\"" }));

    const char* expectedNames[] = { "Gain", nullptr, "Filter", nullptr, nullptr, "Filter", "Filter", "Filter",
                                    "OnePoleLowPass", "EQ", "EQ", nullptr, nullptr };
    ASSERT_EQ (chain.getNumSlots(), 13);

    for (int i = 0; i < 13; ++i)
    {
        auto* effect = chain.getProcessor (i);
        const auto name = effect != nullptr ? effect->getName() : juce::String ("(null)");
        EXPECT_EQ (name, juce::String (expectedNames[i] != nullptr ? expectedNames[i] : "(null)")) << "slot " << i;
    }

    // One gain, four filters, one one-pole filter and two EQs make 8. The other five slots are
    // null but still count towards the 13.
    EXPECT_EQ (chain.getActiveCount(), 8);
    // An index outside the slots gives null, so callers need no range check of their own.
    EXPECT_EQ (chain.getProcessor (-1), nullptr);
    EXPECT_EQ (chain.getProcessor (13), nullptr);
}

TEST_F (EffectsChainTest, AtMostSixteenEffectsAreBuilt)
{
    // Settings past the sixteenth are dropped without an error, so the last 4 of these 20 get no
    // slot.
    juce::Array<std::shared_ptr<VLEffectSetting>> settings;
    for (int i = 0; i < 20; ++i)
        settings.add (makeSetting ("type=\"gain\""));

    VLEffectsChain chain (nullptr);
    chain.rebuild (settings);
    EXPECT_EQ (chain.getNumSlots(), 16);
    EXPECT_EQ (chain.getActiveCount(), 16);
}

TEST_F (EffectsChainTest, RebuildingWithTheSameKindsKeepsEachProcessorAndItsState)
{
    const auto input = makeNoise (2, 4096, 0.5f);
    // The reference chain is never rebuilt between the halves, so it shows what unbroken
    // processing sounds like.
    VLEffectsChain chain (nullptr), reference (nullptr);
    chain.rebuild (makeSettings ({ "type=\"lowpass\" frequency=\"800\"", "type=\"peak\" frequency=\"500\" gain=\"3\"" }));
    reference.rebuild (makeSettings ({ "type=\"lowpass\" frequency=\"800\"", "type=\"peak\" frequency=\"500\" gain=\"3\"" }));
    chain.prepare (48000.0, 256, 2, false);
    reference.prepare (48000.0, 256, 2, false);

    juce::AudioBuffer<float> firstHalf (2, 2048), secondHalf (2, 2048);
    for (int channel = 0; channel < 2; ++channel)
    {
        firstHalf.copyFrom (channel, 0, input, channel, 0, 2048);
        secondHalf.copyFrom (channel, 0, input, channel, 2048, 2048);
    }

    // The output is thrown away. The run only fills the filter states that the rebuild must
    // preserve.
    run (chain, firstHalf);
    auto* filter = chain.getProcessor (0);
    auto* eq = chain.getProcessor (1);

    // New settings of the same kinds ("lowpass_4pl" is the filter too), the same values.
    chain.rebuild (makeSettings ({ "type=\"lowpass_4pl\" frequency=\"800\"", "type=\"peak\" frequency=\"500\" gain=\"3\"" }));
    EXPECT_EQ (chain.getProcessor (0), filter);
    EXPECT_EQ (chain.getProcessor (1), eq);

    // If the rebuild had replaced a processor or cleared its state, the second half would start
    // from silence in one chain only and the bits would differ.
    run (reference, firstHalf);
    EXPECT_TRUE (sameSamples (run (chain, secondHalf), run (reference, secondHalf)))
        << "the filter states carried over the rebuild";

    // The kept processors read their new settings.
    chain.rebuild (makeSettings ({ "type=\"highpass\" frequency=\"1234\"", "type=\"notch\"" }));
    // This must stop the test on failure, because the casts below use pointers taken before the
    // rebuild, which are valid only while the chain keeps those processors.
    ASSERT_EQ (chain.getProcessor (0), filter);
    EXPECT_EQ (static_cast<VLFilterProcessor*> (filter)->getMode(), VLFilterProcessor::highPass);
    EXPECT_FLOAT_EQ (static_cast<VLFilterProcessor*> (filter)->getCutoff(), 1234.0f);
    EXPECT_EQ (static_cast<VLEQProcessor*> (eq)->getMode(), VLEQProcessor::notch);
}

TEST_F (EffectsChainTest, RebuildingWithFewerOrOtherKindsReplacesAndLeavesNullSlots)
{
    VLEffectsChain chain (nullptr);
    // Prepared while still empty, so the format has to be remembered for the processors that later
    // rebuilds create.
    chain.prepare (96000.0, 128, 2, false);
    chain.rebuild (makeSettings ({ "type=\"gain\"", "type=\"lowpass\"" }));
    auto* oldFilter = chain.getProcessor (1);

    // The filter moves from slot 1 to slot 0. Processors are matched by slot, not searched for by
    // kind, so slot 0 swaps its gain for a new filter and the old filter is not moved over.
    chain.rebuild (makeSettings ({ "type=\"lowpass\" frequency=\"30000\"" }));
    ASSERT_EQ (chain.getNumSlots(), 2) << "the array never shrinks";
    auto* newFilter = dynamic_cast<VLFilterProcessor*> (chain.getProcessor (0));
    ASSERT_NE (newFilter, nullptr);
    EXPECT_NE ((void*) newFilter, (void*) oldFilter);
    EXPECT_EQ (chain.getProcessor (1), nullptr);
    EXPECT_EQ (chain.getActiveCount(), 1);

    // A processor made for a prepared chain is prepared with the chain's rate.
    EXPECT_FLOAT_EQ (newFilter->getMaxCutoff(), 47990.0f);
    EXPECT_FLOAT_EQ (newFilter->getCutoff(), 30000.0f);

    // Without settings every slot is emptied, yet the number of slots stays.
    chain.rebuild();
    EXPECT_EQ (chain.getActiveCount(), 0);
    EXPECT_EQ (chain.getNumSlots(), 2);
}

TEST_F (EffectsChainTest, UnpreparedOrEmptyChainsLeaveTheBufferAlone)
{
    const auto input = makeNoise (2, 300, 0.8f);

    VLEffectsChain unprepared (nullptr);
    // A gain of 0.1 would clearly change the samples, so identical output proves that the chain
    // did not run.
    unprepared.rebuild (makeSettings ({ "type=\"gain\" level=\"0.1\" levelUnit=\"linear\"" }));
    EXPECT_TRUE (sameSamples (run (unprepared, input), input));

    VLEffectsChain onlyNulls (nullptr);
    onlyNulls.rebuild (makeSettings ({ "type=\"limiter\"", "type=\"unknown\"" }));
    onlyNulls.prepare (44100.0, 512, 2, false);
    EXPECT_TRUE (sameSamples (run (onlyNulls, input), input));

    // Bad rates and block sizes are ignored.
    unprepared.prepare (0.0, 512, 2, false);
    unprepared.prepare (44100.0, 0, 2, false);
    unprepared.prepare (-44100.0, -1, 2, true);
    EXPECT_FALSE (unprepared.isPrepared());
    EXPECT_TRUE (sameSamples (run (unprepared, input), input));
}

TEST_F (EffectsChainTest, PreparingAgainWithTheSameFormatDoesNothingUnlessForcedOrTheChannelsDiffer)
{
    // A filter's state shows whether it was prepared again (prepare clears it):
    // the second block continues the first only when it was not.
    const auto input = makeNoise (2, 512, 0.5f);

    // Runs the same input twice through one chain, calls the given function in between and returns
    // the second result. Each call builds its own chain, so the cases do not influence each other.
    auto secondBlockAfter = [&] (const std::function<void (VLEffectsChain&)>& betweenBlocks)
    {
        VLEffectsChain chain (nullptr);
        chain.rebuild (makeSettings ({ "type=\"lowpass\" frequency=\"300\"" }));
        chain.prepare (44100.0, 512, 2, false);
        run (chain, input);
        betweenBlocks (chain);
        return run (chain, input);
    };

    const auto continued = secondBlockAfter ([] (VLEffectsChain&) {});

    EXPECT_TRUE (sameSamples (secondBlockAfter ([] (VLEffectsChain& c) { c.prepare (44100.0, 512, 2, false); }), continued));
    // One channel instead of two, the force flag and a larger block size each prepare the filter
    // again, so its second run starts from cleared state and differs.
    EXPECT_FALSE (sameSamples (secondBlockAfter ([] (VLEffectsChain& c) { c.prepare (44100.0, 512, 1, false); }), continued));
    EXPECT_FALSE (sameSamples (secondBlockAfter ([] (VLEffectsChain& c) { c.prepare (44100.0, 512, 2, true); }), continued));
    EXPECT_FALSE (sameSamples (secondBlockAfter ([] (VLEffectsChain& c) { c.prepare (44100.0, 1024, 2, false); }), continued));
}

TEST_F (EffectsChainTest, BlocksLongerThanThePreparedSizeAreProcessedLikeShortOnes)
{
    // 5000 is not a multiple of 64: the short run ends with a block of 8 samples after 78 full
    // ones, so a partial last block is covered as well.
    const auto input = makeNoise (2, 5000, 0.7f);
    auto makeChain = [&]
    {
        auto chain = std::make_unique<VLEffectsChain> (nullptr);
        chain->rebuild (makeSettings ({ "type=\"gain\" level=\"0.7\" levelUnit=\"linear\"", "type=\"bandpass\" frequency=\"700\"",
                                        "type=\"lowpass_1pl\" frequency=\"3000\"", "type=\"peak\" frequency=\"200\" gain=\"3\"" }));
        chain->prepare (44100.0, 64, 2, false);
        return chain;
    };

    auto small = makeChain(), large = makeChain();
    auto inSmallBlocks = input, inOneBlock = input;
    juce::MidiBuffer midi;
    processInBlocks (inSmallBlocks, 64, [&] (juce::AudioBuffer<float>& block) { small->process (block, midi, nullptr); });
    // One call with 5000 samples on a chain prepared for 64. The result must match bit for bit, so
    // splitting a long block must not disturb filter state or gain.
    large->process (inOneBlock, midi, nullptr);

    EXPECT_TRUE (sameSamples (inSmallBlocks, inOneBlock));
}

TEST_F (EffectsChainTest, GroupChainsAndBusChainsMatchTheirOwnModulationTargets)
{
    using namespace VLBindingParameter;
    constexpr int group = 2, instrument = 3;
    // The chain is handed a bare pointer to this array, so it is declared outside the loop and
    // outlives every chain.
    const int chainTags[] = { 7, 9 };

    // Each case pairs one chain identity with one modulation value. A group chain takes
    // group-level values for its own group, or for another group if they share a tag; without a
    // shared tag the group index still decides. A chain with group -1 takes instrument-level
    // values whatever their group, and no group-level ones. Position and parameter must match in
    // every case.
    const struct Case
    {
        const char* what;
        int chainGroup;
        bool chainHasTags;
        VLModulationValue value;
        bool reaches;
    } cases[] = {
        { "group chain, same group", 3, false, makeEffectValue (group, LEVEL, 3, 1, 0, 0.0), true },
        { "group chain, other group", 3, false, makeEffectValue (group, LEVEL, 4, 1, 0, 0.0), false },
        { "group chain, instrument level", 3, false, makeEffectValue (instrument, LEVEL, 3, 1, 0, 0.0), false },
        { "group chain, other position", 3, false, makeEffectValue (group, LEVEL, 3, 0, 0, 0.0), false },
        { "group chain, position -1", 3, false, makeEffectValue (group, LEVEL, 3, -1, 0, 0.0), false },
        { "shared tag beats another group", 3, true, makeEffectValue (group, LEVEL, 5, 1, 0, 0.0, { 9 }), true },
        { "no shared tag, same group", 3, true, makeEffectValue (group, LEVEL, 3, 1, 0, 0.0, { 1 }), true },
        { "no shared tag, other group", 3, true, makeEffectValue (group, LEVEL, 5, 1, 0, 0.0, { 1 }), false },
        { "bus chain, any group", -1, false, makeEffectValue (instrument, LEVEL, 6, 1, 0, 0.0), true },
        { "bus chain, group level", -1, false, makeEffectValue (group, LEVEL, -1, 1, 0, 0.0), false },
        { "other parameter", -1, false, makeEffectValue (instrument, FX_MIX, -1, 1, 0, 0.0), false },
    };

    for (const auto& c : cases)
    {
        // Slot 1 holds a gain at 1.0; a matching "set 0" value silences it.
        VLEffectsChain chain (nullptr);
        // The limiter leaves slot 0 null, so the gain is at position 1. This also shows that
        // positions count null slots, as the values in the table target position 1.
        chain.rebuild (makeSettings ({ "type=\"limiter\"", "type=\"gain\" level=\"1\" levelUnit=\"linear\"" }));
        chain.prepare (44100.0, 512, 2, false);
        chain.groupIndex = c.chainGroup;
        chain.tagIds = c.chainHasTags ? chainTags : nullptr;
        chain.tagCount = c.chainHasTags ? 2 : 0;

        auto modulation = std::make_shared<VLModulationData> (8, 2);
        // Every slice gets the same value, so the modulation holds for the whole block.
        for (int slice = 0; slice < 8; ++slice)
            modulation->addValue (slice, c.value);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 1.0f);

        juce::MidiBuffer midi;
        chain.process (buffer, midi, modulation);
        // The last sample is read, with a wide margin below 1.0, so a gain that glides to its new
        // value still has the block to get there.
        const auto reached = buffer.getSample (0, 511) < 0.5f;
        EXPECT_EQ (reached, c.reaches) << c.what;
    }
}

TEST_F (EffectsChainTest, TheDisableWhenNotInUseFlagReachesEveryProcessorIncludingLaterOnes)
{
    VLEffectsChain chain (nullptr);
    chain.rebuild (makeSettings ({ "type=\"gain\"" }));
    // Set after the first rebuild and before the second, so the flag must reach the existing gain
    // at once and also be remembered for the EQ created later.
    chain.setDisableEffectsWhenNotInUse (true);
    EXPECT_TRUE (chain.getProcessor (0)->isDisabledWhenNotInUse());

    chain.rebuild (makeSettings ({ "type=\"gain\"", "type=\"peak\"" }));
    EXPECT_TRUE (chain.getProcessor (0)->isDisabledWhenNotInUse());
    EXPECT_TRUE (chain.getProcessor (1)->isDisabledWhenNotInUse());
}

TEST_F (EffectsChainTest, TheAudioThreadSkipsTheChainInsteadOfWaitingForARebuildOnAnotherThread)
{
    VLEffectsChain chain (nullptr);
    chain.rebuild (makeSettings ({ "type=\"gain\" level=\"0\" levelUnit=\"linear\"" }));
    chain.prepare (44100.0, 64, 2, false);

    std::atomic<bool> holding { false }, release { false };
    std::thread worker ([&]
    {
        // The lock is held by another thread on purpose: a JUCE critical section can be entered
        // again by the thread that owns it, so holding it here would not block process.
        const juce::ScopedLock sl (chain.getLock());
        holding = true;
        while (! release)
            std::this_thread::yield();
    });

    // Waits until the worker really owns the lock. Otherwise process could get in first and
    // silence the buffer.
    while (! holding)
        std::this_thread::yield();

    const auto input = makeNoise (2, 64, 0.5f);
    // The lock is released only after this returns, so a chain that waited for it would hang the
    // test here. Unchanged output, despite a gain of 0, shows that the block was skipped.
    const auto output = run (chain, input);
    release = true;
    worker.join();

    EXPECT_TRUE (sameSamples (output, input));
    EXPECT_EQ (run (chain, input).getMagnitude (0, 64), 0.0f) << "processed again once the lock is free";
}
