/*
 * Checks the arithmetic that turns an input value into a parameter value. A helper builds each
 * binding from attributes and gives it an input range. The translateValue method takes its range
 * as arguments, whereas translate and translateOffset use the range set on the binding. The cases
 * cover each mode, the offset from an origin, input that could produce infinities, and settings
 * changed in place.
 */
#include "foundation/bindings/VLBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
std::unique_ptr<VLBinding> bindingFor (const juce::String& attributes, double inputMin = 0.0, double inputMax = 1.0)
{
    // No element here names a tag, so the bindings work without an instrument.
    auto binding = std::make_unique<VLBinding> (nullptr);
    binding->setTree (juce::ValueTree::fromXml ("<binding " + attributes + "/>"));
    binding->setInputRange (inputMin, inputMax);
    return binding;
}

// The two segments differ in slope, 0.4 below 0.5 and 1.6 above it, so picking the wrong one
// changes the result.
const juce::String table = "translation=\"table\" translationTable=\"0,0;0.5,0.2;1,1\"";
const juce::String linear0to1 = "translation=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"1\"";
const juce::String linear0to10 = "translation=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"10\"";

TEST (BindingTranslation, EveryModeTranslatesOverTheGivenInputRange)
{
    struct Case { juce::String attributes; double value, inMin, inMax, expected; };

    // The factor acts before the table is looked up: 1.0 times 0.5 is 0.5, where the table holds
    // 0.2, while scaling afterwards would give 0.5. Reversal mirrors within the input range, so
    // 0.25 becomes 0.75 and then 7.5 on a scale to 10. Between points the table is linear: 0.75 is
    // halfway from (0.5, 0.2) to (1, 1), which gives 0.6.
    const Case cases[] =
    {
        { linear0to1, 127.0, 0.0, 127.0, 1.0 },
        { linear0to1, 254.0, 0.0, 127.0, 2.0 },                 // not clamped
        { linear0to1, 63.5, 0.0, 127.0, 0.5 },
        { linear0to10 + " factor=\"0.5\"", 1.0, 0.0, 1.0, 5.0 },
        { linear0to10 + " translationReversed=\"true\"", 0.25, 0.0, 1.0, 7.5 },
        { "translationReversed=\"true\"", 0.25, 0.0, 1.0, 0.75 },   // mirrored, then kept
        { "translationReversed=\"true\"", 3.0, 2.0, 4.0, 3.0 },
        { "factor=\"2\"", 0.3, 0.0, 1.0, 0.6 },
        { "", 0.3, 0.0, 1.0, 0.3 },
        { table, 0.25, 0.0, 1.0, 0.1 },
        { table, 0.5, 0.0, 1.0, 0.2 },                          // the second segment starts there
        { table, 0.75, 0.0, 1.0, 0.6 },
        { table, 1.0, 0.0, 1.0, 1.0 },                          // the last segment holds its end
        { table, 1.5, 0.0, 1.0, 1.5 },                          // outside the table: unchanged
        { table, -0.5, 0.0, 1.0, -0.5 },
        { table + " factor=\"0.5\"", 1.0, 0.0, 1.0, 0.2 },
        { "translation=\"table\" translationTable=\"0,1;1,0;0.5,0.5\"", 0.25, 0.0, 1.0, 0.75 },
        { "translation=\"table\" translationTable=\"0,0;0.5\"", 0.7, 0.0, 1.0, 0.7 },    // one point only
        { "translation=\"table\" translationTable=\"0,0;1,1;0.5,3\"", 1.0, 0.0, 1.0, 1.0 }
    };

    for (const auto& c : cases)
    {
        const auto binding = bindingFor (c.attributes);
        const auto result = binding->translateValue (c.value, c.inMin, c.inMax);
        EXPECT_TRUE (result.isDouble()) << c.attributes;
        // Table points are stored as floats, so the results match only within a tolerance.
        EXPECT_NEAR ((double) result, c.expected, 1.0e-6) << c.attributes << " at " << c.value;
    }
}

TEST (BindingTranslation, AFixedValueIsReturnedWhateverTheInput)
{
    // The factor and the reversal are set to show that a fixed value ignores both.
    const auto word = bindingFor ("translation=\"fixed_value\" translationValue=\"bright\" factor=\"3\" translationReversed=\"true\"");

    for (auto value : { -1.0, 0.0, 0.5, 100.0 })
    {
        const auto result = word->translateValue (value, 0.0, 1.0);
        EXPECT_TRUE (result.isString());
        EXPECT_EQ (result.toString(), "bright");
    }

    // A fixed value is the same at the input and at the origin, so the offset is 0, even for a
    // word.
    EXPECT_EQ ((double) word->translateOffset (0.7), 0.0);
    EXPECT_EQ ((double) bindingFor ("translation=\"fixed_value\" translationValue=\"0.4\"")->translateOffset (0.7), 0.0);
}

TEST (BindingTranslation, TranslateUsesTheOwnersInputRange)
{
    // With the default range of 0 to 1 the same input would give 127.
    const auto binding = bindingFor (linear0to1, 0.0, 127.0);
    EXPECT_DOUBLE_EQ ((double) binding->translate (127.0), 1.0);
}

