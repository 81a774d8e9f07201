/*
 * Checks the start values of the engine's globals from one table of rows, each pairing a global's
 * storage with the 32-bit words expected in it. The table is rebuilt on each call, and its rows
 * point at the live globals, so the same code reads them at process start and after a reset. One
 * test compares the snapshot taken during static initialisation; another overwrites the storage
 * and expects resetGameGlobals to bring the words back. The last test checks the conversion from
 * water level to surface height.
 */
#include "engine/globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file_layer.h"

namespace {

// Every global as its 32-bit words (a Fixed is one, a Vec3 three), with the words it starts with.
struct Row {
    const char* name;
    void* storage;
    // Must be a multiple of four, since the row is copied and compared as whole int32_t words.
    size_t bytes;
    std::vector<int32_t> start;
};

// Fills array globals: repeat({35}, n) takes a pattern of one word, 35, and gives n of them, where
// a plain vector built from (35, n) would hold 35 words of value n.
std::vector<int32_t> repeat(std::vector<int32_t> pattern, size_t times) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

constexpr int32_t raw(float f) { return fixedFromFloat(f).raw; }

// Variadic because braces do not protect commas from the preprocessor: {0, -0x10000, 0} arrives as
// three arguments and __VA_ARGS__ joins them again. On an array global, sizeof covers all its
// elements.
#define ROW(global, ...) Row{#global, static_cast<void*>(&global), sizeof(global), __VA_ARGS__}

std::vector<Row> startValueTable() {
    const std::vector<int32_t> zeroVec = {0, 0, 0};
    return {
        ROW(gFrameRate, {30 << 16}),
        ROW(gDoubleTapWindow, {250 << 16}),
        ROW(gIndoorBlend, {0}),
        ROW(gCameraViewOffsetY, {209715}),
        ROW(gCameraTilt, {0x10000}),
        ROW(gCameraPullX, {128 << 16}),
        ROW(gCameraPullY, {128 << 16}),
        ROW(gRoofFade, {0x10000}),
        ROW(gDetailFade, {0}),
        ROW(gDetailFadeTarget, {0}),
        // 6.2 rounded once; taking 0.09 as Fixed first and multiplying by 80 would give 406304.
        ROW(gWaterZ, {406323}),
        ROW(gSlowMotionBlend, {0}),
        ROW(gAmbientColour, zeroVec),
        ROW(gOutdoorAmbient, zeroVec),
        ROW(gIndoorAmbient, zeroVec),
        ROW(gDiffuseColour, zeroVec),
        ROW(gOutdoorDiffuse, zeroVec),
        ROW(gIndoorDiffuse, zeroVec),
        ROW(gCheckpointPos, zeroVec),
        ROW(gPlayerStart, zeroVec),
        ROW(gSceneUnderRoof, {0}),
        ROW(gAvatarLightRadius, {19661}),
        ROW(gCameraFocus, zeroVec),
        ROW(gCameraEye, zeroVec),
        ROW(gLightDirection, zeroVec),
        ROW(gGeneratorCandidates, repeat(zeroVec, kGeneratorCandidateCount)),
        ROW(gDoorOpenFactor, {0x10000}),
        ROW(gLastUnlockPos, repeat({raw(-99.0f)}, 3)),
        ROW(gScreenFlipTarget, {0}),
        ROW(gScreenFlip, {0}),
        ROW(gMoveAxes, zeroVec),
        ROW(gLastMoveDir, {0, -0x10000, 0}),
        ROW(gMoveDir, zeroVec),
        ROW(gCameraRoll, {0}),
        ROW(gAvgFrameMs, {20 << 16}),
        ROW(gSceneCentre, zeroVec),
        ROW(gWaterLevel, {80}),
        ROW(gGroundLevel, {100}),
        ROW(gDaylight, {1}),
        ROW(gDifficulty, {2}),
        ROW(gAvatarLightColour, {255, 255, 255}),
        ROW(gLastFootstepClock, {-600}),
        ROW(gDrawnWindowX, {-999}),
        ROW(gDrawnWindowY, {-999}),
        ROW(gPlayerWeaponDelay, repeat({1000}, kPlayerWeaponCount)),
        ROW(gPlayerBulletSpeed, repeat({35}, kPlayerWeaponCount)),
    };
}

std::vector<int32_t> wordsOf(const Row& row) {
    std::vector<int32_t> words(row.bytes / sizeof(int32_t));
    std::memcpy(words.data(), row.storage, row.bytes);
    return words;
}

std::vector<std::vector<int32_t>> readAll() {
    std::vector<std::vector<int32_t>> values;
    for (const Row& row : startValueTable()) values.push_back(wordsOf(row));
    return values;
}

// Read while the test program is still being set up, before any test can have changed a value:
// catches a start value that depends on another file's initialisation order.
const std::vector<std::vector<int32_t>> kAtProcessStart = readAll();

TEST(GameGlobals, HoldTheirStartValuesBeforeAnythingRuns) {
    const std::vector<Row> table = startValueTable();
    ASSERT_EQ(kAtProcessStart.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        // Sizes come first, so a global that gained or lost a field fails here with its name: a
        // Vec3 is 12 bytes and needs 3 start words.
        ASSERT_EQ(table[i].bytes, table[i].start.size() * sizeof(int32_t)) << table[i].name;
        EXPECT_EQ(kAtProcessStart[i], table[i].start) << table[i].name;
    }
}

TEST(GameGlobals, ResetRestoresEveryStartValue) {
    // Every word becomes 0x5A5A5A5A, which is no row's start value, so a global the reset forgets
    // shows up below.
    for (const Row& row : startValueTable()) std::memset(row.storage, 0x5A, row.bytes);
    // The card flags have no row in the table, so they are spoiled and checked by hand.
    gCardPresent = 0;
    gCardReady = 0;

    resetGameGlobals();

    for (const Row& row : startValueTable()) EXPECT_EQ(wordsOf(row), row.start) << row.name;
    EXPECT_EQ(gCardPresent, 1);
    EXPECT_EQ(gCardReady, 1);
}

// The expected heights follow level x 0.09 - 1: level 100 gives 9 - 1 = 8, level 255 gives 22.95 -
// 1 = 21.95. Comparing raw values catches a rounding slip of one step.
TEST(GameGlobals, WaterSurfaceFollowsTheWaterLevel) {
    struct Case {
        int32_t level;
        int32_t zRaw;
    };
    const std::vector<Case> cases = {
        {80, 406323},    // 6.2
        {0, -0x10000},   // -1.0
        {11, -655},      // -0.01: just under the floor at level 11
        {100, 8 << 16},
        {255, 1438515},  // 21.95
    };
    for (const Case& c : cases) EXPECT_EQ(waterZForLevel(c.level).raw, c.zRaw) << "level " << c.level;
}

}  // namespace
