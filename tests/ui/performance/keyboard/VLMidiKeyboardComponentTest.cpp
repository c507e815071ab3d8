/*
 * Checks the on-screen MIDI keyboard in two ways: by rendering it to an image and comparing
 * averaged key colours with the expected blend, and by sending real key events to a window and
 * watching the octave, the note state and what reaches the parent. A watching subclass counts
 * paints and key-state changes, and the tests wait on these counts, since window events arrive
 * later through the message loop. The fixture gives each test a fresh keyboard on its own note
 * state.
 */
#include "ui/performance/keyboard/VLKeyboardColourRange.h"
#include "ui/shell/keyboard/VLMidiKeyboardComponent.h"

#include "../VLPerformanceTestFixture.h"
#include "support/VLTestSupport.h"

#include <X11/keysym.h>

using namespace vltest::ui;

namespace
{
/** Counts what the tests watch: paints, and key-state changes it was asked about. */
class WatchedKeyboard : public VLMidiKeyboardComponent
{
public:
    using VLMidiKeyboardComponent::VLMidiKeyboardComponent;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        VLMidiKeyboardComponent::paint (g);
    }

    bool keyStateChanged (bool isKeyDown) override
    {
        ++keyStateChanges;
        return VLMidiKeyboardComponent::keyStateChanged (isKeyDown);
    }

    int paints = 0, keyStateChanges = 0;
};

/** The keyboard's parent: records the keys the keyboard passed on. */
class Parent : public juce::Component
{
public:
    // The parent only shows the child and does not own it, so the keyboard has to outlive it. In
    // the tests the keyboard belongs to the fixture and the parent is a local, which gives that
    // order.
    explicit Parent (juce::Component& child)
    {
        setSize (child.getWidth(), child.getHeight());
        addAndMakeVisible (child);
    }

    // Both handlers report the key as used, so it travels no further up than this component.
    bool keyPressed (const juce::KeyPress& key) override         { pressed.add (key.getKeyCode()); return true; }
    bool keyStateChanged (bool) override                          { ++stateChanges; return true; }

    juce::Array<int> pressed;
    int stateChanges = 0;
};

class VLMidiKeyboardComponentTest : public VLPerformanceTest
{
protected:
    VLMidiKeyboardComponentTest()
    {
        keyboard.setSize (700, 80);
        // Every key whose colour is sampled, from 50 to 77, lies within this range and so is
        // drawn.
        keyboard.setAvailableRange (36, 84);
        // A grey that differs from the black backdrop, so an uncoloured black key can be told from
        // an area where nothing was drawn.
        keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff555555));
    }

    juce::Colour centreOf (const juce::Image& image, int note)
    {
        // A white key below the black keys and above the C labels; a black key below its shine.
        auto area = keyboard.getRectangleForKey (note).toNearestInt();
        // A white key is sampled in the 8 rows from 12 to 4 pixels above its bottom edge, a black
        // key in the 5 rows from 6 to 1.
        area = juce::MidiMessage::isMidiNoteBlack (note) ? area.withTop (area.getBottom() - 6).withTrimmedBottom (1)
                                                         : area.withTop (area.getBottom() - 12).withTrimmedBottom (4);
        // Three pixels are cut from each side so that the lines between keys do not tint the
        // average.
        return averageColour (image, area.reduced (3, 0));
    }

    /** Presses and releases a key, waiting for each to arrive where it is counted. */
    void tap (unsigned long keySym, const int& counter)
    {
        for (const auto down : { true, false })
        {
            // The counter is a reference to a live count, so its value is copied before each
            // event; the wait ends once the count has passed that copy.
            const auto before = counter;
            ASSERT_TRUE (sendRealKey (keySym, down, [&] { return counter > before; })) << (down ? "press" : "release");
        }
    }

    // Declared before the keyboard, which is built on it, so it is also destroyed after it.
    juce::MidiKeyboardState state;
    WatchedKeyboard keyboard { state, juce::KeyboardComponentBase::horizontalKeyboard };
};