TEST (BindingTranslation, OffsetIsMeasuredFromTheTranslatedOrigin)
{
    struct Case { juce::String attributes; double inMin, inMax, value, expected; };

    // The origin is 0 when the input range contains it, otherwise the minimum of the range. For 3
    // in the range 2 to 4 the translation is 5 and that of the origin 2 is 0, which leaves 5. An
    // input below the origin gives a negative offset.
    const Case cases[] =
    {
        { linear0to10, -1.0, 1.0, 1.0, 5.0 },       // translation of 1 is 10, of the origin 0 is 5
        { linear0to10, -1.0, 1.0, -1.0, -5.0 },
        { linear0to10, 0.0, 1.0, 0.5, 5.0 },
        { linear0to10, 2.0, 4.0, 3.0, 5.0 },        // origin 2
        { linear0to10, -4.0, -2.0, -3.0, 5.0 },     // origin -4, the minimum
        { "factor=\"2\"", 2.0, 4.0, 3.0, 2.0 },     // 6 - 4
        { table, 0.0, 1.0, 0.75, 0.6 }
    };

    for (const auto& c : cases)
    {
        const auto offset = bindingFor (c.attributes, c.inMin, c.inMax)->translateOffset (c.value);
        EXPECT_TRUE (offset.isDouble());
        EXPECT_NEAR ((double) offset, c.expected, 1.0e-6) << c.attributes << " range " << c.inMin << ".." << c.inMax;
    }
}

TEST (BindingTranslation, DegenerateRangesAndSegmentsNeverGiveNaNOrInfinity)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { juce::String attributes; double value, inMin, inMax, expected; };

    // Where two points share one position, interpolation would divide by zero, so the later
    // point's value is taken: 0.9 for the jump at 0.5. Input that is not finite gives 0, and so
    // does a product that overflows, as 1e300 times 1e38 does.
    const Case cases[] =
    {
        { linear0to10, 0.5, 0.5, 0.5, 10.0 },                                                  // equal input range: the later point
        { linear0to10, 3.0, 0.5, 0.5, 10.0 },
        { "translation=\"table\" translationTable=\"0,0;1,0.5;1,0.8\"", 1.0, 0.0, 1.0, 0.8 },  // zero-width last segment
        { "translation=\"table\" translationTable=\"0,0;0.5,0.2;0.5,0.9;1,1\"", 0.5, 0.0, 1.0, 0.9 },
        { "translation=\"table\" translationTable=\"0,0.3;0,0.6\"", 0.0, 0.0, 1.0, 0.6 },
        { linear0to10, nan, 0.0, 1.0, 0.0 },
        { linear0to10, inf, 0.0, 1.0, 0.0 },
        { "", -inf, 0.0, 1.0, 0.0 },
        { "factor=\"1e38\"", 1.0e300, 0.0, 1.0, 0.0 }
    };

    for (const auto& c : cases)
    {
        // The range is also set on the binding because translateOffset takes no range of its own.
        const auto binding = bindingFor (c.attributes, c.inMin, c.inMax);
        const auto result = (double) binding->translateValue (c.value, c.inMin, c.inMax);
        const auto offset = (double) binding->translateOffset (c.value);

        EXPECT_TRUE (std::isfinite (result)) << c.attributes;
        EXPECT_TRUE (std::isfinite (offset)) << c.attributes;
        EXPECT_NEAR (result, c.expected, 1.0e-6) << c.attributes << " at " << c.value;
    }
}

TEST (BindingTranslation, ANewTableReplacesTheOldOneButNotTheMode)
{
    const auto binding = bindingFor ("translation=\"linear\" translationOutputMin=\"0\" translationOutputMax=\"1\"");
    juce::Array<VLBindingPoint> points;
    // The last point lies slightly beyond 1, so an input of 1 still falls inside the last segment.
    points.add (VLBindingPoint { 0.0f, 140.0f }, VLBindingPoint { 0.5f, 1100.0f }, VLBindingPoint { 1.0001f, 22000.0f });

    binding->setTranslationTable (std::move (points));
    // The table is moved into the binding, which leaves the caller's array empty.
    EXPECT_TRUE (points.isEmpty());
    EXPECT_EQ (binding->getSettings()->translationMode, VLBinding::TranslationMode::linear);
    EXPECT_EQ (binding->getSettings()->translationTable.size(), 3);

    binding->setTranslationMode (VLBinding::TranslationMode::table);
    // 0.25 is halfway between the first two points, and the mean of 140 and 1100 is 620.
    EXPECT_NEAR ((double) binding->translate (0.25), 620.0, 1.0e-3);

    binding->setTranslationMode (VLBinding::TranslationMode::linear);
    binding->setOutputRange (0.00001, 5.0);
    // The new output range applies at once. If the table were still in use, the result would be
    // close to 22000.
    EXPECT_NEAR ((double) binding->translate (1.0), 5.0, 1.0e-9);
}
} // namespace
