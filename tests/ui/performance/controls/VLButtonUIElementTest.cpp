/*
 * Drives a button element with simulated clicks, node edits, undo and rendering, and checks that
 * its node, its shown face and the undo history agree. A test builds a ValueTree node with a child
 * per state, hands it to the fixture's build, and then acts on the element or on the node.
 * ValueTree variables are handles to shared data, so a write by the button shows in the test's
 * node and a write by the test reaches the button. Where only clicks should count, the history is
 * cleared after building, because filling in a missing value is an undoable step itself.
 */
#include "ui/performance/controls/VLButtonUIElement.h"

#include "foundation/ids/VLIds.h"
#include "processor/core/VLAudioProcessor.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <thread>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;
using vltest::panel::elementNode;

/** A button node with one state per name. */
juce::ValueTree buttonNode (const Properties& properties, std::initializer_list<const char*> stateNames)
{
    auto result = elementNode (VLIds::button, properties);

    // The children keep the order of the names, so a state's value is its position: with "Low",
    // "Mid", "High" the value 2 means "High". No undo manager is passed, which keeps the setup out
    // of the history.
    for (const auto* name : stateNames)
        result.appendChild (elementNode (VLIds::state, { { VLIds::name, name } }), nullptr);

    return result;
}

/** Red, green and blue within a rounding step or two. */
void expectColourNear (juce::Colour actual, juce::uint32 expectedArgb)
{
    const juce::Colour expected (expectedArgb);
    // The failure text carries the whole colour, so one failing channel still shows the other two.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << actual.toString();
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << actual.toString();
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << actual.toString();
}