// Compares channel by channel, alpha included. The small tolerance absorbs the rounding of
// blending and averaging.
bool isNear (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

::testing::AssertionResult colourIsNear (juce::Colour actual, juce::Colour expected)
{
    if (isNear (actual, expected))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
} // namespace

TEST_F (VLMidiKeyboardComponentTest, StartsUncolouredAtOctaveSixWithMiddleCNamedC3)
{
    EXPECT_EQ (keyboard.keyColours.size(), 128u);

    for (const auto& colour : keyboard.keyColours)
        EXPECT_EQ (colour.getARGB(), 0x00ffffffu);

    EXPECT_EQ (keyboard.getOctave(), 6);
    EXPECT_EQ (keyboard.getOctaveForMiddleC(), 3);
    EXPECT_TRUE (keyboard.getWantsKeyboardFocus());
    EXPECT_TRUE (keyboard.respondToComputerKeyboard);

    // White keys: white at alpha 0.75 over the white-note background; black keys keep their colour.
    const auto background = keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId);
    const auto image = renderComponent (keyboard, juce::Colours::black);
    saveScreenshot (image, "keyboard", "plain");

    // 0xbf is 191 of 255, about 0.75. The expected colour is stacked in drawing order: backdrop,
    // white-note background, then the translucent white.
    EXPECT_TRUE (colourIsNear (centreOf (image, 62), juce::Colours::black.overlaidWith (background).overlaidWith (juce::Colour (0xbfffffff))));
    EXPECT_TRUE (colourIsNear (centreOf (image, 61), juce::Colour (0xff555555)));
}

TEST_F (VLMidiKeyboardComponentTest, RangeColoursHighlightsAndPressedKeysDrawAsTheyCombine)
{
    const auto ranges = VLKeyboardColourRange::readAll (juce::ValueTree::fromXml (R"(<keyboard>
        <color loNote="C2" hiNote="B2" color="FFE0A030"/>
        <color loNote="C3" hiNote="B3" color="FF40C060"/>
        <color loNote="C2" hiNote="C5" color="FF0000FF" enabled="false"/>
    </keyboard>)"));

    // The keyboard knows nothing of ranges here; it holds one finished colour for each note, and
    // the test works these out beforehand.
    for (int note = 0; note < 128; ++note)
        keyboard.keyColours[(size_t) note] = VLKeyboardColourRange::colourForNote (ranges, note);

    std::array<bool, 128> highlighted {};
    // 74 is a white key and 75 a black one. Both lie above the second range, which ends at 71, so
    // the highlight is seen without a range colour beneath it.
    highlighted[74] = highlighted[75] = true;
    keyboard.setHighlightedNotes (highlighted);

    state.noteOn (1, 62, 1.0f);     // a coloured white key
    state.noteOn (1, 63, 1.0f);     // a coloured black key

    const auto image = renderComponent (keyboard, juce::Colours::black);
    saveScreenshot (image, "keyboard", "colour-ranges-highlights-pressed");

    const auto keyDown = keyboard.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId);
    // Each channel is divided as a whole number: 64, 192 and 96 become 21, 64 and 32.
    const auto greenDark = juce::Colour ((juce::uint8) (0x40 / 3), (juce::uint8) (0xc0 / 3), (juce::uint8) (0x60 / 3));

    const struct { int note; juce::Colour expected; const char* what; } cases[] = {
        { 50, juce::Colour (0xbfe0a030), "white key of the first range" },
        { 64, juce::Colour (0xbf40c060), "white key of the second range" },
        { 77, juce::Colour (0xbfffffff), "white key of the disabled range only" },
        { 62, keyDown, "pressed coloured white key: the key-down colour alone" },
        { 61, greenDark, "black key: its range colour at a third" },
        { 63, greenDark.overlaidWith (keyDown), "pressed coloured black key: key-down over the darkened colour" },
        { 73, juce::Colour (0xff555555), "black key without a colour" },
        { 74, juce::Colour (0xbfffffff).overlaidWith (VLMidiKeyboardComponent::highlightColour()), "highlighted white key" },
        { 75, juce::Colour (0xff555555).overlaidWith (VLMidiKeyboardComponent::highlightColour()), "highlighted black key" },
    };

    const auto background = keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId);

    for (const auto& c : cases)
    {
        // White keys let the white-note background show through their translucent colours. The
        // colours expected for black keys are opaque, so the base beneath them makes no
        // difference.
        const auto over = juce::MidiMessage::isMidiNoteBlack (c.note) ? juce::Colours::black
                                                                      : juce::Colours::black.overlaidWith (background);
        EXPECT_TRUE (colourIsNear (centreOf (image, c.note), over.overlaidWith (c.expected))) << c.what;
    }
}

