/*
 * Checks the panel knob at three levels: the VLKnobSettings parsers on plain text, a VLLabeledKnob
 * configured directly in code, and knobs that the performance view's tab builds from nodes. The
 * direct tests set the state names before they configure the knob, as a multi-state range comes
 * from the names. Apart from the gallery, which loads a preset, the node tests go through show and
 * knobFor, then change the node or drag the slider and check that the other side follows. Changes
 * made on another thread reach the knob only once the test pumps messages.
 */
#include "ui/performance/controls/VLLabeledKnob.h"

#include "foundation/ids/VLIds.h"
#include "foundation/tables/VLTempoDivisions.h"
#include "processor/core/VLAudioProcessor.h"
#include "ui/performance/controls/VLKnobSettings.h"
#include "ui/performance/view/VLPerformanceViewTab.h"

#include "../VLPanelTestSupport.h"
#include "../VLPerformanceTestFixture.h"
#include "support/VLLogCapture.h"
#include "support/VLTestSupport.h"

#include <algorithm>
#include <set>
#include <thread>

using namespace vltest::ui;

namespace
{
using Properties = vltest::panel::NodeProperties;

// The type chooses between the two kinds of node the tests build: a labeled_knob shows its
// caption, a control does so only when showLabel is set. State names become children in the given
// order, and a multi_state value is the index into them.
juce::ValueTree knobNode (const Properties& properties, const juce::Identifier& type = VLIds::labeled_knob,
                          std::initializer_list<const char*> stateNames = {})
{
    auto node = vltest::panel::elementNode (type, properties);

    for (const auto* name : stateNames)
        node.appendChild (juce::ValueTree (VLIds::state, { { VLIds::name, name } }), nullptr);

    return node;
}

/** What a drag to the value gives: the slider's snapping, then its range's steps (the
    slider is left there, without a notification). */
double dragTo (VLLabeledKnob& knob, double attempted, bool shift)
{
    // snapValue takes no modifiers, so Shift is passed through JUCE's global state. The old state
    // is put back afterwards, or a later drag would run with this one's Shift.
    const auto before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
    auto& slider = knob.getSlider();
    // Two steps follow each other here. With hundredths, 0.999 is cut to 0.99 by the snapping.
    // With Shift it passes the snapping as it is, and the range's step of 0.01 then rounds it to
    // 1.0.
    slider.setValue (slider.snapValue (attempted, juce::Slider::absoluteDrag), juce::dontSendNotification);
    const auto result = slider.getValue();
    juce::ModifierKeys::currentModifiers = before;
    return result;
}

/** Knobs built by the performance view's tab from nodes, on a screen of the main view's rows. */
class VLLabeledKnobTest : public VLPerformanceTest
{
protected:
    // Puts the nodes under a new tab in the instrument's UI tree and builds a screen from it. The
    // nodes are shared handles, so what the builder writes can be read from the test's own
    // variables. Another call would add a second tab and not replace the first.
    VLPerformanceViewTab& show (std::initializer_list<juce::ValueTree> nodes)
    {
        juce::ValueTree tab (VLIds::tab);

        for (const auto& node : nodes)
            tab.appendChild (node, nullptr);

        processor.instrument.uiTree.appendChild (tab, nullptr);
        screen = std::make_unique<vltest::panel::TestScreen> (processor);
        screen->setSize (812, 375);
        return *screen->view.getTab();
    }

    // Needs the screen made by show. Looking up by node keeps a test independent of the order of
    // the elements, and an element of another class fails the cast and is reported.
    VLLabeledKnob& knobFor (const juce::ValueTree& node)
    {
        auto* knob = dynamic_cast<VLLabeledKnob*> (vltest::panel::elementFor (*screen->view.getTab(), node));
        EXPECT_NE (knob, nullptr);
        return *knob;
    }

    // Declared before the screen so that it is destroyed after it, since the screen is made from
    // the processor.
    VLAudioProcessor processor;
    std::unique_ptr<vltest::panel::TestScreen> screen;
};
} // namespace

