#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The user's MPE timbre and pressure curves: a power curve per dimension,
    bent by a sensitivity, with its own output range.

    Written on the message thread by the settings screen and the state loader,
    read on the audio thread at note start and on every timbre or pressure
    change; each field is its own lock-free atomic. A minimum above the maximum
    is allowed and inverts the curve. */
struct VLMPECurveSettings
{
    VLMPECurveSettings();

    /** Maps a 14-bit timbre or pressure value through its curve. */
    juce::MPEValue applyTimbreCurve (juce::MPEValue timbre) const noexcept;
    juce::MPEValue applyPressureCurve (juce::MPEValue pressure) const noexcept;

    /** The same on raw 14-bit integers, as the voices hold them; inputs are
        held to 0..16383. */
    int applyTimbreCurve (int timbre) const noexcept;
    int applyPressureCurve (int pressure) const noexcept;

    /** The curves on a proportion 0..1, for plotting. */
    float evaluateTimbreCurve (float x) const noexcept;
    float evaluatePressureCurve (float x) const noexcept;

    /** The curve's exponent for a sensitivity of -100..100: 0.001 at -100,
        1 at 0, 20 at +100. */
    float exponentForSensitivity (float sensitivity) const noexcept;

    std::atomic<float> timbreSensitivity { 0.0f };   // -100..100
    std::atomic<float> pressureSensitivity { 0.0f }; // -100..100
    std::atomic<float> timbreMin { 0.0f };           // 0..1
    std::atomic<float> timbreMax { 1.0f };           // 0..1
    std::atomic<float> pressureMin { 0.0f };         // 0..1
    std::atomic<float> pressureMax { 1.0f };         // 0..1

    /** Sensitivity proportion to exponent, skewed so that 1.0 lies at the middle. */
    juce::NormalisableRange<double> exponentRange;

private:
    int applyCurve (int value, float sensitivity, float minimum, float maximum) const noexcept;
    float evaluateCurve (float x, float sensitivity, float minimum, float maximum) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (VLMPECurveSettings)
};
