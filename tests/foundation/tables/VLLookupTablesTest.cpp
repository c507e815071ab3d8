/*
 * Compares the tanh and atanh tables with the standard functions and checks that inputs beyond
 * their ranges, -20 to 20 and 0.001 to 0.999, give the value at the nearer end.
 */
#include <foundation/tables/VLLookupTables.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (VLLookupTables, FollowTheirFunctionsInsideTheRange)
{
    for (float x = -5.0f; x <= 5.0f; x += 0.37f)
        EXPECT_NEAR (tanhTable (x), std::tanh (x), 2e-3f) << x;

    for (float x = 0.01f; x <= 0.95f; x += 0.031f)
        EXPECT_NEAR (atanhTable (x), std::atanh (x), 5e-3f) << x;

    EXPECT_FLOAT_EQ (tanhTable (-20.0f), std::tanh (-20.0f));
    EXPECT_FLOAT_EQ (tanhTable (20.0f), std::tanh (20.0f));
    EXPECT_NEAR (atanhTable (0.001f), std::atanh (0.001f), 1e-6f);
    // A looser tolerance than at 0.001, as atanh is steep close to 1.
    EXPECT_NEAR (atanhTable (0.999f), std::atanh (0.999f), 1e-4f);
}

TEST (VLLookupTables, InputsOutsideTheRangeAreHeldToItsEnds)
{
    EXPECT_EQ (tanhTable (25.0f), tanhTable (20.0f));
    EXPECT_EQ (tanhTable (1.0e9f), tanhTable (20.0f));
    EXPECT_EQ (tanhTable (-25.0f), tanhTable (-20.0f));
    EXPECT_EQ (atanhTable (1.0f), atanhTable (0.999f));
    EXPECT_EQ (atanhTable (5.0f), atanhTable (0.999f));
    EXPECT_EQ (atanhTable (0.0f), atanhTable (0.001f));
    // Negative inputs are not mirrored: they get the lower end's value.
    EXPECT_EQ (atanhTable (-1.0f), atanhTable (0.001f));
}
} // namespace