//==============================================================================
TEST (VLKnobSettings, KeywordsNumbersAndStopPointsFallBackToTheDefaults)
{
    // Value types are matched in any letter case. A word that is no value type, such as "double"
    // or the empty text, gives 0, the number of "float".
    const std::pair<const char*, int> valueTypes[] = {
        { "float", 0 }, { "integer", 1 }, { "musical_time", 2 }, { "Musical_Time", 2 }, { "MULTI_STATE", 3 },
        { "double", 0 }, { "", 0 },
    };

    for (const auto& [keyword, type] : valueTypes)
        EXPECT_EQ (VLKnobSettings::parseValueType (keyword), type) << keyword;

    // Also matched in any letter case, and an unknown mode such as "quarters" means no snapping.
    const std::pair<const char*, int> snaps[] = { { "no_snap", 0 }, { "Whole_Numbers", 1 }, { "tenths", 2 }, { "hundredths", 3 },
                                                  { "thousandths", 4 }, { "stop_points", 5 }, { "quarters", 0 } };

    for (const auto& [keyword, mode] : snaps)
        EXPECT_EQ (VLKnobSettings::parseSnapMode (keyword), mode) << keyword;

    // Style keywords keep their letter case.
    const std::pair<const char*, int> styles[] = {
        { "linear_horizontal", 0 }, { "linear_bar_vertical", 3 }, { "rotary", 4 }, { "Rotary", 6 },
        { "inc_dec_buttons", 8 }, { "three_value_vertical", 12 }, { "custom_skin_vertical_drag", 14 }, { "knob", 6 },
    };

    // "Rotary" is therefore not 4 like "rotary" but an unknown word, and gives the same default 6
    // as "knob".
    for (const auto& [keyword, style] : styles)
        EXPECT_EQ (VLKnobSettings::parseStyle (keyword), style) << keyword;

    // A part that is no number becomes 0 and is not dropped, so four parts always give four
    // points. The space before 0.25 does no harm.
    EXPECT_EQ (VLKnobSettings::parseStopPoints ("0, 0.25,abc,1"), juce::Array<double> ({ 0.0, 0.25, 0.0, 1.0 }));
    EXPECT_EQ (VLKnobSettings::parseStopPoints ("nan,-inf,2"), juce::Array<double> ({ 0.0, 0.0, 2.0 }));
    EXPECT_TRUE (VLKnobSettings::parseStopPoints ("").isEmpty());

    // Text without a number, such as "abc", reads as 0, but a number that is not finite gives the
    // fallback. "1e999" belongs to these because it overflows to infinity. No input here holds -7,
    // so that result can only be the fallback.
    const std::pair<juce::var, double> numbers[] = {
        { juce::var ("0.5"), 0.5 }, { juce::var ("abc"), 0.0 }, { juce::var (3), 3.0 }, { juce::var ("nan"), -7.0 },
        { juce::var ("-Inf"), -7.0 }, { juce::var ("1e999"), -7.0 }, { juce::var (std::nan ("")), -7.0 }, { juce::var(), -7.0 },
    };

    for (const auto& [text, expected] : numbers)
    {
        const juce::ValueTree node ("n", { { "v", text } });
        EXPECT_EQ (VLKnobSettings::readNumber (node, "v", -7.0), expected) << text.toString();
    }
}

// Works on knobs without a node, so range, step and text depend on nothing but the arguments.
TEST_F (VLPerformanceTest, EachValueTypeHasItsRangeStepAndTexts)
{
    struct Case
    {
        int type;
        double min, max;
        int snapMode;
        std::initializer_list<const char*> states;
        double expectedMin, expectedMax, interval;
        double shown;
        const char* text;
    };

    // Musical time ignores the 5 to 9 it is given and spans 0 to 24. Multi-state ignores 0 to 7
    // and ends at the last of its three names, 2; a value beyond it, here 5, has no text. For
    // floats the step decides the decimals: 0.01 shows "0.50" and 0.001 shows "0.125".
    const Case cases[] = {
        { VLLabeledKnob::floatValue, -1.0, 1.0, VLSlider::snapNone, {}, -1.0, 1.0, 0.01, 0.5, "0.50" },
        { VLLabeledKnob::floatValue, 0.0, 1.0, VLSlider::snapThousandths, {}, 0.0, 1.0, 0.001, 0.125, "0.125" },
        { VLLabeledKnob::integerValue, 0.0, 10.0, VLSlider::snapNone, {}, 0.0, 10.0, 1.0, 3.0, "3" },
        { VLLabeledKnob::musicalTime, 5.0, 9.0, VLSlider::snapNone, {}, 0.0, 24.0, 1.0, 0.0, "1/64 triplet" },
        { VLLabeledKnob::musicalTime, 5.0, 9.0, VLSlider::snapNone, {}, 0.0, 24.0, 1.0, 24.0, "5/1" },
        { VLLabeledKnob::multiState, 0.0, 7.0, VLSlider::snapNone, { "Off", "Low", "High" }, 0.0, 2.0, 1.0, 1.0, "Low" },
        { VLLabeledKnob::multiState, 0.0, 7.0, VLSlider::snapNone, { "Off", "Low", "High" }, 0.0, 2.0, 1.0, 5.0, "" },
    };

    bool boxes = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.text);
        VLLabeledKnob knob (&boxes);
        // The names are in place before configure works out the range from them.
        knob.setStateNames (juce::StringArray (c.states.begin(), (int) c.states.size()));
        knob.configure (c.type, c.min, c.max, c.snapMode, {});
        auto& slider = knob.getSlider();

        EXPECT_EQ (slider.getMinimum(), c.expectedMin);
        EXPECT_EQ (slider.getMaximum(), c.expectedMax);
        EXPECT_EQ (slider.getInterval(), c.interval);
        // The value bubble shows the slider's text of the value.
        EXPECT_EQ (slider.getTextFromValue (c.shown), c.text);
    }

    // Texts read back: a name that matches nothing reads as 0.
    VLLabeledKnob knob (&boxes);
    knob.configure (VLLabeledKnob::musicalTime, 0.0, 1.0, VLSlider::snapNone, {});
    // The name at index 7 has to read back as 7, the reverse of the texts checked above.
    EXPECT_EQ (knob.getSlider().getValueFromText (getTempoDivisionNames()[7]), 7.0);
    EXPECT_EQ (knob.getSlider().getValueFromText ("1/3 bar"), 0.0);
    knob.setStateNames ({ "Off", "Low", "High" });
    knob.configure (VLLabeledKnob::multiState, 0.0, 1.0, VLSlider::snapNone, {});
    EXPECT_EQ (knob.getSlider().getValueFromText ("High"), 2.0);
    // State names are compared with their letter case, so "high" matches none of them and gives 0,
    // the value of "Off".
    EXPECT_EQ (knob.getSlider().getValueFromText ("high"), 0.0);
}

