#pragma once

#include <cstdint>
#include <numeric>

namespace vltest
{
/** A frequency ratio kept as an exact fraction, so expected tunings are computed
    without the logarithms and powers the code under test uses. */
struct ExactRatio
{
    int64_t numerator = 1;
    int64_t denominator = 1;

    ExactRatio operator* (ExactRatio other) const noexcept
    {
        return reduced ({ numerator * other.numerator, denominator * other.denominator });
    }

    ExactRatio operator/ (ExactRatio other) const noexcept
    {
        return reduced ({ numerator * other.denominator, denominator * other.numerator });
    }

    /** The ratio raised by whole periods of ratio period (down for negative counts). */
    ExactRatio shiftedByPeriods (ExactRatio period, int count) const noexcept
    {
        auto result = *this;

        for (int i = 0; i < count; ++i)
            result = result * period;
        for (int i = 0; i > count; --i)
            result = result / period;

        return result;
    }

    double toDouble() const noexcept    { return (double) numerator / (double) denominator; }

    static ExactRatio reduced (ExactRatio ratio) noexcept
    {
        const auto divisor = std::gcd (ratio.numerator, ratio.denominator);
        return { ratio.numerator / divisor, ratio.denominator / divisor };
    }
};

/** Floor division for notes below the root. */
inline int floorDivide (int value, int divisor) noexcept
{
    return value / divisor - ((value % divisor != 0 && value < 0) ? 1 : 0);
}

inline int floorModulo (int value, int divisor) noexcept
{
    return value - floorDivide (value, divisor) * divisor;
}
} // namespace vltest
