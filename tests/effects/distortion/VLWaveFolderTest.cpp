/*
 * Sends single samples and short noise blocks through a wave folder and checks the folded result,
 * the limits on its attributes and how modulation and setting edits share its two parameters.
 * Processors are built from attribute text and prepared before they process audio. The getters
 * report the values in use, which a modulated block can change and a later block without
 * modulation leaves standing.
 */
#include "VLEffectTestSupport.h"
#include "effects/distortion/VLWaveFolderProcessor.h"
#include "foundation/bindings/VLBindingParameterIds.h"
#include "foundation/ids/VLIds.h"

using namespace vltest;

namespace
{
using WaveFolderTest = EffectTest;

// Folds one value and returns the first channel's result. With more than one channel it also
// checks that the second agrees exactly with the first.
float foldThroughProcessor (VLWaveFolderProcessor& folder, float x, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, 1);

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.setSample (channel, 0, x);

    juce::MidiBuffer midi;
    folder.processBlock (buffer, midi);

    if (numChannels > 1)
    {
        EXPECT_EQ (buffer.getSample (1, 0), buffer.getSample (0, 0));
    }

    return buffer.getSample (0, 0);
}
} // namespace

// The signal, driven when the drive is above 1, folds once at ±threshold and
// is scaled back by the drive.
TEST_F (WaveFolderTest, FoldsOnceAtTheThreshold)
{
    // With drive 4 and threshold 0.5, an input of 0.2 becomes 0.8, folds to 2 · 0.5 - 0.8 = 0.2
    // and is divided by 4 to give 0.05. With the default threshold of 0.25, 0.6 folds to 0.5 - 0.6
    // = -0.1.
    const struct
    {
        const char* attributes;
        float input, expected;
    } cases[] = {
        { "", 0.4f, 0.1f },
        { "", -0.4f, -0.1f },
        { "", 0.6f, -0.1f },            // past 2T: still a single fold
        { "", 0.2f, 0.2f },
        { "", -0.25f, -0.25f },
        { "drive=\"4\" threshold=\"0.5\"", 0.2f, 0.05f },
        { "drive=\"4\" threshold=\"0.5\"", -0.3f, 0.05f },
        { "drive=\"4\" threshold=\"0.5\"", 0.1f, 0.1f },
        { "drive=\"100\" threshold=\"0\"", 0.01f, -0.01f },
        { "threshold=\"1\"", 0.99f, 0.99f },
    };

    for (const auto& c : cases)
    {
        VLWaveFolderProcessor folder (makeSetting (juce::String ("type=\"wave_folder\" ") + c.attributes));
        folder.prepareToPlay (44100.0, 64);
        EXPECT_NEAR (foldThroughProcessor (folder, c.input), c.expected, 1.0e-6f) << c.attributes << ", " << c.input;
        EXPECT_NEAR (foldThroughProcessor (folder, c.input, 1), c.expected, 1.0e-6f) << c.attributes << ", mono";
    }
}

TEST_F (WaveFolderTest, AttributesOutsideTheirRangesClamp)
{
    // Drive is held to 1 to 100 and threshold to 0 to 1. Text that is no number reads as 0, which
    // lifts drive to 1 but leaves threshold at 0.
    const struct
    {
        const char* attributes;
        float drive, threshold;
    } cases[] = {
        { "", 1.0f, 0.25f },
        { "drive=\"0.5\" threshold=\"2\"", 1.0f, 1.0f },
        { "drive=\"500\" threshold=\"-0.5\"", 100.0f, 0.0f },
        { "drive=\"hard\" threshold=\"low\"", 1.0f, 0.0f },
        { "drive=\"7.5\" threshold=\"0.125\"", 7.5f, 0.125f },
    };

    for (const auto& c : cases)
    {
        VLWaveFolderProcessor folder (makeSetting (juce::String ("type=\"wave_folder\" ") + c.attributes));
        EXPECT_FLOAT_EQ (folder.getDrive(), c.drive) << c.attributes;
        EXPECT_FLOAT_EQ (folder.getThreshold(), c.threshold) << c.attributes;
    }
}

// Modulated values are used as they come, except non-finite ones; a setting
// change of one parameter leaves the other's modulated value alone.
TEST_F (WaveFolderTest, ModulationIsUnclampedAndSurvivesAnUnrelatedSettingChange)
{
    using namespace VLBindingParameter;
    auto setting = makeSetting ("type=\"wave_folder\" drive=\"2\" threshold=\"0.5\"");
    VLWaveFolderProcessor folder (setting);
    folder.prepareToPlay (44100.0, 64);

    auto modulation = std::make_shared<VLModulationData> (1, 2);
    // 2 · 125 = 250 lies beyond the 100 that the attribute allows and must be used as it is.
    modulation->addValue (0, makeEffectValue (3, FX_DRIVE, -1, 0, VLModulationMode::multiply, 125.0));
    modulation->addValue (0, makeEffectValue (3, FX_THRESHOLD, -1, 0, VLModulationMode::add,
                                              std::numeric_limits<double>::quiet_NaN()));

    juce::MidiBuffer midi;
    auto buffer = makeNoise (2, 64, 0.5f);
    folder.processBlockWithModulation (buffer, midi, modulation, 3, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (folder.getDrive(), 250.0f);
    EXPECT_FLOAT_EQ (folder.getThreshold(), 0.5f);
    EXPECT_TRUE (allFinite (buffer));

    // The edit comes after the modulated block, so the next block has to take up the new threshold
    // without reloading the drive from its base of 2.
    setting->node.setProperty (VLIds::threshold, 0.3, nullptr);
    buffer = makeNoise (2, 64, 0.5f);
    folder.processBlockWithModulation (buffer, midi, nullptr, 3, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (folder.getDrive(), 250.0f);
    EXPECT_FLOAT_EQ (folder.getThreshold(), 0.3f);

    setting->node.setProperty (VLIds::drive, 3, nullptr);
    // Only the getter matters here, so the buffer is reused as the last call left it. Editing
    // drive itself is what finally replaces the modulated 250.
    folder.processBlockWithModulation (buffer, midi, nullptr, 3, -1, 0, nullptr, 0);
    EXPECT_FLOAT_EQ (folder.getDrive(), 3.0f);
}