// Covers three behaviours of Shift: it suspends the snapping of floats and of musical time, but
// integers and multi-state values are cut to whole numbers either way.
TEST_F (VLPerformanceTest, DragsSnapPerValueTypeAndShiftSuspendsOnlyWhereTheTypeAllowsIt)
{
    struct Case
    {
        const char* name;
        int type;
        double min, max;
        int snapMode;
        // Only the rows that snap to stop points fill this list.
        juce::Array<double> stops;
        double attempted, snapped, withShift;
    };

    // Stop points take the nearest one: 0.7 is 0.3 away from 1 but 0.45 from 0.25, so it goes to
    // 1. The point 0.333 has to arrive whole and not as the 0.33 a step of 0.01 would make of it.
    // Musical time cuts 5.7 to 5; with Shift the cut is skipped, but the range's step of 1 still
    // rounds to 6.
    const Case cases[] = {
        { "float, steps of 0.01", 0, 0.0, 1.0, VLSlider::snapNone, {}, 0.456, 0.46, 0.46 },
        { "float, the exact maximum", 0, 0.0, 1.0, VLSlider::snapNone, {}, 0.999999, 1.0, 1.0 },
        { "float, the exact maximum of -0.3 .. 0.7", 0, -0.3, 0.7, VLSlider::snapNone, {}, 0.69999, 0.7, 0.7 },
        { "float, an exact decimal from an odd start", 0, -0.3, 0.7, VLSlider::snapNone, {}, 0.05, 0.05, 0.05 },
        { "float, hundredths truncate", 0, 0.0, 1.0, VLSlider::snapHundredths, {}, 0.999, 0.99, 1.0 },
        { "float, thousandths", 0, 0.0, 1.0, VLSlider::snapThousandths, {}, 0.12349, 0.123, 0.123 },
        { "float, stop point 0.25", 0, 0.0, 1.0, VLSlider::snapStopPoints, { 0.0, 0.25, 1.0 }, 0.3, 0.25, 0.3 },
        { "float, stop point 1", 0, 0.0, 1.0, VLSlider::snapStopPoints, { 0.0, 0.25, 1.0 }, 0.7, 1.0, 0.7 },
        { "float, stop point 0", 0, 0.0, 1.0, VLSlider::snapStopPoints, { 0.0, 0.25, 1.0 }, 0.1, 0.0, 0.1 },
        { "float, a stop point finer than the step", 0, 0.0, 1.0, VLSlider::snapStopPoints, { 0.333, 0.9 }, 0.4, 0.333, 0.4 },
        { "integer truncates, Shift or not", 1, 0.0, 10.0, VLSlider::snapNone, {}, 2.7, 2.0, 2.0 },
        { "musical time: Shift leaves the whole step", 2, 0.0, 1.0, VLSlider::snapNone, {}, 5.7, 5.0, 6.0 },
        { "multi_state truncates, Shift or not", 3, 0.0, 1.0, VLSlider::snapNone, {}, 1.7, 1.0, 1.0 },
    };

    bool boxes = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VLLabeledKnob knob (&boxes);
        // Given to every knob for simplicity, though only the multi-state row uses them, for its
        // range of 0 to 2.
        knob.setStateNames ({ "Off", "Low", "High" });
        knob.configure (c.type, c.min, c.max, c.snapMode, c.stops);

        // Exact: the node gets the decimal itself, not a neighbour of it.
        EXPECT_EQ (dragTo (knob, c.attempted, false), c.snapped);
        // This drag begins where the one before left the slider. That makes no difference, because
        // the attempted value is absolute.
        EXPECT_EQ (dragTo (knob, c.attempted, true), c.withShift);
    }
}

