/*
 * Checks how a label element turns the properties of its node into text, font, colour,
 * justification and orientation, and which of them it follows later. Most tests build the element
 * directly through a small holder that sets the node, applies it once and then sets the bounds;
 * one goes through a whole tab on a test screen. Afterwards they change the holder's node and look
 * at the label again. Changes on the test's own thread show at once, those from another thread
 * after messages are pumped. The last test paints all combinations of orientation and alignment on
 * one sheet and measures where the text lies.
 */
#include "ui/performance/elements/VLLabelUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <thread>

using namespace vltest::ui;

namespace
{
// The properties are set without an undo manager. Copies of the returned tree share its data,
// which lets a test change the node behind an element that is already built.
juce::ValueTree labelNode (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
{
    juce::ValueTree result (VLIds::label);

    for (const auto& [name, value] : properties)
        result.setProperty (name, value, nullptr);

    return result;
}

/** A label element set up from its node as the tab's builder does. */
class BuiltLabel
{
public:
    explicit BuiltLabel (juce::ValueTree labelNodeToUse, juce::Rectangle<int> bounds = { 0, 0, 120, 30 })
        : node (std::move (labelNodeToUse))
    {
        // The node must be set before applyNodeOnce, which reads it. The bounds come last, so a
        // font size that depended on the element's height would show up in the tests.
        element.setState (node);
        element.applyNodeOnce();
        element.setBounds (bounds);
    }

    // The element keeps the address of this flag, so the flag is declared before it and destroyed
    // after it.
    bool showBoundingBoxes = false;
    juce::ValueTree node;
    VLLabelUIElement element { &showBoundingBoxes };
};

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class VLLabelUIElementTest : public VLPerformanceTest
{
};

// Picks out light text on the screenshot backdrop. The alpha test leaves out fully transparent
// pixels whatever their colour.
auto isBright()
{
    return [] (juce::Colour c) { return c.getAlpha() > 0 && c.getBrightness() > 0.5f; };
}
} // namespace

TEST_F (VLLabelUIElementTest, TheTabBuildsALabelFromATextAloneWithTheDefaultLook)
{
    VLAudioProcessor processor;
    juce::ValueTree tab (VLIds::tab);
    // Text and bounds are all the node gives, so the font, colour, justification and orientation
    // checked below are defaults.
    tab.appendChild (labelNode ({ { VLIds::text, "Hello" }, { VLIds::x, 10 }, { VLIds::y, 20 }, { VLIds::width, 100 }, { VLIds::height, 40 } }), nullptr);
    // The tab is added before the screen is made, so that the panel finds it when it is built.
    processor.instrument.uiTree.appendChild (tab, nullptr);
    vltest::panel::TestScreen screen (processor);
    screen.setSize (800, 500);     // narrower than 812: scale 1

    const auto& elements = screen.view.getTab()->getElements();
    ASSERT_EQ (elements.size(), 1u);
    auto* element = dynamic_cast<VLLabelUIElement*> (elements[0].get());
    ASSERT_NE (element, nullptr);
    auto& label = element->getLabel();

    EXPECT_EQ (element->getKind(), 3);
    EXPECT_TRUE (element->isVisible());
    EXPECT_EQ (element->getBounds(), juce::Rectangle<int> (10, 20, 100, 40));
    // Relative to the element: the label fills it, so the origin is (0, 0) and not (10, 20).
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 100, 40));
    EXPECT_EQ (label.getText(), "Hello");
    EXPECT_EQ (label.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getFontWeight(), VLLabel::regular);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    EXPECT_EQ (label.getOrientation(), VLLabel::horizontal);

    // Passive: clicks reach whatever lies beneath.
    bool childrenIntercept = true, selfIntercepts = true;
    element->getInterceptsMouseClicks (selfIntercepts, childrenIntercept);
    EXPECT_FALSE (selfIntercepts);
    EXPECT_FALSE (childrenIntercept);
}

