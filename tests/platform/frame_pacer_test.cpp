#include "platform/clock.h"
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PacerTest : ::testing::Test {
    ManualClock clock;
    void SetUp() override { setClockSource(&clock); }
    void TearDown() override { setClockSource(nullptr); }

    // Runs frames that each take workMs of the clock before their present; returns the time each
    // next frame starts, when the wait after the present returns.
    std::vector<uint32_t> run(FramePacer& pacer, const std::vector<uint32_t>& workMs) {
        std::vector<uint32_t> starts;
        for (uint32_t w : workMs) {
            clock.now += w;
            pacer.waitForNextFrame();
            starts.push_back(clock.now);
        }
        return starts;
    }
};

TEST_F(PacerTest, SixtyFastFramesTakeOneSecondWithoutDrift) {
    FramePacer pacer;
    clock.now = 0xFFFFFF00u;  // across the clock's wrap
    const uint32_t start = clock.now;
    std::vector<uint32_t> p = run(pacer, std::vector<uint32_t>(61, 1));
    for (size_t i = 1; i < p.size(); ++i) {
        const uint32_t gap = p[i] - p[i - 1];
        EXPECT_GE(gap, 16u) << i;
        EXPECT_LE(gap, 18u) << i;
    }
    // Frame 60 is due at 1000 ms after frame 0; whole-millisecond rounding may add one.
    const uint32_t total = p[60] - p[0];
    EXPECT_GE(total, 1000u);
    EXPECT_LE(total, 1001u);
    EXPECT_EQ(p[0] - start, 1u);  // the first frame never waits
}

TEST_F(PacerTest, SlowFramesAreNotFollowedByABurst) {
    FramePacer pacer;
    // Two 100 ms frames, then fast ones: no extra wait after a late frame, and the fast ones
    // after it are still a period apart.
    std::vector<uint32_t> p = run(pacer, {1, 100, 100, 1, 1, 1});
    EXPECT_EQ(p[1] - p[0], 100u);
    EXPECT_EQ(p[2] - p[1], 100u);
    for (size_t i = 3; i < p.size(); ++i) {
        EXPECT_GE(p[i] - p[i - 1], 16u) << i;
        EXPECT_LE(p[i] - p[i - 1], 17u) << i;
    }
}

TEST_F(PacerTest, FramesSlowerThanThePeriodNeverSleep) {
    FramePacer pacer;
    std::vector<uint32_t> p = run(pacer, {20, 20, 20, 20});
    for (size_t i = 1; i < p.size(); ++i) EXPECT_EQ(p[i] - p[i - 1], 20u);
}

TEST_F(PacerTest, RateZeroIsUnpaced) {
    FramePacer pacer(0);
    std::vector<uint32_t> p = run(pacer, {1, 1, 1});
    EXPECT_EQ(p[2] - p[0], 2u);
}

}  // namespace
