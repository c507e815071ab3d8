/*
 * Connects five numeric inputs, a graph and two buttons to the velocity preprocessor held by the
 * processor. An edit travels from an input through numericInputValueChanged into the preprocessor,
 * and the graph then redraws by calling the preprocessor itself. showCurrentValues carries values
 * the other way, silently, so that filling the inputs never counts as an edit. Restoring writes
 * the preprocessor first and refreshes the inputs from it. The two buttons also have the processor
 * save the settings; a plain edit does not.
 */
#include "ui/browser/settings/VLVelocitySettingsScreen.h"

#include "processor/core/VLAudioProcessor.h"
#include "ui/browser/settings/VLSettingsScreenStyle.h"

namespace
{
using VLSettingsScreenStyle::InputSpec;

// The bounds of these five specs are repeated as clamps in numericInputValueChanged: 127 for the
// outputs, 64 for random and -1 to 1 for the other two. Widening a range here alone would let the
// input show a value that the preprocessor never receives.
const InputSpec outLowSpec { "OUT LOW", 0.0, 127.0, 0, 0.0, 20 };
const InputSpec outHighSpec { "OUT HIGH", 0.0, 127.0, 0, 127.0, 20 };
const InputSpec compressionSpec { "COMPRESSION", -1.0, 1.0, 2, 0.0, 20 };
const InputSpec driveSpec { "DRIVE", -1.0, 1.0, 2, 0.0, 20 };
const InputSpec randomSpec { "RANDOM", 0.0, 64.0, 0, 0.0, 20 };

/** The slider holds typed values in its range already; the clamp keeps the
    preprocessor's contract whatever reaches it. */
int toWhole (double value, int maximum)
{
    // The cast drops the fraction before the clamp: 63.9 becomes 63, and 130.0 becomes 127 for a
    // maximum of 127.
    return juce::jlimit (0, maximum, (int) value);
}

float toUnit (double value)
{
    return juce::jlimit (-1.0f, 1.0f, (float) value);
}
} // namespace

VLVelocitySettingsScreen::VLVelocitySettingsScreen (VLAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    VLSettingsScreenStyle::configureTitle (titleLabel, "MIDI Velocity Settings");
    addAndMakeVisible (titleLabel);

    const std::pair<VLNumericInput*, const InputSpec*> inputs[] = {
        { &outLowInput, &outLowSpec }, { &outHighInput, &outHighSpec }, { &compressionInput, &compressionSpec },
        { &driveInput, &driveSpec }, { &randomInput, &randomSpec },
    };

    for (const auto& [input, spec] : inputs)
    {
        // Configured before the listener is attached, so nothing the setup does to the input can
        // reach numericInputValueChanged and overwrite the preprocessor.
        VLSettingsScreenStyle::configureInput (*input, *spec);
        input->addListener (this);
        addAndMakeVisible (input);
    }

    showCurrentValues();

    // Whole input velocities: with 128 samples the graph shows exactly the outputs for 0..127.
    auto& preprocessor = processor.velocityPreprocessor;
    // The curve holds a reference and asks the preprocessor anew for each point, so after an edit
    // a repaint is enough and no values need copying into the graph.
    graph.setCurveFunction ([&preprocessor] (float x) { return (float) preprocessor.process ((int) x); });
    graph.xMax = 127.0f;
    graph.yMax = 127.0f;
    graph.xLabel = "Input";
    graph.yLabel = "Output";
    addAndMakeVisible (graph);

    saveAsDefaultButton.setTooltip ("Saves the current velocity preprocessor settings\n"
                                    "so that they are used as default settings when the plugin is started up.");
    // Each edit has already been written to the preprocessor, so there is nothing to gather from
    // the inputs before saving.
    saveAsDefaultButton.onClick = [this] { processor.saveVelocityPreprocessorSettings(); };
    addAndMakeVisible (saveAsDefaultButton);

    restoreFactoryButton.setTooltip ("Resets the velocity preprocessor settings to their factory defaults.");
    restoreFactoryButton.onClick = [this] { restoreFactorySettings(); };
    addAndMakeVisible (restoreFactoryButton);
}

void VLVelocitySettingsScreen::showCurrentValues()
{
    const auto& preprocessor = processor.velocityPreprocessor;
    outLowInput.setValue (preprocessor.outLow.load(), juce::dontSendNotification);
    outHighInput.setValue (preprocessor.outHigh.load(), juce::dontSendNotification);
    compressionInput.setValue (preprocessor.compression.load(), juce::dontSendNotification);
    driveInput.setValue (preprocessor.drive.load(), juce::dontSendNotification);
    randomInput.setValue (preprocessor.random.load(), juce::dontSendNotification);
}

