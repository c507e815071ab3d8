#pragma once

#include <cmath>

/** Clamps a parameter value into [low, high]; NaN becomes low.

    Parameter values arrive from preset text and from modulator bindings, so a
    NaN must never reach a coefficient, where it would silence the effect for
    good. When high < low (an absurdly low sample rate) high wins, keeping
    cutoffs below Nyquist.
*/
template <typename T>
constexpr T vlSafeClamp (T value, T low, T high) noexcept
{
    if (! (value >= low))
        value = low;

    return value > high ? high : value;
}