TEST_F (VLMidiKeyboardComponentTest, TheSameHighlightSetRepaintsOnce)
{
    std::array<bool, 128> notes {};
    notes[60] = notes[64] = true;

    // Each call that changes a flag repaints the keyboard once; the same set again does not.
    const struct { int cleared; bool repaints; } steps[] = { { -1, true }, { -1, false }, { 64, true }, { 64, false } };

    // The steps build on one another. The first call sets 60 and 64 on an unlit keyboard, the
    // second repeats them, the third drops 64 and the fourth repeats that; -1 means the set is
    // left as it is.
    for (const auto& step : steps)
    {
        if (step.cleared >= 0)
            notes[(size_t) step.cleared] = false;

        EXPECT_EQ (keyboard.setHighlightedNotes (notes), step.repaints);
    }

    EXPECT_TRUE (keyboard.getHighlightedNotes()[60]);
    EXPECT_FALSE (keyboard.getHighlightedNotes()[64]);

    // Shown: a repaint reaches the screen as one paint.
    TestWindow window (keyboard);
    // The window's first paint has to be over before the count is taken, or it could pass for the
    // paint caused by the highlight.
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return keyboard.paints > 0; }));
    const auto before = keyboard.paints;
    notes[61] = true;
    ASSERT_TRUE (keyboard.setHighlightedNotes (notes));
    EXPECT_TRUE (vltest::pumpMessagesUntil ([&] { return keyboard.paints > before; }));
}

TEST_F (VLMidiKeyboardComponentTest, ZAndXStepTheOctaveOncePerPressWithinZeroToTen)
{
    Parent parent (keyboard);
    TestWindow window (parent);
    // Key events go to the component with the focus, so nothing below would reach the keyboard
    // without it.
    ASSERT_TRUE (window.focus (keyboard));

    // Held: the auto-repeat's further presses do not step again.
    const auto before = keyboard.keyStateChanges;
    ASSERT_TRUE (sendRealKey (XK_z, true, [&] { return keyboard.keyStateChanges > before; }));
    // A second press without a release between them is what auto-repeat looks like. The count must
    // rise again, which proves that the event arrived before the octave is checked.
    ASSERT_TRUE (sendRealKey (XK_z, true, [&] { return keyboard.keyStateChanges > before + 1; }));
    EXPECT_EQ (keyboard.getOctave(), 5);
    // The release ends the hold, so that the next press counts as a new one.
    ASSERT_TRUE (sendRealKey (XK_z, false, [&] { return keyboard.keyStateChanges > before + 2; }));

    // From octave 5, five presses reach 0 and two more meet the lower limit.
    for (int press = 0; press < 7; ++press)
        tap (XK_z, keyboard.keyStateChanges);

    EXPECT_EQ (keyboard.getOctave(), 0);       // the last two presses at 0 changed nothing
    EXPECT_TRUE (parent.pressed.isEmpty());    // and were consumed all the same

    // From octave 0, ten presses reach 10 and two more meet the upper limit.
    for (int press = 0; press < 12; ++press)
        tap (XK_x, keyboard.keyStateChanges);

    EXPECT_EQ (keyboard.getOctave(), 10);
    EXPECT_TRUE (parent.pressed.isEmpty());

    // The note keys play from the chosen octave: "a" is its C.
    tap (XK_z, keyboard.keyStateChanges);     // octave 9
    // Octave 9 starts at note 108. That is above the highest key shown, 84, but it must sound all
    // the same. The wait is on the note state itself, not on a count.
    ASSERT_TRUE (sendRealKey (XK_a, true, [&] { return state.isNoteOn (1, 9 * 12); }));
    ASSERT_TRUE (sendRealKey (XK_a, false, [&] { return ! state.isNoteOn (1, 9 * 12); }));
}