void VLVelocitySettingsScreen::restoreFactorySettings()
{
    auto& preprocessor = processor.velocityPreprocessor;
    // The preprocessor must be set before showCurrentValues, which reads from it. As that call
    // sends no notifications, numericInputValueChanged does not run, and the graph has to be
    // repainted here.
    preprocessor.outLow = 0;
    preprocessor.outHigh = 127;
    preprocessor.compression = 0.0f;
    preprocessor.drive = 0.0f;
    preprocessor.random = 0;

    showCurrentValues();
    graph.repaint();
    processor.saveVelocityPreprocessorSettings();
}

void VLVelocitySettingsScreen::numericInputValueChanged (VLNumericInput* input, double value)
{
    auto& preprocessor = processor.velocityPreprocessor;

    // The sender is recognised by its address. An input that is none of the five changes nothing
    // and causes no repaint.
    if (input == &outLowInput)
        preprocessor.outLow = toWhole (value, 127);
    else if (input == &outHighInput)
        preprocessor.outHigh = toWhole (value, 127);
    else if (input == &compressionInput)
        preprocessor.compression = toUnit (value);
    else if (input == &driveInput)
        preprocessor.drive = toUnit (value);
    else if (input == &randomInput)
        preprocessor.random = toWhole (value, 64);
    else
        return;

    graph.repaint();
}

void VLVelocitySettingsScreen::resized()
{
    using juce::FlexBox;
    using juce::FlexItem;
    using Margin = FlexItem::Margin;

    // Gives both components equal widths with a 5 pixel gap: a row 305 wide yields 150 each.
    auto pairRow = [&] (juce::Component& left, juce::Component& right)
    {
        auto row = makeBox (FlexBox::Direction::row);
        row.items.add (FlexItem (left).withFlex (1.0f));
        row.items.add (FlexItem (right).withFlex (1.0f).withMargin (Margin (0, 0, 0, 5)));
        return row;
    };

    // The nested boxes need names: a FlexItem only points to its FlexBox, so each must stay alive
    // until performLayout at the end.
    auto outputRow = pairRow (outLowInput, outHighInput);
    auto shapeRow = pairRow (compressionInput, driveInput);
    auto buttonRow = pairRow (saveAsDefaultButton, restoreFactoryButton);

    auto randomRow = makeBox (FlexBox::Direction::row);
    randomRow.items.add (FlexItem().withFlex (1.0f));
    randomRow.items.add (FlexItem (randomInput).withFlex (1.0f).withWidth (100.0f));
    randomRow.items.add (FlexItem().withFlex (1.0f));

    auto right = makeBox (FlexBox::Direction::column);
    right.items.add (FlexItem (outputRow).withHeight (40.0f).withMargin (Margin (0, 0, 5, 0)));
    right.items.add (FlexItem (shapeRow).withHeight (40.0f).withMargin (Margin (0, 0, 5, 0)));
    right.items.add (FlexItem (randomRow).withHeight (40.0f).withMargin (Margin (0, 0, 5, 0)));
    // Takes up the slack so that the buttons sit at the bottom. Of 200 pixels, three rows use 3 x
    // 45 = 135, the buttons 40 and this item's margin 5, which leaves it 20.
    right.items.add (FlexItem().withFlex (1.0f).withMargin (Margin (0, 0, 5, 0)));
    right.items.add (FlexItem (buttonRow).withHeight (40.0f));

    auto left = makeBox (FlexBox::Direction::column);
    left.items.add (FlexItem (graph).withHeight (200.0f));
    left.items.add (FlexItem().withFlex (1.0f));

    auto body = makeBox (FlexBox::Direction::row);
    body.items.add (FlexItem (left).withWidth (200.0f));
    body.items.add (FlexItem (right).withFlex (1.0f).withHeight (200.0f).withMargin (Margin (0, 0, 0, 5)));

    auto outer = makeBox (FlexBox::Direction::column);
    outer.items.add (titleItem (titleLabel, 15.0f));
    outer.items.add (FlexItem (body).withFlex (1.0f).withMargin (Margin (0, 0, 5, 0)));
    outer.performLayout (getLocalBounds());
}
