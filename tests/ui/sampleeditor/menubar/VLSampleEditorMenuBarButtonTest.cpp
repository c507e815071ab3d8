#include "ui/sampleeditor/menubar/VLSampleEditorMenuBarButton.h"

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

using namespace vltest::ui;

namespace
{
class VLSampleEditorMenuBarButtonTest : public ::testing::Test
{
protected:
    VLLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
};

/** Well above the button's grey 6F6F6F: the white text and chevron, and their soft edges. */
bool isWhitish (juce::Colour c)      { return c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180; }
} // namespace

TEST_F (VLSampleEditorMenuBarButtonTest, theTextKeepsClearOfTheChevronAtTheRightEnd)
{
    // The look and feel's button font is 0.6 of the height, at most 16: 12 at 20 high, 16 at 30.
    const struct
    {
        const char* name;
        int width, height;
        bool connectedLeft;
        juce::Rectangle<int> text, chevron;
    } cases[] = {
        { "menu bar 20 high", 96, 20, false, { 7, 4, 64, 12 }, { 71, 1, 18, 18 } },
        { "menu bar 30 high", 96, 30, false, { 9, 4, 60, 22 }, { 69, 6, 18, 18 } },
        { "flat left edge", 96, 30, true, { 5, 4, 64, 22 }, { 69, 6, 18, 18 } },
        { "no room for text", 30, 20, false, {}, { 5, 1, 18, 18 } },
    };

    for (const auto& c : cases)
    {
        VLSampleEditorMenuBarButton button ("EDIT");
        button.setConnectedEdges (c.connectedLeft ? juce::Button::ConnectedOnLeft : 0);
        button.setSize (c.width, c.height);
        EXPECT_EQ (button.getTextArea(), c.text) << c.name;
        EXPECT_EQ (button.getChevronArea(), c.chevron) << c.name;
    }
}

TEST_F (VLSampleEditorMenuBarButtonTest, paintsItsColourTheTextAndAWhiteChevron)
{
    struct Case
    {
        const char* name;
        bool enabled, toggledOn;
    };

    const Case cases[] = { { "enabled", true, false }, { "disabled", false, false }, { "toggled-on", true, true } };
    int enabledTextPixels = 0;

    for (const auto& c : cases)
    {
        VLSampleEditorMenuBarButton button ("EDIT");
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff6f6f6f));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2060a0));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggledOn, juce::dontSendNotification);
        button.setSize (96, 30);

        const auto image = renderComponent (button, juce::Colours::black);
        saveScreenshot (image, "menu-bar-button", c.name);

        // The background: the button's colour (or its "on" colour), as the look and feel draws it.
        const auto corner = image.getPixelAt (2, 2);
        if (c.toggledOn)
        {
            EXPECT_GT (corner.getBlue(), corner.getRed() + 40) << c.name;
        }
        else if (c.enabled)
        {
            EXPECT_TRUE (std::abs (corner.getRed() - 0x6f) < 24 && std::abs (corner.getBlue() - 0x6f) < 24)
                << c.name << " " << corner.toString();
        }

        // The chevron: light on the button's colour (dimmed with the rest of a disabled
        // button), inside its square, and nothing right of it.
        const auto chevron = button.getChevronArea();
        const auto lighter = [corner] (juce::Colour p) { return p.getBrightness() > corner.getBrightness() + 0.25f; };
        EXPECT_GT (countPixels (image, chevron, lighter), 10) << c.name;
        EXPECT_EQ (countPixels (image, { chevron.getRight() + 1, 0, 96 - chevron.getRight() - 1, 30 }, lighter), 0) << c.name;

        // The text: white in its own area, half as bright when the button is disabled.
        const auto textPixels = countPixels (image, button.getTextArea(), isWhitish);
        if (juce::String (c.name) == "enabled")
            enabledTextPixels = textPixels;

        if (c.enabled)
        {
            EXPECT_GT (textPixels, 20) << c.name;
        }
        else
        {
            EXPECT_LT (textPixels, enabledTextPixels / 4) << c.name;
        }
    }
}
