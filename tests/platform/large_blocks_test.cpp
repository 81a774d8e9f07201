/*
 * Checks the large block allocator with and without large pages: alignment, zeroed contents, and
 * that two blocks do not overlap.
 */
#include "platform/large_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

TEST(LargeBlocksTest, BlocksAreAlignedZeroedWritableAndApart) {
    for (bool largePages : {false, true}) {
        auto* a = static_cast<unsigned char*>(allocateLargeBlock(largePages));
        auto* b = static_cast<unsigned char*>(allocateLargeBlock(largePages));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        for (unsigned char* block : {a, b}) {
            // Blocks are aligned to their own size, so an address inside one can be rounded down
            // to find its start.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockBytes, 0u) << largePages;
            EXPECT_TRUE(std::all_of(block, block + kLargeBlockBytes, [](unsigned char v) { return v == 0; }));
        }
        // The whole of each block is the caller's: filling one leaves the other as it was.
        std::memset(a, 0xA5, kLargeBlockBytes);
        // Reads the last byte back, which shows that the block is writable to its very end.
        EXPECT_EQ(a[kLargeBlockBytes - 1], 0xA5);
        EXPECT_TRUE(std::all_of(b, b + kLargeBlockBytes, [](unsigned char v) { return v == 0; })) << largePages;
    }
}

}  // namespace
