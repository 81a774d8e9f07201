/*
 * Checks that a lock on a file admits one holder at a time, and that it is freed by release or by
 * the holder's destruction. Further tests cover a path that cannot be created and the environment
 * variables that choose the lock's place and switch it off.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The process id in the file name keeps test processes that run side by side from refusing each
// other's locks.
struct InstanceLockTest : ::testing::Test {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zelqorin-lock-test-" + std::to_string(::getpid()) + ".lock");
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    InstanceLock first, second;
    ASSERT_TRUE(first.acquire(path));
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(second.acquire(path));
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_TRUE(second.acquire(path));
}

TEST_F(InstanceLockTest, LockEndsWithItsHolder) {
    {
        InstanceLock gone;
        ASSERT_TRUE(gone.acquire(path));
    }
    InstanceLock next;
    EXPECT_TRUE(next.acquire(path));
}

TEST_F(InstanceLockTest, UnwritablePlaceMeansNoLockRatherThanNoGame) {
    InstanceLock lock;
    // acquire answers whether the game may go on, not whether a lock exists; held tells the two
    // apart.
    EXPECT_TRUE(lock.acquire("/nonexistent-folder/zelqorin.lock"));
    EXPECT_FALSE(lock.held());
}

TEST(InstanceLockPlace, RuntimeFolderFirstThenTmpAndTheSwitch) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, since the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string keep = saved ? saved : "";
    const std::string tmp = std::filesystem::temp_directory_path().string();
    setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
    EXPECT_EQ(instanceLockPath(), std::filesystem::path(tmp) / "zelqorin.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instanceLockPath().parent_path(), std::filesystem::path("/tmp"));
    if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);

    setenv("ZELQORIN_NO_LOCK", "1", 1);
    EXPECT_FALSE(instanceLockEnabled());
    setenv("ZELQORIN_NO_LOCK", "0", 1);
    EXPECT_TRUE(instanceLockEnabled());
    setenv("ZELQORIN_NO_LOCK", "1", 1);  // as ctest runs us
}

}  // namespace