// These modifiers stand for the whole state of the press, so the left button has to be in them
// along with Shift.
const juce::ModifierKeys shiftPress (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Holds what a button works with and keeps every built button alive until the test ends.
class VLButtonUIElementTest : public VLPerformanceTest
{
protected:
    VLButtonUIElementTest()
    {
        // The nodes name their images without a path, such as "main.png". With the preset folder
        // set to the temp folder, those names lead to the files writePng makes.
        processor.fileManager.presetFolder = temp.getFolder();
    }

    ~VLButtonUIElementTest() override
    {
        // The current modifiers are static in JUCE, so a Shift left pressed by one test would
        // carry over into the next.
        juce::ModifierKeys::currentModifiers = {};
    }

    // The returned reference stays valid when more buttons are built: the vector may move its
    // pointers as it grows, but not the buttons themselves. The bounds give the element an area to
    // click and to draw.
    VLButtonUIElement& build (const juce::ValueTree& node)
    {
        buttons.push_back (std::make_unique<VLButtonUIElement> (&undoManager, processor.fileManager, node, &showBoxes));
        buttons.back()->setBounds (0, 0, 80, 30);
        return *buttons.back();
    }

    void writePng (const juce::String& name, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        image.clear (image.getBounds(), colour);
        // ASSERT_TRUE returns from the function it stands in, so it needs a void function, and a
        // failure here ends this helper but not the calling test.
        ASSERT_TRUE (vltest::panel::writePng (image, temp.getChildFile (name)));
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // buttons go before the flag, the undo manager and the processor they were given.
    vltest::ScopedTempFolder temp;
    VLAudioProcessor processor;
    juce::UndoManager undoManager;
    bool showBoxes = false;
    std::vector<std::unique_ptr<VLButtonUIElement>> buttons;
};
} // namespace

TEST_F (VLButtonUIElementTest, AClickStepsForwardAndAShiftPressStepsBackOnce)
{
    auto node = buttonNode ({ { VLIds::value, 2 } }, { "Low", "Mid", "High" });
    auto& button = build (node);
    TestWindow window (button);
    EXPECT_EQ (button.getKind(), 2);
    EXPECT_EQ (button.getTextButton().getButtonText(), "High");

    // The button stands on the last of three states, so the step forward wraps from 2 to 0.
    window.clickOn (button.getTextButton());
    EXPECT_EQ ((int) node[VLIds::value], 0);
    EXPECT_EQ (button.getTextButton().getButtonText(), "Low");

    // The press moves back at once; the click completing it adds nothing.
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    // Stepping back from 0 wraps the other way, to 2. The value is read between press and release
    // to show which of them steps: had the release stepped forward as well, it would be 0 again.
    window.mouseDown (centre, shiftPress);
    EXPECT_EQ ((int) node[VLIds::value], 2);
    window.mouseUp (centre);
    EXPECT_EQ ((int) node[VLIds::value], 2);
    EXPECT_EQ (button.getTextButton().getButtonText(), "High");
    juce::ModifierKeys::currentModifiers = {};

    // One state: the click writes the value it already has, which records nothing.
    auto single = buttonNode ({ { VLIds::value, 0 } }, { "Only" });
    auto& singleButton = build (single);
    TestWindow singleWindow (singleButton);
    // Cleared after the build, so that canUndo answers for the click alone.
    undoManager.clearUndoHistory();
    singleWindow.clickOn (singleButton.getTextButton());
    EXPECT_EQ ((int) single[VLIds::value], 0);
    EXPECT_FALSE (undoManager.canUndo());
}

// An UndoManager adds actions to the current transaction until a new one is begun. The clicks can
// be undone one by one only if the button begins a transaction for each.
TEST_F (VLButtonUIElementTest, EachClickIsOneUndoStepAndUndoShowsThePreviousState)
{
    auto node = buttonNode ({ { VLIds::value, 0 } }, { "A", "B", "C" });
    auto& button = build (node);
    TestWindow window (button);
    undoManager.clearUndoHistory();

    window.clickOn (button.getTextButton());
    window.clickOn (button.getTextButton());
    EXPECT_EQ ((int) node[VLIds::value], 2);

    // Two clicks went from 0 over 1 to 2. Had they shared a transaction, this undo would give 0
    // instead of 1.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ ((int) node[VLIds::value], 1);
    // The undo changes the node alone, so the button has to pick the state up from there.
    EXPECT_EQ (button.getCurrentState(), 1);
    EXPECT_EQ (button.getTextButton().getButtonText(), "B");

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (button.getTextButton().getButtonText(), "A");
    EXPECT_FALSE (undoManager.canUndo());

    // Following the undo wrote nothing: the history still redoes both clicks.
    ASSERT_TRUE (undoManager.redo());
    // A new action drops the steps that can be redone, so a second redo works only if none came in
    // after the undos.
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (button.getTextButton().getButtonText(), "C");
    EXPECT_FALSE (undoManager.canRedo());
}

TEST_F (VLButtonUIElementTest, ANodeWithoutValueGetsZeroAsOneUndoableStepWhenBuilt)
{
    auto node = buttonNode ({}, { "Off", "On" });
    int valueChanges = 0;

    struct Counter : juce::ValueTree::Listener
    {
        explicit Counter (int& countToUse) : count (countToUse) {}
        // The comparison adds 1 for the value and 0 for other properties. Removing a property
        // calls this too, so an undo that takes the value away is counted.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override  { count += property == VLIds::value; }
        int& count;
    } counter (valueChanges);

    // Registered before the build, or the write made while the button is constructed would be
    // missed.
    node.addListener (&counter);
    auto& button = build (node);

    // Checked on its own because a missing property also reads as 0 when cast to int.
    EXPECT_TRUE (node.hasProperty (VLIds::value));
    EXPECT_EQ (node[VLIds::value], juce::var (0));
    EXPECT_EQ (valueChanges, 1);

    // Undone, the value is gone again and stays gone: the button writes nothing back.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_FALSE (node.hasProperty (VLIds::value));
    EXPECT_EQ (button.getTextButton().getButtonText(), "Off");
    EXPECT_FALSE (undoManager.canUndo());
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (node[VLIds::value], juce::var (0));
    // One change from the build, one from the undo and one from the redo. A button that wrote the
    // value back after the undo would make it more.
    EXPECT_EQ (valueChanges, 3);

    // A value the node already holds, in any form, is not written again.
    undoManager.clearUndoHistory();
    // The text "1" counts as a value. Replacing it with the integer 1 would leave an undo step.
    build (buttonNode ({ { VLIds::value, "1" } }, { "Off", "On" }));
    EXPECT_FALSE (undoManager.canUndo());
    // The counter is destroyed before the node, which would otherwise keep a dangling listener.
    node.removeListener (&counter);
}

TEST_F (VLButtonUIElementTest, AValueOutsideTheStatesLeavesTheDisplayAsItIs)
{
    // Built with 7 of two states: nothing shows, the node keeps 7, and the next click writes 1.
    auto node = buttonNode ({ { VLIds::value, 7 } }, { "Off", "On" });
    auto& button = build (node);
    TestWindow window (button);
    EXPECT_EQ (button.getTextButton().getButtonText(), "");
    EXPECT_EQ (button.getCurrentState(), 0);
    EXPECT_EQ ((int) node[VLIds::value], 7);

    // The step starts from the button's own state, 0, and gives 0 + 1 = 1. Counted from the node's
    // 7 it would wrap to 0, since 8 is a multiple of the two states.
    window.clickOn (button.getTextButton());
    EXPECT_EQ ((int) node[VLIds::value], 1);
    EXPECT_EQ (button.getTextButton().getButtonText(), "On");

    // One below the first state, one past the last of two, and one far out. The button stays on
    // "On", the last valid state it showed.
    for (const juce::var& value : { juce::var (-1), juce::var (2), juce::var (99) })
    {
        node.setProperty (VLIds::value, value, nullptr);
        EXPECT_EQ (button.getTextButton().getButtonText(), "On") << value.toString();
        EXPECT_EQ (button.getCurrentState(), 1);
    }

    // Without states the button shows nothing, and neither a click nor a Shift-press writes.
    auto empty = buttonNode ({ { VLIds::value, 0 } }, {});
    auto& emptyButton = build (empty);
    TestWindow emptyWindow (emptyButton);
    undoManager.clearUndoHistory();
    EXPECT_EQ (emptyButton.getTextButton().getButtonText(), "");
    // Both directions are tried because they act at different moments, the plain click on its
    // completion and the Shift-press on the press. With no states there is no count to wrap by.
    emptyWindow.clickOn (emptyButton.getTextButton());
    emptyWindow.clickOn (emptyButton.getTextButton(), shiftPress);
    EXPECT_EQ ((int) empty[VLIds::value], 0);
    EXPECT_FALSE (undoManager.canUndo());
}

TEST_F (VLButtonUIElementTest, TheStyleIsReadOnceAndCaseSensitively)
{
    struct Case { juce::var style; bool textShown, imageShown; };
    // The void var in the first row means no style property at all, which shows the text face. The
    // empty string in the last row is a style that matches neither word, so no face shows.
    const Case cases[] = { { {}, true, false }, { "text", true, false }, { "image", false, true },
                           { "Image", false, false }, { "TEXT", false, false }, { "", false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style.toString());
        auto node = buttonNode ({}, { "One" });

        if (! c.style.isVoid())
            node.setProperty (VLIds::style, c.style, nullptr);

        auto& button = build (node);
        EXPECT_EQ (button.getTextButton().isVisible(), c.textShown);
        EXPECT_EQ (button.getImageButton().isVisible(), c.imageShown);

        // Picked to turn the text face around if the button followed it: a shown one would hide, a
        // hidden one would appear.
        node.setProperty (VLIds::style, c.textShown ? "image" : "text", nullptr);
        EXPECT_EQ (button.getTextButton().isVisible(), c.textShown);
    }

    // Nothing shown, nothing to click: presses on the element reach what lies beneath.
    auto& hidden = build (buttonNode ({ { VLIds::style, "Image" } }, { "One" }));
    hidden.setVisible (true);
    // The element was made visible first because getComponentAt finds nothing in an invisible
    // component, and the check would then prove nothing.
    EXPECT_EQ (hidden.getComponentAt (10, 10), nullptr);
}

TEST_F (VLButtonUIElementTest, ImageFacesFallBackAndFadeByTheOpacityTable)
{
    // Each picture is one flat colour, so a single pixel tells which of them was drawn.
    writePng ("main.png", juce::Colour (0xffff0000));
    writePng ("hover.png", juce::Colour (0xff00ff00));
    writePng ("click.png", juce::Colour (0xff0000ff));
    writePng ("on.png", juce::Colour (0xffffff00));

    // Pixels over black: the darkening overlay leaves 0xb3 of 0xff, half opacity 0x80.
    struct Case { const char* hover; const char* click; juce::uint32 over, down; };
    // Without a hover image the main one is darkened, and without a click image the hover face is
    // drawn at half opacity. With neither, red 0xff becomes 0xb3 under the mouse and half of that,
    // 0x5a, when pressed.
    const Case cases[] = {
        { "hover.png", "click.png", 0xff00ff00, 0xff0000ff },
        { "hover.png", "", 0xff00ff00, 0xff008000 },
        { "", "click.png", 0xffb30000, 0xff0000ff },
        { "", "", 0xffb30000, 0xff5a0000 },
    };

    const auto centreOf = [] (VLButtonUIElement& button)
    {
        // Black behind the button turns opacity into a plain channel value. The centre is read
        // because a square picture need not reach the edges of an 80 by 30 button.
        const auto picture = renderComponent (button, juce::Colours::black);
        return picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hover) + " / " + c.click);
        auto node = buttonNode ({ { VLIds::style, "image" }, { VLIds::mainImage, "main.png" },
                                  { VLIds::hoverImage, c.hover }, { VLIds::clickImage, c.click } }, { "One" });
        auto& button = build (node);
        auto& face = button.getImageButton();

        expectColourNear (centreOf (button), 0xffff0000);
        // The state is set on the face itself, without mouse events, so no click happens along the
        // way.
        face.setState (juce::Button::buttonOver);
        expectColourNear (centreOf (button), c.over);
        face.setState (juce::Button::buttonDown);
        expectColourNear (centreOf (button), c.down);
    }

    // A state's own image comes first; a state with only a name shows the element's.
    auto node = buttonNode ({ { VLIds::style, "image" }, { VLIds::mainImage, "main.png" }, { VLIds::value, 1 } }, { "Off" });
    // Added by hand because buttonNode gives its states a name and nothing else.
    node.appendChild (elementNode (VLIds::state, { { VLIds::mainImage, "on.png" } }), nullptr);
    auto& button = build (node);
    expectColourNear (centreOf (button), 0xffffff00);
    node.setProperty (VLIds::value, 0, nullptr);
    expectColourNear (centreOf (button), 0xffff0000);

    // Disabled, the face draws at the disabled opacity (0.5 unless the node gives one).
    for (const auto& [disabledOpacity, red] : { std::pair<juce::var, int> { {}, 0x80 }, { 0.2, 0x33 } })
    {
        auto faded = buttonNode ({ { VLIds::style, "image" }, { VLIds::mainImage, "main.png" }, { VLIds::enabled, false } }, { "One" });

        if (! disabledOpacity.isVoid())
            faded.setProperty (VLIds::disabledOpacity, disabledOpacity, nullptr);

        auto& fadedButton = build (faded);
        EXPECT_FALSE (fadedButton.isEnabled());
        // Over black the red that is left is the opacity times 0xff: 0.5 gives 0x80 and 0.2 gives
        // 0x33.
        EXPECT_NEAR (centreOf (fadedButton).getRed(), red, 2);
    }
}

