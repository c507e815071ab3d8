/*
 * Checks the curves that reshape 14-bit timbre and pressure values. A sensitivity from -100 to 100
 * selects an exponent, the input scaled to 0..1 is raised to it, and the result is stretched
 * between the minimum and maximum before it returns to 14 bits. Timbre and pressure follow the
 * same formula with separate settings. The last test holds both to doing this without allocating
 * memory.
 */
#include "support/VLAllocationCounter.h"

#include <processor/curves/VLMPECurveSettings.h>

#include <gtest/gtest.h>

TEST (VLMPECurveSettings, FactoryCurvesLeaveEveryValueUnchanged)
{
    VLMPECurveSettings curves;

    for (int value = 0; value <= 16383; ++value)
    {
        ASSERT_EQ (curves.applyTimbreCurve (value), value);
        ASSERT_EQ (curves.applyPressureCurve (value), value);
    }
}

TEST (VLMPECurveSettings, SensitivityChoosesTheExponent)
{
    VLMPECurveSettings curves;

    // The skew puts exponent 1 in the middle of the range 0.001 to 20: log(0.5) / log(0.999 /
    // 19.999) is about 0.2313. Sensitivity 0 is thereby a straight line.
    EXPECT_NEAR (curves.exponentRange.skew, 0.2313048, 1.0e-6);
    EXPECT_EQ (curves.exponentForSensitivity (0.0f), 1.0f);
    EXPECT_NEAR (curves.exponentForSensitivity (-100.0f), 0.001f, 1.0e-7f);
    EXPECT_NEAR (curves.exponentForSensitivity (100.0f), 20.0f, 1.0e-5f);
    // Sensitivity 50 lies at 0.75 of the way, so the exponent is 0.001 + 19.999 * 0.75^(1 /
    // 0.2313), about 5.767.
    EXPECT_NEAR (curves.exponentForSensitivity (50.0f), 5.7668f, 1.0e-3f);
    EXPECT_NEAR (curves.exponentForSensitivity (-50.0f), 0.0509f, 1.0e-3f);
}

TEST (VLMPECurveSettings, MapsKnownValuesThroughTheCurve)
{
    struct Case
    {
        float sensitivity, minimum, maximum;
        int input, expected;
    };

    // Results are rounded, not cut off. With a range of 0.25 to 0.75, input 0 gives 0.25 * 16383 =
    // 4095.75 and so 4096. At sensitivity 50, input 8192 gives about 0.5^5.767 * 16383 = 300.9 and
    // so 301.
    const Case cases[] = {
        { -100.0f, 0.0f, 1.0f, 1, 16225 },
        { -100.0f, 0.0f, 1.0f, 8192, 16372 },
        { 100.0f, 0.0f, 1.0f, 8192, 0 },
        { 100.0f, 0.0f, 1.0f, 12288, 52 },
        { 50.0f, 0.0f, 1.0f, 8192, 301 },
        { 0.0f, 0.25f, 0.75f, 0, 4096 },
        { 0.0f, 0.25f, 0.75f, 8192, 8192 },
        { 0.0f, 0.25f, 0.75f, 16383, 12287 },
        { 0.0f, 1.0f, 0.0f, 0, 16383 }, // a minimum above the maximum inverts the curve
        { 0.0f, 1.0f, 0.0f, 16383, 0 },
    };

    VLMPECurveSettings curves;

    for (const auto& c : cases)
    {
        curves.timbreSensitivity = c.sensitivity;
        curves.timbreMin = c.minimum;
        curves.timbreMax = c.maximum;
        curves.pressureSensitivity = c.sensitivity;
        curves.pressureMin = c.minimum;
        curves.pressureMax = c.maximum;

        const auto where = ::testing::Message() << "sensitivity " << c.sensitivity << ", range " << c.minimum
                                                << ".." << c.maximum << ", input " << c.input;
        EXPECT_EQ (curves.applyTimbreCurve (c.input), c.expected) << where;
        EXPECT_EQ (curves.applyPressureCurve (c.input), c.expected) << where;
        // The MPEValue overload must agree with the integer one.
        EXPECT_EQ (curves.applyTimbreCurve (juce::MPEValue::from14BitInt (c.input)).as14BitInt(), c.expected) << where;
    }
}

TEST (VLMPECurveSettings, EndsStayFixedAtEverySensitivity)
{
    VLMPECurveSettings curves;

    // 0 and 1 raised to a positive power stay put, so with the full range the ends cannot move.
    for (const float sensitivity : { -100.0f, -50.0f, -1.0f, 0.0f, 1.0f, 50.0f, 100.0f })
    {
        curves.timbreSensitivity = sensitivity;
        EXPECT_EQ (curves.applyTimbreCurve (0), 0) << sensitivity;
        EXPECT_EQ (curves.applyTimbreCurve (16383), 16383) << sensitivity;
    }
}

TEST (VLMPECurveSettings, TimbreAndPressureCurvesAreIndependent)
{
    VLMPECurveSettings curves;
    curves.timbreSensitivity = 100.0f;
    curves.pressureMin = 0.5f;

    // 0.5^20 * 16383 is about 0.016, which rounds to 0, while the pressure curve keeps its
    // exponent of 1.
    EXPECT_EQ (curves.applyTimbreCurve (8192), 0);
    EXPECT_EQ (curves.applyPressureCurve (0), 8192);
    EXPECT_FLOAT_EQ (curves.evaluatePressureCurve (1.0f), 1.0f);
    EXPECT_NEAR (curves.evaluateTimbreCurve (0.5f), std::pow (0.5f, 20.0f), 1.0e-9f);
    EXPECT_FLOAT_EQ (curves.evaluatePressureCurve (0.0f), 0.5f);
}

TEST (VLMPECurveSettings, OutOfRangeInputsAreHeldToFourteenBits)
{
    VLMPECurveSettings curves;
    curves.timbreSensitivity = 37.0f;

    EXPECT_EQ (curves.applyTimbreCurve (-20), 0);
    EXPECT_EQ (curves.applyTimbreCurve (99999), 16383);
}

TEST (VLMPECurveSettings, CurvesAllocateNothing)
{
    VLMPECurveSettings curves;
    curves.timbreSensitivity = -30.0f;
    curves.pressureSensitivity = 70.0f;

    // Created after the setup, so the count covers the curve calls alone.
    vltest::ScopedAllocationCounter counter;

    for (int value = 0; value <= 16383; value += 7)
    {
        curves.applyTimbreCurve (value);
        curves.applyPressureCurve (juce::MPEValue::from14BitInt (value));
    }

    EXPECT_EQ (counter.getAllocations(), 0u);
}
