/*
 * Checks the velocity page against the processor's live velocity preprocessor. A changed input
 * reaches the preprocessor at once, while the settings are written only by the save and restore
 * buttons. The last test closes the loop by comparing the preprocessor's output with the curve the
 * page draws, looking for yellow pixels where each sample should lie. Values set in code use
 * synchronous notifications, but triggerClick() is asynchronous and needs the message loop pumped
 * before its effect can be read.
 */
#include "ui/browser/settings/VLVelocitySettingsScreen.h"

#include "../VLSettingsScreenTestSupport.h"

using namespace vltest::ui;

namespace
{
using VLVelocitySettingsScreenTest = VLSettingsScreenTest;

/** Where the velocity graph's sample i with output y lands in the screen's picture. */
juce::Point<int> graphPixel (const VLVelocitySettingsScreen& screen, int i, int output)
{
    // The plot is 180 pixels square with a margin of 10 inside the graph, and y is flipped, so
    // output 0 lies at 190 and output 127 at 10. Input 64 with output 64 gives x = 64 * 180 / 127
    // + 10 = 100 in whole numbers and y = 99; the graph's origin (0, 45) moves that to (100, 144).
    const auto origin = screen.graph.getPosition();
    return origin + juce::Point<int> { i * 180 / 127 + 10, (int) ((float) output * -180.0f / 127.0f + 190.0f) };
}
} // namespace

TEST_F (VLVelocitySettingsScreenTest, showsTheProcessorsValuesAndLaysOutTheGraphBesideTheInputs)
{
    // Set before the screen exists, so the inputs must pick the values up while it is built. The
    // upper output is left alone and has to show its default of 127.
    processor.velocityPreprocessor.outLow = 12;
    processor.velocityPreprocessor.drive = -0.25f;
    processor.velocityPreprocessor.random = 5;

    VLVelocitySettingsScreen screen (processor);
    screen.setSize (560, 330);

    EXPECT_DOUBLE_EQ (screen.outLowInput.slider.getValue(), 12.0);
    EXPECT_DOUBLE_EQ (screen.outHighInput.slider.getValue(), 127.0);
    EXPECT_DOUBLE_EQ (screen.driveInput.slider.getValue(), -0.25);
    EXPECT_DOUBLE_EQ (screen.randomInput.slider.getValue(), 5.0);
    EXPECT_EQ (screen.titleLabel.getText(), "MIDI Velocity Settings");
    EXPECT_EQ (screen.titleLabel.getName(), "MIDI Velocity Settings");

    EXPECT_EQ (screen.titleLabel.getBounds(), juce::Rectangle<int> (0, 5, 560, 25));
    // Beside the 200 pixel graph, two 175 pixel columns with gaps of 5 fill the width: 205 to 380
    // and 385 to 560. Rows are 40 high with the same gap, hence 45, 90 and 135, and the save
    // button ends level with the graph at 245.
    EXPECT_EQ (screen.graph.getBounds(), juce::Rectangle<int> (0, 45, 200, 200));
    EXPECT_EQ (screen.outLowInput.getBounds(), juce::Rectangle<int> (205, 45, 175, 40));
    EXPECT_EQ (screen.outHighInput.getBounds(), juce::Rectangle<int> (385, 45, 175, 40));
    EXPECT_EQ (screen.driveInput.getBounds().getY(), 90);
    EXPECT_EQ (screen.randomInput.getBounds().getY(), 135);
    EXPECT_EQ (screen.saveAsDefaultButton.getBounds().getBottom(), 245);

    // The graph plots the processor's curve on whole velocities, with its captions.
    EXPECT_EQ (screen.graph.xLabel, "Input");
    EXPECT_EQ (screen.graph.yLabel, "Output");
    EXPECT_TRUE (screen.graph.title.isEmpty());
    EXPECT_FLOAT_EQ (screen.graph.xMax, 127.0f);
    EXPECT_FLOAT_EQ (screen.graph.yMax, 127.0f);
}