TEST_F (VLButtonUIElementTest, ADisabledButtonTakesNeitherClicksNorShiftPresses)
{
    // The flag is the text "false", the form an attribute read from a file has, and it must count
    // as disabled.
    auto node = buttonNode ({ { VLIds::value, 0 }, { VLIds::enabled, "false" } }, { "A", "B", "C" });
    auto& button = build (node);
    TestWindow window (button);
    undoManager.clearUndoHistory();

    window.clickOn (button.getTextButton());
    window.clickOn (button.getTextButton(), shiftPress);
    // Released here so that the click after enabling steps forward to 1 and not back to 2.
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ ((int) node[VLIds::value], 0);
    // The value alone could mislead: if both presses got through, it would go from 0 to 1 and back
    // to 0. The empty history rules that out.
    EXPECT_FALSE (undoManager.canUndo());

    node.setProperty (VLIds::enabled, true, nullptr);
    window.clickOn (button.getTextButton());
    EXPECT_EQ ((int) node[VLIds::value], 1);
}

TEST_F (VLButtonUIElementTest, ChangesFromAnotherThreadReachTheButtonOnTheMessageThread)
{
    auto node = buttonNode ({ { VLIds::value, 0 } }, { "A", "B" });
    auto& button = build (node);
    button.setVisible (true);
    undoManager.clearUndoHistory();

    // The join blocks the message thread until all three writes are done, so whatever they posted
    // is still waiting when the next checks run.
    std::thread ([&] {
        node.setProperty (VLIds::value, 1, nullptr);
        node.setProperty (VLIds::enabled, false, nullptr);
        node.setProperty (VLIds::visible, "0", nullptr);
    }).join();

    EXPECT_EQ (button.getTextButton().getButtonText(), "A");
    EXPECT_TRUE (button.isEnabled());
    EXPECT_TRUE (button.isVisible());

    // Only the text is waited for. The two checks after it expect the enabled and visible changes
    // to have been applied by then as well.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return button.getTextButton().getButtonText() == "B"; }));
    EXPECT_FALSE (button.isEnabled());
    EXPECT_FALSE (button.isVisible());
    // Following the node must not write to it, so the history is still empty.
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_EQ ((int) node[VLIds::value], 1);
}
