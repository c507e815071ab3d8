#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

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

    /** The ratio raised by whole periods (down for negative counts). */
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

/** A scale file, a mapping file and an A4 frequency (null and 0: none), with every
    MIDI note's frequency worked out independently: from exact fractions where the
    scale has them. */
struct ExactTuning
{
    const char* name;
    const char* scaleText;
    const char* mappingText;
    double a4;
    std::function<double (int note)> frequency;
};

namespace exact
{
inline int floorDivide (int value, int divisor) noexcept
{
    return value / divisor - ((value % divisor != 0 && value < 0) ? 1 : 0);
}

inline int floorModulo (int value, int divisor) noexcept
{
    return value - floorDivide (value, divisor) * divisor;
}

/** A degree counted from the root, whole periods of 2/1 included. */
inline ExactRatio degreeRatio (const std::vector<ExactRatio>& tones, int degree)
{
    const auto size = (int) tones.size();
    return tones[(size_t) floorModulo (degree, size)].shiftedByPeriods ({ 2, 1 }, floorDivide (degree, size));
}

/** The frequency a mapping of mapSize keys gives a note: keys map onto degrees of
    the repeated scale, the reference key sounds at its frequency, an unmapped key
    an octave below it. */
inline double mappedFrequency (const std::vector<ExactRatio>& tones, const std::vector<int>& keys, int rootNote,
                               int referenceNote, double referenceFrequency, int note)
{
    const auto mapSize = (int) keys.size();
    auto absoluteDegree = [&] (int key) -> int
    {
        const auto degree = keys[(size_t) floorModulo (key - rootNote, mapSize)];
        return degree < 0 ? -1 : floorDivide (key - rootNote, mapSize) * mapSize + degree;
    };

    if (keys[(size_t) floorModulo (note - rootNote, mapSize)] < 0)
        return referenceFrequency / 2.0;

    return referenceFrequency * (degreeRatio (tones, absoluteDegree (note)) / degreeRatio (tones, absoluteDegree (referenceNote))).toDouble();
}

inline const std::vector<ExactRatio>& justIntonation()
{
    static const std::vector<ExactRatio> tones { { 1, 1 }, { 16, 15 }, { 9, 8 }, { 6, 5 }, { 5, 4 }, { 4, 3 },
                                                 { 45, 32 }, { 3, 2 }, { 8, 5 }, { 5, 3 }, { 9, 5 }, { 15, 8 } };
    return tones;
}

inline const std::vector<ExactRatio>& justPentatonic()
{
    static const std::vector<ExactRatio> tones { { 1, 1 }, { 9, 8 }, { 5, 4 }, { 3, 2 }, { 5, 3 } };
    return tones;
}

constexpr const char* justIntonationScale = "! ji-12.scl\n5-limit just intonation\n 12\n!\n"
                                            " 16/15\n 9/8\n 6/5\n 5/4\n 4/3\n 45/32\n 3/2\n 8/5\n 5/3\n 9/5\n 15/8\n 2/1\n";
constexpr const char* pentatonicScale = "! penta.scl\nJust pentatonic\n5\n9/8\n5/4\n3/2\n5/3\n2/1\n";
constexpr const char* equalTemperamentScale = "12-TET in cents\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n"
                                              "700.0\n800.0\n900.0\n1000.0\n1100.0\n2/1\n";
constexpr double middleC = 261.62556530059874;
} // namespace exact

/** Twelve-tone equal temperament, just intonation from middle C and from A4 at 432 Hz,
    just intonation on the white keys only, and a five-tone scale with a mapping key 7
    (ten keys spread over two periods). */
inline const std::vector<ExactTuning>& getExactTunings()
{
    using namespace exact;

    static const std::vector<ExactTuning> tunings {
        { "12-TET", equalTemperamentScale, nullptr, 0.0,
          [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); } },
        { "just intonation", justIntonationScale, nullptr, 0.0,
          [] (int note) { return middleC * degreeRatio (justIntonation(), note - 60).toDouble(); } },
        { "just intonation, A4 432", justIntonationScale, nullptr, 432.0,
          [] (int note) { return 432.0 * (degreeRatio (justIntonation(), note - 60) / ExactRatio { 5, 3 }).toDouble(); } },
        { "just white keys", justIntonationScale, "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n", 0.0,
          [] (int note)
          {
              return mappedFrequency (justIntonation(), { 0, -1, 2, -1, 4, 5, -1, 7, -1, 9, -1, 11 }, 60, 69, 440.0, note);
          } },
        { "pentatonic with key 7", pentatonicScale, "10\n0\n127\n60\n62\n300.0\n0\n0\n1\n2\nx\n3\n4\n5\n6\nx\n7\n", 0.0,
          [] (int note) { return mappedFrequency (justPentatonic(), { 0, 1, 2, -1, 3, 4, 5, 6, -1, 7 }, 60, 62, 300.0, note); } },
    };

    return tunings;
}
} // namespace vltest
