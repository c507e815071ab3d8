#pragma once

#include <array>
#include <cstdint>

/** The 32 ways six FM operators are connected. Operators are numbered 0..5 here (1..6 to the
    user); a higher-numbered operator only ever modulates a lower-numbered one, so evaluating
    from operator 5 down to 0 computes every modulator before its targets.
*/
struct FM6OperatorAlgorithm
{
    /** Bit j of modulators[i] is set when operator j modulates operator i. */
    std::array<std::uint8_t, 6> modulators;
    /** Bit i is set when operator i is heard at the output. */
    std::uint8_t carriers;
    /** The one operator that feeds its own output back into its phase. */
    int feedbackOperator;
};

namespace FM6OperatorAlgorithms
{
constexpr int numAlgorithms = 32;

constexpr std::uint8_t op (int number) { return (std::uint8_t) (1u << (number - 1)); }

// Rows list, for operators 1..6, the operators that modulate them.
constexpr std::array<FM6OperatorAlgorithm, numAlgorithms> table {{
    /*  1 */ { { op (2), 0, op (4), op (5), op (6), 0 }, op (1) | op (3), 5 },
    /*  2 */ { { op (2), 0, op (4), op (5), op (6), 0 }, op (1) | op (3), 1 },
    /*  3 */ { { op (2), op (3), 0, op (5), op (6), 0 }, op (1) | op (4), 5 },
    /*  4 */ { { op (2), op (3), 0, op (5), op (6), 0 }, op (1) | op (4), 5 },
    /*  5 */ { { op (2), 0, op (4), 0, op (6), 0 }, op (1) | op (3) | op (5), 5 },
    /*  6 */ { { op (2), 0, op (4), 0, op (6), 0 }, op (1) | op (3) | op (5), 4 },
    /*  7 */ { { op (2), 0, op (4) | op (5), 0, op (6), 0 }, op (1) | op (3), 5 },
    /*  8 */ { { op (2), 0, op (4) | op (5), 0, op (6), 0 }, op (1) | op (3), 3 },
    /*  9 */ { { op (2), 0, op (4) | op (5), 0, op (6), 0 }, op (1) | op (3), 1 },
    /* 10 */ { { op (2), op (3), 0, op (5) | op (6), 0, 0 }, op (1) | op (4), 2 },
    /* 11 */ { { op (2), op (3), 0, op (5) | op (6), 0, 0 }, op (1) | op (4), 5 },
    /* 12 */ { { op (2), 0, op (4) | op (5) | op (6), 0, 0, 0 }, op (1) | op (3), 1 },
    /* 13 */ { { op (2), 0, op (4) | op (5) | op (6), 0, 0, 0 }, op (1) | op (3), 5 },
    /* 14 */ { { op (2), 0, op (4), op (5) | op (6), 0, 0 }, op (1) | op (3), 5 },
    /* 15 */ { { op (2), 0, op (4), op (5) | op (6), 0, 0 }, op (1) | op (3), 1 },
    /* 16 */ { { op (2) | op (3) | op (5), 0, op (4), 0, op (6), 0 }, op (1), 5 },
    /* 17 */ { { op (2) | op (3) | op (5), 0, op (4), 0, op (6), 0 }, op (1), 1 },
    /* 18 */ { { op (2) | op (3) | op (4), 0, 0, op (5), op (6), 0 }, op (1), 2 },
    /* 19 */ { { op (2), op (3), 0, op (6), op (6), 0 }, op (1) | op (4) | op (5), 5 },
    /* 20 */ { { op (3), op (3), 0, op (5) | op (6), 0, 0 }, op (1) | op (2) | op (4), 2 },
    /* 21 */ { { op (3), op (3), 0, op (6), op (6), 0 }, op (1) | op (2) | op (4) | op (5), 2 },
    /* 22 */ { { op (2), 0, op (6), op (6), op (6), 0 }, op (1) | op (3) | op (4) | op (5), 5 },
    /* 23 */ { { 0, op (3), 0, op (6), op (6), 0 }, op (1) | op (2) | op (4) | op (5), 5 },
    /* 24 */ { { 0, 0, op (6), op (6), op (6), 0 }, op (1) | op (2) | op (3) | op (4) | op (5), 5 },
    /* 25 */ { { 0, 0, 0, op (6), op (6), 0 }, op (1) | op (2) | op (3) | op (4) | op (5), 5 },
    /* 26 */ { { 0, op (3), 0, op (5) | op (6), 0, 0 }, op (1) | op (2) | op (4), 5 },
    /* 27 */ { { 0, op (3), 0, op (5) | op (6), 0, 0 }, op (1) | op (2) | op (4), 2 },
    /* 28 */ { { op (2), 0, op (4), op (5), 0, 0 }, op (1) | op (3) | op (6), 4 },
    /* 29 */ { { 0, 0, op (4), 0, op (6), 0 }, op (1) | op (2) | op (3) | op (5), 5 },
    /* 30 */ { { 0, 0, op (4), op (5), 0, 0 }, op (1) | op (2) | op (3) | op (6), 4 },
    /* 31 */ { { 0, 0, 0, 0, op (6), 0 }, op (1) | op (2) | op (3) | op (4) | op (5), 5 },
    /* 32 */ { { 0, 0, 0, 0, 0, 0 }, op (1) | op (2) | op (3) | op (4) | op (5) | op (6), 5 },
}};

/** The routing of algorithm 1..32 (out-of-range numbers are held to that range). */
constexpr const FM6OperatorAlgorithm& get (int algorithm)
{
    return table[(size_t) (algorithm < 1 ? 1 : (algorithm > numAlgorithms ? numAlgorithms : algorithm)) - 1];
}
} // namespace FM6OperatorAlgorithms
