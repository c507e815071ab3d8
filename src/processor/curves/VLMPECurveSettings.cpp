/*
 * Bends 14-bit timbre and pressure values along a power curve and scales the result between a
 * minimum and a maximum. The sensitivity picks the exponent, through a skewed range set up once in
 * the constructor and only read afterwards. The apply methods work on whole 14-bit numbers, while
 * the evaluate methods return the same curve as a float without rounding. Settings are loaded from
 * the atomics on every call, so a change takes effect with the next value.
 */
#include "processor/curves/VLMPECurveSettings.h"

#include <cmath>

namespace
{
constexpr int maxValue14Bit = 16383;
}

VLMPECurveSettings::VLMPECurveSettings()
    : exponentRange (0.001, 20.0, 0.001)
{
    // Puts exponent 1, a straight line, at the middle of the range, which is where sensitivity 0
    // lands.
    exponentRange.setSkewForCentre (1.0);
}

float VLMPECurveSettings::exponentForSensitivity (float sensitivity) const noexcept
{
    // Maps -100..100 to 0..1: -100 gives exponent 0.001, 0 gives about 1 and 100 gives 20. Higher
    // sensitivities therefore hold the output low until the input nears its top.
    const auto proportion = (sensitivity + 100.0f) / 200.0f;
    return (float) exponentRange.convertFrom0to1 ((double) proportion);
}

int VLMPECurveSettings::applyCurve (int value, float sensitivity, float minimum, float maximum) const noexcept
{
    // The clamp keeps the base of pow() within 0..1; a negative base with a fractional exponent
    // would give NaN.
    const auto x = (float) juce::jlimit (0, maxValue14Bit, value) / (float) maxValue14Bit;
    const auto y = std::pow (x, exponentForSensitivity (sensitivity));
    // With sensitivity 0, minimum 0.25 and maximum 0.75, input 0 comes out as 4096 and 16383 as
    // 12287. A minimum above the maximum turns the curve upside down.
    const auto r = minimum + (maximum - minimum) * y;
    return juce::roundToInt (r * (float) maxValue14Bit);
}

float VLMPECurveSettings::evaluateCurve (float x, float sensitivity, float minimum, float maximum) const noexcept
{
    // Does not clamp x, so the caller must keep it within 0..1.
    return minimum + (maximum - minimum) * std::pow (x, exponentForSensitivity (sensitivity));
}

int VLMPECurveSettings::applyTimbreCurve (int timbre) const noexcept
{
    // The three loads are separate, so a value processed during an edit may combine old and new
    // settings.
    return applyCurve (timbre,
                       timbreSensitivity.load (std::memory_order_relaxed),
                       timbreMin.load (std::memory_order_relaxed),
                       timbreMax.load (std::memory_order_relaxed));
}

int VLMPECurveSettings::applyPressureCurve (int pressure) const noexcept
{
    return applyCurve (pressure,
                       pressureSensitivity.load (std::memory_order_relaxed),
                       pressureMin.load (std::memory_order_relaxed),
                       pressureMax.load (std::memory_order_relaxed));
}

juce::MPEValue VLMPECurveSettings::applyTimbreCurve (juce::MPEValue timbre) const noexcept
{
    // Goes through the integer overload, so both forms give the same 14-bit result.
    return juce::MPEValue::from14BitInt (applyTimbreCurve (timbre.as14BitInt()));
}

juce::MPEValue VLMPECurveSettings::applyPressureCurve (juce::MPEValue pressure) const noexcept
{
    return juce::MPEValue::from14BitInt (applyPressureCurve (pressure.as14BitInt()));
}

float VLMPECurveSettings::evaluateTimbreCurve (float x) const noexcept
{
    return evaluateCurve (x,
                          timbreSensitivity.load (std::memory_order_relaxed),
                          timbreMin.load (std::memory_order_relaxed),
                          timbreMax.load (std::memory_order_relaxed));
}

float VLMPECurveSettings::evaluatePressureCurve (float x) const noexcept
{
    return evaluateCurve (x,
                          pressureSensitivity.load (std::memory_order_relaxed),
                          pressureMin.load (std::memory_order_relaxed),
                          pressureMax.load (std::memory_order_relaxed));
}