TEST_F (VLVelocitySettingsScreenTest, inputsCarryTheirRangesDecimalsAndResetValues)
{
    VLVelocitySettingsScreen screen (processor);

    const struct { VLNumericInput* input; const char* caption; double low, high; int decimals; double reset; } cases[] = {
        { &screen.outLowInput, "OUT LOW", 0, 127, 0, 0 },
        { &screen.outHighInput, "OUT HIGH", 0, 127, 0, 127 },
        { &screen.compressionInput, "COMPRESSION", -1, 1, 2, 0 },
        { &screen.driveInput, "DRIVE", -1, 1, 2, 0 },
        { &screen.randomInput, "RANDOM", 0, 64, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto& slider = c.input->slider;
        EXPECT_EQ (c.input->caption.getText(), c.caption);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), c.low) << c.caption;
        EXPECT_DOUBLE_EQ (slider.getMaximum(), c.high) << c.caption;
        // An interval of 0 leaves the slider continuous even where it shows no decimals; the
        // fraction is dropped only when the value goes into a whole-number field of the
        // preprocessor.
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.0) << c.caption;
        EXPECT_EQ (slider.getNumDecimalPlacesToDisplay(), c.decimals) << c.caption;
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled()) << c.caption;
        EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), c.reset) << c.caption;
        EXPECT_EQ (c.input->getCaptionHeight(), 20) << c.caption;
        EXPECT_FLOAT_EQ (c.input->caption.getFixedFontHeight(), 20.0f) << c.caption;
    }
}

TEST_F (VLVelocitySettingsScreenTest, typedValuesReachTheLivePreprocessorClampedAndTheSettingsOnlyOnSave)
{
    VLVelocitySettingsScreen screen (processor);
    screen.setSize (560, 330);
    TestWindow window (screen);

    // 200, 1.7 and -4 lie outside their ranges and are held to 127, 1 and 0, while -0.5 passes
    // unchanged.
    typeInto (window, screen.outHighInput.slider, "200");
    typeInto (window, screen.driveInput.slider, "1.7");
    typeInto (window, screen.randomInput.slider, "10.9");
    typeInto (window, screen.outLowInput.slider, "-4");
    typeInto (window, screen.compressionInput.slider, "-0.5");

    const auto& preprocessor = processor.velocityPreprocessor;
    EXPECT_EQ (preprocessor.outHigh.load(), 127);
    EXPECT_FLOAT_EQ (preprocessor.drive.load(), 1.0f);
    // 10.9 is cut to 10, not rounded to 11.
    EXPECT_EQ (preprocessor.random.load(), 10);
    EXPECT_EQ (preprocessor.outLow.load(), 0);
    EXPECT_FLOAT_EQ (preprocessor.compression.load(), -0.5f);

    // Live only: neither the settings nor their file know the values yet.
    for (const auto* key : curveKeys)
    {
        // Looks at the settings object as well as the file, because a value waiting in memory
        // would be written by the next save, whatever caused it.
        EXPECT_FALSE (processor.settings->containsKey (key)) << key;
        EXPECT_FALSE (storedSetting (key).has_value()) << key;
    }

    window.clickOn (screen.saveAsDefaultButton);
    EXPECT_EQ (storedSetting ("velocityPreprocessorOutHigh"), juce::String ("127"));
    // Compared as a number, since the text a float is stored as may vary in form.
    EXPECT_DOUBLE_EQ (storedSetting ("velocityPreprocessorDrive").value_or ("").getDoubleValue(), 1.0);
    EXPECT_EQ (storedSetting ("velocityPreprocessorRandom"), juce::String ("10"));
    EXPECT_DOUBLE_EQ (storedSetting ("velocityPreprocessorCompression").value_or ("").getDoubleValue(), -0.5);
    // Saving this page stores the velocity values only and leaves the MPE keys alone.
    EXPECT_FALSE (storedSetting ("mpeTimbreMax").has_value());
}