TEST_F (VLLabelUIElementTest, VisibleAndEnabledAreHiddenOrDisabledOnlyByTheExactTextFalse)
{
    struct Case { juce::var value; bool on; };
    // The number 0, the text "0", "no" and "False" all leave the label on; just the lower-case
    // text "false" turns it off.
    const Case cases[] = { { "false", false }, { "0", true }, { 0, true }, { "no", true }, { "False", true }, { "", true }, { "true", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        // Visibility, unlike "enabled", is already applied when the element is built from its
        // node.
        BuiltLabel built (labelNode ({ { VLIds::visible, c.value } }));
        EXPECT_EQ (built.element.isVisible(), c.on);

        // "enabled" is applied from its first change on.
        built.node.setProperty (VLIds::enabled, c.value, nullptr);
        EXPECT_EQ (built.element.isEnabled(), c.on);
    }

    // A label built disabled by its node starts enabled.
    BuiltLabel built (labelNode ({ { VLIds::enabled, "false" } }));
    // The value in the node is "false" from the beginning, so there has been no change to trigger
    // it.
    EXPECT_TRUE (built.element.isEnabled());
}

TEST_F (VLLabelUIElementTest, OrientationKeywordsAreCaseSensitive)
{
    // "vertical" means the same as "vertical_up". An unknown word, or a known one in other letter
    // case, falls back to horizontal.
    const std::pair<const char*, int> cases[] = {
        { "horizontal", VLLabel::horizontal }, { "vertical", VLLabel::readsUpward }, { "vertical_up", VLLabel::readsUpward },
        { "vertical_down", VLLabel::readsDownward }, { "Vertical", VLLabel::horizontal }, { "VERTICAL_DOWN", VLLabel::horizontal },
        { "up", VLLabel::horizontal },
    };

    for (const auto& [keyword, orientation] : cases)
    {
        BuiltLabel built (labelNode ({ { VLIds::orientation, keyword } }));
        EXPECT_EQ (built.element.getLabel().getOrientation(), orientation) << keyword;
    }
}

TEST_F (VLLabelUIElementTest, AlignmentKeywordsGiveTheJustification)
{
    using J = juce::Justification;
    struct Case { const char* hAlign; const char* vAlign; int expected; };
    // Each axis is worked out separately, and a missing or unknown keyword centres that axis.
    // "left" without a vertical keyword gives left (1) plus vertically centred (32) = 33; "Left"
    // and "Top" are both unknown because of their capitals and give 4 + 32 = 36.
    const Case cases[] = {
        { "left", nullptr, J::centredLeft },     // 33
        { "right", "top", J::topRight },
        { nullptr, "bottom", J::centredBottom },
        { "Left", "Top", J::centred },
        { "middle", "", J::centred },
    };

    for (const auto& c : cases)
    {
        auto node = labelNode ({});

        // A null keyword leaves the property out, which is a different case from an unknown word.
        if (c.hAlign != nullptr)  node.setProperty (VLIds::hAlign, c.hAlign, nullptr);
        if (c.vAlign != nullptr)  node.setProperty (VLIds::vAlign, c.vAlign, nullptr);

        BuiltLabel built (node);
        EXPECT_EQ (built.element.getLabel().getJustificationType().getFlags(), c.expected) << node.toXmlString();
    }

}

TEST_F (VLLabelUIElementTest, TheTextSizeIsTheFontHeightWhateverTheElementsHeight)
{
    // Three heights, smaller and larger than the text, show that the element's height neither
    // shrinks nor enlarges the font.
    for (const auto height : { 10, 30, 200 })
    {
        BuiltLabel sized (labelNode ({ { VLIds::textSize, 18 } }), { 0, 0, 100, height });
        EXPECT_FLOAT_EQ (sized.element.getLabel().getFont().getHeight(), 18.0f) << height;
        EXPECT_FLOAT_EQ (sized.element.getFontSize(), 18.0f);

        BuiltLabel plain (labelNode ({ { VLIds::textSize, "" } }), { 0, 0, 100, height });
        EXPECT_FLOAT_EQ (plain.element.getLabel().getFont().getHeight(), 12.0f) << height;
    }
}

TEST_F (VLLabelUIElementTest, OnlyTextVisibleAndEnabledFollowTheNode)
{
    // Colours are written with alpha first, so "#FF00FF00" is opaque green.
    BuiltLabel built (labelNode ({ { VLIds::text, "one" }, { VLIds::textColor, "#FF00FF00" }, { VLIds::tooltip, "tip" } }));
    auto& label = built.element.getLabel();
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
    EXPECT_EQ (label.getTooltip(), "tip");

    // Six properties change, but text and visibility are the two that reach the label; the other
    // four were read once at build time and keep their first values.
    built.node.setProperty (VLIds::text, "two", nullptr);
    built.node.setProperty (VLIds::visible, "false", nullptr);
    built.node.setProperty (VLIds::textColor, "#FFFF0000", nullptr);
    built.node.setProperty (VLIds::textSize, 30, nullptr);
    built.node.setProperty (VLIds::orientation, "vertical", nullptr);
    built.node.setProperty (VLIds::tooltip, "other", nullptr);

    // Read without pumping messages: a change made on this thread is applied inside setProperty.
    EXPECT_EQ (label.getText(), "two");
    EXPECT_FALSE (built.element.isVisible());
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getOrientation(), VLLabel::horizontal);
    EXPECT_EQ (label.getTooltip(), "tip");
}

