#include <gtest/gtest.h>
#include "engine/fixed.h"
TEST(FixedFromFloat, One) { EXPECT_EQ(fixedFromFloat(1.0f).raw, 0x10000); }
