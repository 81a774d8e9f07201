/*
 * Checks how many threads the software rasteriser is given: the core count, held between 1 and a
 * fixed maximum. The result is passed on through LP_NUM_THREADS, which is set just when the
 * environment has no value yet.
 */
#include "platform/rasteriser_threads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(RasteriserThreadsTest, AsManyAsTheCoresUpToTheMost) {
    // Zero or a negative core count, as when the number is unknown, still gives one thread.
    const struct {
        int cpus;
        int threads;
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {kMostRasteriserThreads, kMostRasteriserThreads},
                 {kMostRasteriserThreads + 1, kMostRasteriserThreads}, {64, kMostRasteriserThreads}};
    for (const auto& c : cases) EXPECT_EQ(rasteriserThreadsFor(c.cpus), c.threads) << c.cpus << " cores";
}

// Puts LP_NUM_THREADS back as the test found it.
class ThreadsVariable {
public:
    ThreadsVariable() {
        // Keeps a copy of the text, since the environment's own storage may change once the test
        // sets the variable.
        if (const char* v = std::getenv("LP_NUM_THREADS")) myBefore = v;
    }
    ~ThreadsVariable() {
        if (myBefore) setenv("LP_NUM_THREADS", myBefore->c_str(), 1);
        else unsetenv("LP_NUM_THREADS");
    }

private:
    // Empty means the variable was not set, which differs from set to an empty text; the
    // destructor then removes it.
    std::optional<std::string> myBefore;
};

TEST(RasteriserThreadsTest, SetsTheCountOnlyWhereTheEnvironmentSaysNone) {
    // Needs a name: an unnamed temporary would restore the variable at once instead of at the end
    // of the test.
    const ThreadsVariable keep;
    unsetenv("LP_NUM_THREADS");
    limitRasteriserThreads();
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), std::to_string(rasteriserThreadsHere()));

    // A count the player chose stands, 0 (drawing on the calling thread) included.
    for (const char* chosen : {"0", "12"}) {
        setenv("LP_NUM_THREADS", chosen, 1);
        limitRasteriserThreads();
        EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), chosen);
    }
}

}  // namespace
