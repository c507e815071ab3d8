// The curves a plug-in instance keeps in its host state: the user's defaults from the
// settings, replaced by the state's own values where it carries them, each clamped.

#include "processor/core/VLAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Saves through the same call a host makes and decodes the binary block again, so the tests see
// the attributes as they travel; the result is null when the block holds no XML.
std::unique_ptr<juce::XmlElement> stateOf (VLAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

void loadState (VLAudioProcessor& processor, std::unique_ptr<juce::XmlElement> state)
{
    const juce::URL url ("file:///presets/state.vlpreset");
    // The tree is moved in, so the caller's pointer is empty afterwards. A failed ASSERT leaves
    // this helper alone and not the calling test, which then runs on to its own checks.
    ASSERT_TRUE (processor.fileManager.loadStateFromXML (std::move (state), url, url, {}, "state", {}, 2));
}

TEST (CurveState, TheStateCarriesTheInstancesCurvesAndRestoresThem)
{
    VLAudioProcessor first;
    first.velocityPreprocessor.outLow = 20;
    first.velocityPreprocessor.drive = -0.5f;
    first.velocityPreprocessor.random = 7;
    first.setMpeTimbreMax (0.5f);
    first.setMpePressureSensitivity (30.0f);

    auto state = stateOf (first);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("_velocityPreprocessorOutLow"), 20);
    // 0.5 is exact in binary, so the float can be compared as a double without a tolerance.
    EXPECT_EQ (state->getDoubleAttribute ("_mpeTimbreMax"), 0.5);

    VLAudioProcessor second;
    loadState (second, std::move (state));
    EXPECT_EQ (second.velocityPreprocessor.outLow.load(), 20);
    // Left alone in the first instance, so the factory value must survive the round trip.
    EXPECT_EQ (second.velocityPreprocessor.outHigh.load(), 127);
    EXPECT_EQ (second.velocityPreprocessor.drive.load(), -0.5f);
    EXPECT_EQ (second.velocityPreprocessor.random.load(), 7);
    EXPECT_EQ (second.getMpeTimbreMax(), 0.5f);
    EXPECT_EQ (second.getMpePressureSensitivity(), 30.0f);

    // A preset saved to disk keeps none of them.
    auto preset = second.fileManager.createStateXml (false);
    ASSERT_NE (preset, nullptr);
    EXPECT_FALSE (preset->hasAttribute ("_velocityPreprocessorOutLow"));
    EXPECT_FALSE (preset->hasAttribute ("_mpeTimbreMax"));
}

TEST (CurveState, AStateWithoutCurvesGetsTheUsersDefaultsAndForeignValuesAreClamped)
{
    VLAudioProcessor processor;
    processor.velocityPreprocessor.random = 9;
    processor.setMpeTimbreMin (0.25f);
    // Saving turns these values into the defaults that a state without curve attributes falls back
    // to below.
    ASSERT_TRUE (processor.saveVelocityPreprocessorSettings());
    ASSERT_TRUE (processor.saveMpeSettings());

    // Changed since, as the settings screens do, then a state without curves arrives.
    processor.velocityPreprocessor.random = 0;
    processor.setMpeTimbreMin (0.0f);
    loadState (processor, juce::parseXML ("<Vellichordium><groups/></Vellichordium>"));
    EXPECT_EQ (processor.velocityPreprocessor.random.load(), 9);
    EXPECT_EQ (processor.getMpeTimbreMin(), 0.25f);

    // Out of range on both sides: 70.9 ends at the top of 64, -5 at 0, 3 at 1 and -250 at -100.
    // The lower timbre limit is not in this state, so the saved 0.25 applies.
    loadState (processor, juce::parseXML ("<Vellichordium _velocityPreprocessorRandom='70.9' _velocityPreprocessorOutHigh='-5'"
                                          " _mpeTimbreMax='3' _mpePressureSensitivity='-250'><groups/></Vellichordium>"));
    EXPECT_EQ (processor.velocityPreprocessor.random.load(), 64);
    EXPECT_EQ (processor.velocityPreprocessor.outHigh.load(), 0);
    EXPECT_EQ (processor.getMpeTimbreMax(), 1.0f);
    EXPECT_EQ (processor.getMpePressureSensitivity(), -100.0f);
    EXPECT_EQ (processor.getMpeTimbreMin(), 0.25f);
}
} // namespace
