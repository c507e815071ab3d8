/*
 * Pins the number of listed identifiers at 1030, so a change in that count fails here.
 */
#include <foundation/VLIds.h>
#include <gtest/gtest.h>

TEST (VLIds, Placeholder) { EXPECT_EQ (VLIds::getAllIds().size(), 1030); }