TEST_F (VLLabelUIElementTest, ChangesFromAnotherThreadReachTheLabelOnTheMessageThread)
{
    BuiltLabel built (labelNode ({ { VLIds::text, "one" } }));
    auto& label = built.element.getLabel();

    std::thread ([&] {
        built.node.setProperty (VLIds::text, "two", nullptr);
        built.node.setProperty (VLIds::enabled, "false", nullptr);
    }).join();

    // The thread has finished, so the old text shows that the change is held back for the message
    // thread and not applied on the writing one.
    EXPECT_EQ (label.getText(), "one");
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return label.getText() == "two"; }));
    // The loop waits for the text alone, so the disabled state has to be in place by the time the
    // text arrives.
    EXPECT_FALSE (built.element.isEnabled());
}

TEST_F (VLLabelUIElementTest, ScreenshotsOfEveryOrientationAndAlignment)
{
    const char* orientations[] = { "horizontal", "vertical_up", "vertical_down" };
    const char* hAligns[] = { "left", "centre", "right" };
    const char* vAligns[] = { "top", "centre", "bottom" };
    constexpr int cell = 90;

    juce::Component sheet;
    // Nine columns, three for each orientation, and three rows for the vertical alignments: 810 x
    // 270 pixels.
    sheet.setSize (cell * 9, cell * 3);
    // The sheet does not own its children. The labels are declared after it and destroyed first,
    // and a JUCE component leaves its parent when it is destroyed. The pointers also keep each
    // holder in place, as its element stores the address of a member.
    std::vector<std::unique_ptr<BuiltLabel>> labels;

    for (int o = 0; o < 3; ++o)
        for (int h = 0; h < 3; ++h)
            for (int v = 0; v < 3; ++v)
            {
                auto node = labelNode ({ { VLIds::text, "Vellum" }, { VLIds::orientation, orientations[o] }, { VLIds::hAlign, hAligns[h] },
                                         { VLIds::vAlign, vAligns[v] }, { VLIds::textColor, "#FFFFFFFF" }, { VLIds::textSize, 16 } });
                // The column is o * 3 + h and the row is v. For o = 1, h = 2, v = 0 the cell
                // starts at (450, 0), and the label lies at (452, 2) with 86 x 86 pixels, leaving
                // a gap of 4 between neighbours.
                labels.push_back (std::make_unique<BuiltLabel> (node, juce::Rectangle<int> ((o * 3 + h) * cell, v * cell, cell, cell).reduced (2)));
                sheet.addAndMakeVisible (labels.back()->element);
            }

    const auto picture = renderComponent (sheet, screenshotBackdrop);
    saveScreenshot (picture, "performance-elements", "labels-orientations-alignments");

    // Horizontal text is wider than high; turned text is higher than wide.
    for (int o = 0; o < 3; ++o)
    {
        // The middle cell of each group of three columns, where both alignments are centred; for
        // the last orientation it starts at x = 2 * 3 * 90 + 90 = 630.
        const auto textBounds = boundsOfPixels (picture.getClippedImage ({ o * 3 * cell + cell, cell, cell, cell }), isBright());
        SCOPED_TRACE (orientations[o]);
        ASSERT_FALSE (textBounds.isEmpty());
        // One comparison serves all three: it must hold for the horizontal text and fail for the
        // two turned ones.
        EXPECT_EQ (textBounds.getWidth() > textBounds.getHeight(), o == 0);
    }

    // Left-aligned horizontal text at the top starts at the left edge; right-aligned at the bottom ends at the right edge.
    const auto topLeft = boundsOfPixels (picture.getClippedImage ({ 0, 0, cell, cell }), isBright());
    // Column 2 and row 2 of the horizontal group. The bounds found count from the cell's own
    // corner, so the limits below are 80 and 75 out of 90, which leaves room for the inset and the
    // label's border.
    const auto bottomRight = boundsOfPixels (picture.getClippedImage ({ 2 * cell, 2 * cell, cell, cell }), isBright());
    EXPECT_LT (topLeft.getX(), 10);
    EXPECT_LT (topLeft.getY(), 15);
    EXPECT_GT (bottomRight.getRight(), cell - 10);
    EXPECT_GT (bottomRight.getBottom(), cell - 15);
}
