/*
 * Checks the fixed level table: its order, that its paths are distinct and exist on the sample
 * card, and the lookup from a path to its index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/frame_services.h"
#include "ui/level_table.h"
#include "world/level_load.h"

TEST(LevelTableTest, SeventeenLevelsInFiveWorldsInOrder) {
    std::set<std::string> paths;
    int lastWorld = 1;
    std::set<int> worlds;
    for (const LevelEntry& level : gLevelTable) {
        paths.insert(level.path);
        const int world = worldOfMapPath(level.path);
        // Equal worlds may follow one another, so this only forbids stepping back; the set
        // compared below shows that none of the five is skipped.
        EXPECT_GE(world, lastWorld) << level.path << ": worlds come in order";
        lastWorld = world;
        worlds.insert(world);
        EXPECT_STREQ(level.name, " ") << "names come from the localised texts";
    }
    EXPECT_EQ(paths.size(), static_cast<size_t>(kLevelCount));
    EXPECT_EQ(worlds, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_STREQ(gLevelTable[0].path, kFirstLevelMap);
    EXPECT_STREQ(gLevelTable[16].path, "data/maps/5_2_CT.rux");
}

TEST(LevelTableTest, EveryLevelIsAMapOfTheSampleCard) {
    for (const LevelEntry& level : gLevelTable) {
        const auto file = std::filesystem::path(ZELQORIN_SAMPLE_CARD) / "QLVR583716" / level.path;
        EXPECT_TRUE(std::filesystem::exists(file)) << level.path;
    }
}

TEST(LevelTableTest, FindsLevelsByTheirExactPath) {
    EXPECT_EQ(findLevelIndex("data/maps/3_2_CH.rux"), 7);
    // The lookup is case-sensitive, and an unknown or null path gives -1.
    EXPECT_EQ(findLevelIndex("data/maps/3_2_ch.rux"), -1);
    EXPECT_EQ(findLevelIndex("data/maps/9_9_XX.rux"), -1);
    EXPECT_EQ(findLevelIndex(nullptr), -1);
}