TEST_F (VLPerformanceTest, RangesTheKnobCannotShowLeaveItAndItsNodeAsTheyAre)
{
    struct Case { const char* name; int type; double min, max; std::initializer_list<const char*> states; const char* shownAtZero; };
    // These ranges span nothing, run backwards or have no finite end. For multi-state the names
    // decide: one name would give 0 to 0, and no names give no range at all, whatever bounds are
    // passed.
    const Case cases[] = {
        { "minimum equals maximum", 0, 1.0, 1.0, {}, "0.00" },
        { "minimum above maximum", 1, 5.0, 2.0, {}, "0" },
        { "a non-finite bound", 0, 0.0, std::numeric_limits<double>::infinity(), {}, "0.00" },
        { "one state", 3, 0.0, 1.0, { "Only" }, "Only" },
        { "no state", 3, 0.0, 1.0, {}, "" },
    };

    bool boxes = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts capturing before the knob exists, so that a message from any of the calls below
        // is seen.
        vltest::LogCapture log;
        auto node = knobNode ({ { VLIds::value, 0.5 } });
        VLLabeledKnob knob (&boxes);
        knob.setState (node);
        knob.setStateNames (juce::StringArray (c.states.begin(), (int) c.states.size()));
        knob.configure (c.type, c.min, c.max, 0, {});
        // The same range a second time on purpose: the message about it must come once, not with
        // each call, and the count below checks that.
        knob.configure (c.type, c.min, c.max, 0, {});

        EXPECT_FALSE (knob.hasUsableRange());
        // The refused range does not reach the slider, which has 0 to 1 in every row.
        EXPECT_EQ (knob.getSlider().getMinimum(), 0.0);
        EXPECT_EQ (knob.getSlider().getMaximum(), 1.0);
        // The value type is taken even when the range is not: at 0 the integer knob shows "0" and
        // the float knob "0.00".
        EXPECT_EQ (knob.getSlider().getTextFromValue (0.0), c.shownAtZero);
        const auto messages = log.getNewMessages();
        EXPECT_EQ (std::count_if (messages.begin(), messages.end(), [] (const auto& m) { return m.contains ("is empty or inverted"); }), 1);

        // A drag moves nothing and writes nothing.
        knob.getSlider().setValue (1.0, juce::sendNotificationSync);
        EXPECT_EQ (knob.getSliderValue(), 0.0);
        // The node started with 0.5, which is neither the slider's 0 nor the attempted 1, so a
        // write of either would show here.
        EXPECT_EQ ((double) node[VLIds::value], 0.5);
    }
}