TEST_F (VLMidiKeyboardComponentTest, WithTheResponseOffTheKeysReachTheParent)
{
    Parent parent (keyboard);
    TestWindow window (parent);
    ASSERT_TRUE (window.focus (keyboard));
    keyboard.respondToComputerKeyboard = false;

    const unsigned long keys[] = { XK_z, XK_x, XK_a };

    // The wait is on the parent's count this time, since the parent is where the events should end
    // up.
    for (const auto keySym : keys)
        tap (keySym, parent.stateChanges);

    EXPECT_EQ (keyboard.getOctave(), 6);
    EXPECT_EQ (parent.pressed.size(), 3);
    // Three keys give a press and a release each, so six state changes, but only the three presses
    // arrive as keyPressed.
    EXPECT_EQ (parent.stateChanges, 6);

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (state.isNoteOn (1, note)) << note;
}

TEST_F (VLMidiKeyboardComponentTest, TheFirstOctaveLabelShowsWholeBesideTheOctaveButton)
{
    // Scrolled up from the range's start, the keyboard shows its down button over the first key.
    keyboard.setAvailableRange (0, 127);
    // The full range has 75 white keys, 1800 pixels at this width. That is more than the 700
    // available, so the keyboard has to scroll.
    keyboard.setKeyWidth (24.0f);
    keyboard.setLowestVisibleKey (36);
    const auto image = renderComponent (keyboard, juce::Colours::black);
    saveScreenshot (image, "keyboard", "scrolled-first-octave-label");

    juce::Component* downButton = nullptr;

    // The button is found by its place: the visible child at the left edge.
    for (auto* child : keyboard.getChildren())
        if (child->isVisible() && child->getX() == 0)
            downButton = child;

    ASSERT_NE (downButton, nullptr);

    // The columns of a key's label strip (under the black keys) that hold ink of the label.
    const auto labelInk = [&] (int note, int fromX)
    {
        const auto key = keyboard.getRectangleForKey (note).toNearestInt();
        // The strip is 15 rows high and starts 2 pixels inside the key, or at fromX if that lies
        // further right, so that pixels of the button are not taken for ink.
        const auto strip = key.withTop (key.getBottom() - 16).withTrimmedBottom (1).withLeft (juce::jmax (key.getX() + 2, fromX));
        // A pixel near the strip's upper right corner serves as the plain key colour that ink is
        // measured against.
        const auto plain = image.getPixelAt (strip.getRight() - 2, strip.getY());
        juce::Range<int> columns;

        // The range grows to span the first and last inked column, so gaps between the characters
        // count as part of the label. It stays empty if there is no ink.
        for (int x = strip.getX(); x < strip.getRight(); ++x)
            if (countPixels (image, { x, strip.getY(), 1, strip.getHeight() }, differsFrom (plain, 40)) > 0)
                columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (juce::Range<int> (x, x + 1));

        return columns;
    };

    const auto uncovered = labelInk (48, 0);   // C3, clear of both buttons
    const auto besideButton = labelInk (36, downButton->getRight());
    // Guards the comparison below: two blank labels would also be equally wide.
    ASSERT_GT (uncovered.getLength(), 4);

    // C2's label lies whole in the part of its key that shows: as wide as C3's, right of the button.
    EXPECT_GE (besideButton.getStart(), downButton->getRight() + 1);
    // A label partly hidden by the button would show fewer columns than the uncovered one; one
    // column of difference is allowed.
    EXPECT_NEAR (besideButton.getLength(), uncovered.getLength(), 1);
}
