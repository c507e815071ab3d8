/*
 * Checks that version text is parsed leniently, printed as three decimals and compared as numbers.
 */
#include <foundation/library/VLVersionNumber.h>

#include <gtest/gtest.h>

TEST (VLVersionNumber, ParsesLeadingNumbersOfTheFirstThreePieces)
{
    // A piece without leading digits gives 0 and a fourth piece is ignored, so " 7rc.-2.+3.9"
    // becomes 7, -2, 3. A number too large for an int stops at 2147483647.
    const std::pair<const char*, VLVersionNumber> cases[] = {
        { "1.4.0", { 1, 4, 0 } },
        { "2.10.3", { 2, 10, 3 } },
        { "1.2", { 1, 2, 0 } },
        { "1..3", { 1, 0, 3 } },
        { "beta.2.3", { 0, 2, 3 } },
        { " 7rc.-2.+3.9", { 7, -2, 3 } },
        { "", { 0, 0, 0 } },
        { "99999999999999999999.1.1", { 2147483647, 1, 1 } },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (VLVersionNumber::fromString (text), expected) << text;
}

TEST (VLVersionNumber, WritesDecimalsAndComparesFieldByField)
{
    EXPECT_EQ (VLVersionNumber ({ 2, 10, 3 }).toString(), "2.10.3");
    EXPECT_EQ (VLVersionNumber().toString(), "0.0.0");
    EXPECT_TRUE (VLVersionNumber().isZero());
    // Compared as text, "1.10.0" would come before "1.9.9".
    EXPECT_LT (VLVersionNumber ({ 1, 9, 9 }), VLVersionNumber ({ 1, 10, 0 }));
    EXPECT_GT (VLVersionNumber ({ 2, 0, 0 }), VLVersionNumber ({ 1, 99, 99 }));
}