//==============================================================================
TEST_F (VLLabeledKnobTest, TheBuilderWritesUidAndValueOnceAndNamesTheSliderAfterTheUid)
{
    // The first node lacks both identifier and value, the second has both, the third has a value
    // that is no number, and the last has bounds that leave no range.
    auto plain = knobNode ({ { VLIds::minValue, 0.25 }, { VLIds::maxValue, 2 } });
    auto named = knobNode ({ { VLIds::_uid, "kNamed00001" }, { VLIds::value, 0.5 } });
    auto notANumber = knobNode ({ { VLIds::value, "nan" }, { VLIds::minValue, -1 } });
    auto cannotShow = knobNode ({ { VLIds::minValue, 3 }, { VLIds::maxValue, 3 } });
    show ({ plain, named, notANumber, cannotShow });
    // Gives work that the build may have posted to the message loop time to finish before the
    // nodes are read.
    vltest::pumpMessagesFor (20);

    // Kept as a copy, to be compared after the second build.
    const auto uid = plain[VLIds::_uid].toString();
    EXPECT_EQ (uid.length(), 11);
    EXPECT_TRUE (juce::CharacterFunctions::isLetter (uid[0]));
    EXPECT_TRUE (uid.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_EQ (knobFor (plain).getSlider().getName(), uid);
    EXPECT_EQ (named[VLIds::_uid].toString(), "kNamed00001");
    EXPECT_EQ (knobFor (named).getSlider().getName(), "kNamed00001");

    // A missing value, or one that is no finite number, starts at the minimum.
    EXPECT_EQ (plain[VLIds::value], juce::var (0.25));
    EXPECT_EQ (knobFor (plain).getSliderValue(), 0.25);
    EXPECT_EQ (notANumber[VLIds::value], juce::var (-1.0));
    // With 3 as both minimum and maximum there is no usable range, so no starting value is made up
    // for the node.
    EXPECT_FALSE (cannotShow.hasProperty (VLIds::value));

    // A second build of the same nodes keeps the identifiers.
    screen->refreshForPreset();
    EXPECT_EQ (plain[VLIds::_uid].toString(), uid);
}

// Each node mixes plain attributes with ones that are missing, out of range or overruled by
// another, so the defaults and the precedence are checked along with the reading.
TEST_F (VLLabeledKnobTest, TheBuilderReadsEveryAttribute)
{
    vltest::ScopedTempFolder folder;
    const auto strip = folder.getChildFile ("strip.png");
    ASSERT_TRUE (vltest::panel::writePng (vltest::panel::makeGradientImage (juce::Image::ARGB, 16, 64), strip));

    auto multi = knobNode ({ { VLIds::valueType, "multi_state" }, { VLIds::maxValue, 9 }, { VLIds::value, 1 },
                             { VLIds::parameterName, "Mode" }, { VLIds::tooltip, "Pick a mode" }, { VLIds::textColor, "#FF112233" },
                             { VLIds::textSize, 15 }, { VLIds::style, "linear_horizontal" } },
                           VLIds::labeled_knob, { "Off", "Low", "High" });
    // Gives its value type under the attribute type and not valueType, and has both a label and a
    // parameter name to show which becomes the caption.
    auto older = knobNode ({ { VLIds::type, "Integer" }, { VLIds::maxValue, 8 }, { VLIds::label, "Steps" }, { VLIds::parameterName, "Ignored" },
                             { VLIds::enabled, false }, { VLIds::visible, false }, { VLIds::defaultValue, 4 },
                             { VLIds::mouseDragSensitivity, 0 }, { VLIds::trackForegroundColor, "#FF00FF00" } });
    auto skinned = knobNode ({ { VLIds::customSkinImage, strip.getFullPathName() }, { VLIds::customSkinNumFrames, 1001 },
                               { VLIds::customSkinImageOrientation, "HORIZONTAL" }, { VLIds::mouseDragSensitivity, 400 },
                               { VLIds::style, "custom_skin_vertical_drag" }, { VLIds::snapMode, "stop_points" },
                               { VLIds::snapStopPoints, "0,0.5,x" } },
                             VLIds::control);
    // With 1000 frames here and 1001 in the node above, the two stand on either side of the
    // largest count that is taken.
    auto framesTaken = knobNode ({ { VLIds::customSkinImage, strip.getFullPathName() }, { VLIds::customSkinNumFrames, 1000 } });
    // The image path leads to a folder, which exists but cannot be loaded as a picture, and the
    // frame count is negative.
    auto folderSkin = knobNode ({ { VLIds::customSkinImage, folder.getFolder().getFullPathName() }, { VLIds::customSkinNumFrames, -4 },
                                  { VLIds::showLabel, true } }, VLIds::control);
    show ({ multi, older, skinned, framesTaken, folderSkin });

    auto& m = knobFor (multi);
    // No label is given, so the parameter name serves as the caption.
    EXPECT_EQ (m.getCaption().getText(), "Mode");
    EXPECT_EQ (m.getParameterName(), "Mode");
    // The three states win over the maxValue of 9: the last index is 2.
    EXPECT_EQ (m.getMaxValue(), 2.0);
    EXPECT_EQ (m.getSlider().getTextFromValue (m.getSliderValue()), "Low");
    EXPECT_EQ (m.getSlider().getTooltip(), "Pick a mode");
    EXPECT_EQ (m.getCaption().findColour (juce::Label::textColourId).getARGB(), 0xff112233u);
    EXPECT_EQ (m.getTextSize(), 15.0f);
    EXPECT_EQ (m.getSlider().getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_TRUE (m.isShowingLabel());
    EXPECT_TRUE (m.isEnabled());
    // The node sets no track colour, so the knob's default has to be in place.
    EXPECT_EQ (m.getSlider().findColour (juce::Slider::backgroundColourId).getARGB(), VLLabeledKnob::defaultTrackBackground);

    auto& o = knobFor (older);
    EXPECT_EQ (o.getValueType(), (int) VLLabeledKnob::integerValue);
    // A label comes before the parameter name, which was "Ignored".
    EXPECT_EQ (o.getCaption().getText(), "Steps");
    EXPECT_FALSE (o.isEnabled());
    EXPECT_FALSE (o.isVisible());
    // Without a style the knob gets the same 6 that an unknown style keyword gives.
    EXPECT_EQ (o.getStyle(), 6);
    // A sensitivity of 0 is replaced by the default of 250, while the 400 of the next knob is
    // kept.
    EXPECT_EQ (o.getMouseDragSensitivity(), 250);
    EXPECT_TRUE (o.getSlider().isDoubleClickReturnEnabled());
    EXPECT_EQ (o.getSlider().getDoubleClickReturnValue(), 4.0);
    EXPECT_EQ (o.getSlider().findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff00ff00u);

    auto& s = knobFor (skinned);
    EXPECT_FALSE (s.isShowingLabel());       // a "control" shows no caption unless asked
    EXPECT_TRUE (s.getSlider().useImageStrip);
    EXPECT_TRUE (s.getSlider().stripImage.isValid());
    // 1001 frames are too many, and the count becomes 0 instead of being cut to 1000.
    EXPECT_EQ (s.getSlider().stripFrames, 0);
    EXPECT_TRUE (s.getSlider().stripHorizontal);
    // The skin's vertical drag is a linear vertical slider that does not jump to the mouse, so a
    // press alone leaves the value where it is.
    EXPECT_EQ (s.getSlider().getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_FALSE (s.getSlider().getSliderSnapsToMousePosition());
    EXPECT_EQ (s.getMouseDragSensitivity(), 400);
    EXPECT_EQ (s.getSnapMode(), (int) VLSlider::snapStopPoints);
    // The "x" became a 0 at its place in the list, so the points are neither filtered nor sorted.
    EXPECT_EQ (s.getSlider().getStopPoints(), juce::Array<float> ({ 0.0f, 0.5f, 0.0f }));

    EXPECT_EQ (knobFor (framesTaken).getSlider().stripFrames, 1000);
    EXPECT_FALSE (knobFor (framesTaken).getSlider().stripHorizontal);
    // The folder gives no image and -4 frames count as 0, yet the knob is still built and shows
    // the caption it asked for.
    EXPECT_FALSE (knobFor (folderSkin).getSlider().stripImage.isValid());
    EXPECT_EQ (knobFor (folderSkin).getSlider().stripFrames, 0);
    EXPECT_TRUE (knobFor (folderSkin).isShowingLabel());
}

// Bounds are compared in the knob's own coordinates, so the place of the knob on the panel plays
// no part.
TEST_F (VLLabeledKnobTest, LayoutPerStyleAndTheRotaryKnobScaledFromItsReference)
{
    auto rotary = knobNode ({ { VLIds::width, 220 }, { VLIds::height, 260 }, { VLIds::textSize, 14 } });
    auto vertical = knobNode ({ { VLIds::width, 60 }, { VLIds::height, 200 }, { VLIds::style, "linear_vertical" } });
    auto horizontal = knobNode ({ { VLIds::width, 200 }, { VLIds::height, 50 }, { VLIds::style, "linear_bar" } });
    auto uncaptioned = knobNode ({ { VLIds::width, 90 }, { VLIds::height, 90 } }, VLIds::control);
    show ({ rotary, vertical, horizontal, uncaptioned });

    // u = 2: caption at 5u with height 2 x 14; dial min (260 - 20 - 28, 220 - 40) = 180, centred.
    auto& r = knobFor (rotary);
    EXPECT_EQ (r.getCaption().getBounds(), juce::Rectangle<int> (0, 10, 220, 28));
    EXPECT_EQ (r.getCaption().getFont().getHeight(), 28.0f);
    // The dial starts right below the caption, at 10 + 28 = 38, and is centred across at (220 -
    // 180) / 2 = 20.
    EXPECT_EQ (r.getSlider().getBounds(), juce::Rectangle<int> (20, 38, 180, 180));
    EXPECT_EQ (r.getSlider().drawScale, 2.0f);

    EXPECT_EQ (knobFor (vertical).getCaption().getBounds(), juce::Rectangle<int> (0, 0, 60, 12));
    // Ten pixels are left free on each side: the width is 60 - 20 = 40, the top 12 + 10 = 22 below
    // the caption, and the height 200 - 22 - 10 = 168.
    EXPECT_EQ (knobFor (vertical).getSlider().getBounds(), juce::Rectangle<int> (10, 22, 40, 168));
    // Here the slider follows the caption without a gap, at 12, so its height is 50 - 12 - 10 =
    // 28.
    EXPECT_EQ (knobFor (horizontal).getSlider().getBounds(), juce::Rectangle<int> (10, 12, 180, 28));
    EXPECT_FALSE (knobFor (uncaptioned).getCaption().isVisible());
    // Without a caption the slider gets the whole area, with no margins.
    EXPECT_EQ (knobFor (uncaptioned).getSlider().getBounds(), juce::Rectangle<int> (0, 0, 90, 90));
}

TEST_F (VLLabeledKnobTest, ADragWritesTheValueWithoutAnUndoStepAndRightClicksOpenMidiLearn)
{
    // A control has no caption, so the slider fills the knob and its centre is a sure place to
    // press.
    auto node = knobNode ({ { VLIds::width, 300 }, { VLIds::height, 60 }, { VLIds::value, 0.5 }, { VLIds::style, "linear_horizontal" },
                            { VLIds::_uid, "kDragged001" } }, VLIds::control);
    show ({ node });
    auto& knob = knobFor (node);
    TestWindow window (*screen);
    vltest::pumpMessagesFor (20);
    // Cleared after the build, so that only a step recorded by the drag could be found later.
    processor.undoManager.clearUndoHistory();

    // Far past either end: exactly the maximum, then exactly the minimum.
    auto& slider = knob.getSlider();
    // The window works in the screen's coordinates, so the slider's centre is converted to them.
    const auto centre = screen->getLocalPoint (&slider, slider.getLocalBounds().getCentre().toFloat());
    window.mouseDown (centre);
    window.mouseDrag (centre + juce::Point<float> (400.0f, 0.0f));
    // Read while the button is still down: the node follows during the drag and not just at its
    // end.
    EXPECT_EQ (node[VLIds::value], juce::var (1.0));
    window.mouseDrag (centre - juce::Point<float> (400.0f, 0.0f));
    window.mouseUp (centre - juce::Point<float> (400.0f, 0.0f));
    EXPECT_EQ (node[VLIds::value], juce::var (0.0));
    EXPECT_FALSE (processor.undoManager.canUndo());

    window.click (centre, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (screen->calls.midiLearnMenus.size(), 1u);
    EXPECT_EQ (screen->calls.midiLearnMenus[0].second, node);
    // The drag left 0. A right click that also moved the slider would have taken the value at the
    // centre, about 0.5.
    EXPECT_EQ (node[VLIds::value], juce::var (0.0));
}

TEST_F (VLLabeledKnobTest, ChangesFromAnotherThreadReachTheSliderOnTheMessageThreadAndWriteNothingBack)
{
    // The maximum of 4 leaves room for the 3.5 written below, which falls outside only when the
    // maximum drops to 3.
    auto node = knobNode ({ { VLIds::value, 0.2 }, { VLIds::maxValue, 4 } });
    show ({ node });
    auto& knob = knobFor (node);
    // The build settles before the recorder is added, so its own writes are not logged.
    vltest::pumpMessagesFor (20);

    juce::StringArray writes;
    struct Recorder : juce::ValueTree::Listener
    {
        explicit Recorder (juce::StringArray& w) : log (w) {}
        // A listener is called on the thread that makes the change, so the first entry is added by
        // the other thread. The join makes sure that it is complete before this thread reads the
        // list.
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (property == VLIds::value)
                log.add (tree[property].toString());
        }
        juce::StringArray& log;
    } recorder (writes);
    node.addListener (&recorder);

    std::thread ([&] {
        node.setProperty (VLIds::value, 3.5, nullptr);
        node.setProperty (VLIds::enabled, false, nullptr);
        node.setProperty (VLIds::visible, false, nullptr);
        node.setProperty (VLIds::maxValue, 3, nullptr);
    }).join();

    // Nothing has been pumped since the writes, so the knob still has its old state.
    EXPECT_EQ (knob.getSliderValue(), 0.2);
    EXPECT_TRUE (knob.isEnabled());
    ASSERT_TRUE (vltest::pumpMessagesUntil ([&] { return ! knob.isVisible(); }));
    EXPECT_FALSE (knob.isEnabled());
    EXPECT_EQ (knob.getSlider().getMaximum(), 3.0);
    // The new maximum holds the 3.5 down to 3 in the slider, while the node keeps 3.5.
    EXPECT_EQ (knob.getSliderValue(), 3.0);
    // A write-back that came late would need the message loop, so it gets time to show up before
    // the log is read.
    vltest::pumpMessagesFor (20);
    // Only the other thread's own value: the clamped one is not written back.
    EXPECT_EQ (writes, juce::StringArray ("3.5"));
    // The recorder is destroyed before the node and must not stay registered there.
    node.removeListener (&recorder);
}

TEST_F (VLLabeledKnobTest, RangeAndTypeChangesAreFollowed)
{
    // Starts with a snap mode the integer type does not need, so that the later change to "float"
    // has something to drop.
    auto node = knobNode ({ { VLIds::valueType, "integer" }, { VLIds::minValue, 0 }, { VLIds::maxValue, 5 }, { VLIds::value, 2 },
                            { VLIds::snapMode, "tenths" } });
    show ({ node });
    auto& knob = knobFor (node);
    auto& slider = knob.getSlider();

    node.removeProperty (VLIds::minValue, nullptr);
    // A missing bound reads as 1, for the minimum too, so the range is now 1 to 5 and not 0 to 5.
    EXPECT_EQ (slider.getMinimum(), 1.0);
    EXPECT_EQ (slider.getMaximum(), 5.0);

    // "float" drops the snapping; other words change nothing.
    node.setProperty (VLIds::valueType, "Float", nullptr);
    EXPECT_EQ (knob.getValueType(), (int) VLLabeledKnob::floatValue);
    EXPECT_EQ (slider.snapMode, (int) VLSlider::snapNone);
    EXPECT_EQ (slider.getInterval(), 0.01);
    // With the snapping to tenths still on, this would end at 2.3.
    EXPECT_EQ (dragTo (knob, 2.345, false), 2.35);
    node.setProperty (VLIds::valueType, "double", nullptr);
    EXPECT_EQ (knob.getValueType(), (int) VLLabeledKnob::floatValue);
    node.setProperty (VLIds::valueType, "musical_time", nullptr);
    EXPECT_EQ (slider.getMaximum(), 24.0);
    // The texts change together with the range: the value 2 now reads as the name of the third
    // division.
    EXPECT_EQ (slider.getTextFromValue (2.0), getTempoDivisionNames()[2]);

    // A bound that empties the range is kept out of the slider until a usable one comes.
    node.setProperty (VLIds::valueType, "float", nullptr);
    node.setProperty (VLIds::maxValue, "inf", nullptr);     // read as removed: 1 .. 1
    EXPECT_FALSE (knob.hasUsableRange());
    // The unusable 1 to 1 is not passed on, so the slider keeps the last good range, 1 to 5.
    EXPECT_EQ (slider.getRange(), juce::Range<double> (1.0, 5.0));
    node.setProperty (VLIds::maxValue, 3, nullptr);
    EXPECT_TRUE (knob.hasUsableRange());
    EXPECT_EQ (slider.getRange(), juce::Range<double> (1.0, 3.0));
    // dragTo left the slider at 2.35 without telling the node. The node still holds 2, and after
    // the later changes the slider stands there again.
    EXPECT_EQ (knob.getSliderValue(), 2.0);
}

//==============================================================================
TEST_F (VLLabeledKnobTest, GalleryOfEveryStyleAndValueType)
{
    // The second size is the first times 1.5, rounded, so the same preset is shown at two scales.
    struct Case { int width, height; const char* name; };
    const Case cases[] = { { 812, 615, "gallery-scale-1" }, { 1218, 923, "gallery-scale-1.5" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new folder for each pass holds the gallery's files and is deleted at the end of the
        // pass.
        vltest::ScopedTempFolder temp;
        ASSERT_TRUE (vltest::panel::loadPreset (processor, vltest::panel::makeGallery (temp.getFolder())));
        screen = std::make_unique<vltest::panel::TestScreen> (processor);
        screen->setSize (c.width, c.height);
        screen->refreshForPreset();
        auto& tab = *screen->view.getTab();
        vltest::panel::adoptStubElements (tab);
        ASSERT_FALSE (screen->view.isNaturalSize());

        std::set<int> styles, valueTypes;
        bool captioned = false, uncaptioned = false, disabled = false, skinned = false;
        // Grows to the box around all knobs that are counted, for the check against the panel and
        // for the cropped picture.
        juce::Rectangle<int> knobArea;

        for (const auto& element : tab.getElements())
        {
            auto* knob = dynamic_cast<VLLabeledKnob*> (element.get());

            // Other elements and knobs further up are left out. The limit of 250 is in unscaled
            // panel units, so it is multiplied by the scale: at 1.5 it would be 375 pixels.
            if (knob == nullptr || knob->getY() < (int) (250.0f * screen->view.getUIScale()))
                continue;

            styles.insert (knob->getStyle());
            valueTypes.insert (knob->getValueType());
            (knob->isShowingLabel() ? captioned : uncaptioned) = true;
            disabled = disabled || ! knob->isEnabled();
            skinned = skinned || knob->getSlider().drawsImageStrip();
            knobArea = knobArea.isEmpty() ? knob->getBounds() : knobArea.getUnion (knob->getBounds());
        }

        // The set keeps each style once, so its size equals the number of styles only when the
        // gallery shows all of them. A style added to the count fails here until the gallery has a
        // knob for it.
        EXPECT_EQ (styles.size(), (size_t) VLKnobSettings::numStyles);
        EXPECT_EQ (valueTypes.size(), 4u);
        EXPECT_TRUE (captioned && uncaptioned && disabled && skinned);
        // Every knob of the block shows whole on the panel.
        EXPECT_TRUE (tab.getLocalBounds().contains (knobArea));

        const auto picture = renderComponent (*screen);
        saveScreenshot (picture, "labeled-knob", c.name);
        // The area is in the tab's coordinates but the picture is of the whole screen, so the
        // offsets of the tab and of the view are added. Four pixels of margin keep the outer edges
        // in the crop.
        const auto knobs = knobArea.translated (screen->view.getX() + tab.getX(), screen->view.getY() + tab.getY()).expanded (4);
        saveScreenshot (picture.getClippedImage (knobs), "labeled-knob", juce::String (c.name) + "-knobs");
        // The screen goes before the temp folder does, and before the next pass loads the preset
        // into the same processor.
        screen.reset();
    }
}