TEST_F (VLVelocitySettingsScreenTest, restoringFactorySettingsStoresThemAsTheDefaultsOfTheNextInstance)
{
    {
        VLVelocitySettingsScreen screen (processor);
        screen.outLowInput.setValue (30, juce::sendNotificationSync);
        screen.randomInput.setValue (7, juce::sendNotificationSync);
        screen.saveAsDefaultButton.triggerClick();
        // The click is only posted by triggerClick(), so without pumping the stored value would be
        // read too early.
        vltest::pumpMessagesFor (20);
        ASSERT_EQ (storedSetting ("velocityPreprocessorOutLow"), juce::String ("30"));

        // Changed but not saved, so restoring has to undo a live value as well as the stored 30
        // and 7.
        screen.outHighInput.setValue (90, juce::sendNotificationSync);
        screen.restoreFactoryButton.triggerClick();
        vltest::pumpMessagesFor (20);

        EXPECT_DOUBLE_EQ (screen.outLowInput.slider.getValue(), 0.0);
        EXPECT_DOUBLE_EQ (screen.outHighInput.slider.getValue(), 127.0);
        EXPECT_DOUBLE_EQ (screen.randomInput.slider.getValue(), 0.0);
        EXPECT_EQ (processor.velocityPreprocessor.outLow.load(), 0);
        EXPECT_EQ (processor.velocityPreprocessor.outHigh.load(), 127);
        EXPECT_EQ (processor.velocityPreprocessor.random.load(), 0);
    }

    // The factory values are written over the saved ones, not just shown: the file held 30 a
    // moment ago and must now hold 0.
    EXPECT_EQ (storedSetting ("velocityPreprocessorOutLow"), juce::String ("0"));
    EXPECT_EQ (storedSetting ("velocityPreprocessorOutHigh"), juce::String ("127"));
    EXPECT_EQ (storedSetting ("velocityPreprocessorRandom"), juce::String ("0"));

    // A new instance (a restarted host) starts from them, and a new page shows them.
    VLAudioProcessor restarted;
    // The new processor shares nothing with the old one but the stored settings, so a 30 here
    // would mean that the restore never reached them.
    EXPECT_EQ (restarted.velocityPreprocessor.outLow.load(), 0);
    EXPECT_EQ (restarted.velocityPreprocessor.random.load(), 0);
    VLVelocitySettingsScreen reopened (restarted);
    EXPECT_DOUBLE_EQ (reopened.outLowInput.slider.getValue(), 0.0);
}

TEST_F (VLVelocitySettingsScreenTest, pagesWithTheIdentityAnInvertedRangeAndFullDriveEitherWay)
{
    struct Case
    {
        const char* name;
        int outLow, outHigh;
        float drive;
        std::vector<std::pair<int, int>> samples;   // input velocity, output velocity
    };

    // A lower output above the upper one is allowed and turns the curve over. Full drive bends it
    // without quite reaching the top: +1 lifts 32 to 108 but ends at 126, and -1 lowers 64 to 14
    // and ends at 96.
    const Case cases[] = {
        { "identity", 0, 127, 0.0f, { { 0, 0 }, { 64, 64 }, { 127, 127 } } },
        { "inverted-range", 127, 0, 0.0f, { { 0, 127 }, { 127, 0 } } },
        { "drive-plus-one", 0, 127, 1.0f, { { 32, 108 }, { 64, 125 }, { 127, 126 } } },
        { "drive-minus-one", 0, 127, -1.0f, { { 32, 6 }, { 64, 14 }, { 127, 96 } } },
    };

    for (const auto& c : cases)
    {
        VLVelocitySettingsScreen screen (processor);
        screen.setSize (560, 330);
        // The processor is shared by all cases, so each one sets all three values again; a value
        // left out would carry over from the case before.
        screen.outLowInput.setValue (c.outLow, juce::sendNotificationSync);
        screen.outHighInput.setValue (c.outHigh, juce::sendNotificationSync);
        screen.driveInput.setValue (c.drive, juce::sendNotificationSync);

        const auto image = renderComponent (screen, juce::Colours::black);

        for (const auto& [input, output] : c.samples)
        {
            // Checked before the picture, so a wrong curve can be told from a right curve drawn in
            // the wrong place. Exact outputs also need the random amount to be 0, and no case
            // changes it.
            EXPECT_EQ (processor.velocityPreprocessor.process (input), output) << c.name << " velocity " << input;
            const auto pixel = graphPixel (screen, input, output);
            // Two yellow pixels in a 3 by 3 block are enough, which allows for rounding and soft
            // line edges. For input 32 and output 108 the block is centred on (55, 81).
            EXPECT_GE (countPixels (image, { pixel.x - 1, pixel.y - 1, 3, 3 }, isCurveYellow), 2)
                << c.name << " velocity " << input << " at " << pixel.toString();
        }

        // Saves the very image that was sampled, so the picture shows what the checks saw.
        saveScreenshot (image, "velocity-settings", c.name);
    }
}
