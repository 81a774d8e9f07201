/*
 * Checks where the world map puts the player's marker, first as plain arithmetic on a table of
 * levels, then through the drawn quads. The screen tests take the player and the minimap from a
 * recorder that stands in for the screen services. The marker's position lives in globals that
 * drawWorldMapScreen() fills when they are empty and clearWorldMapMarker() empties, so a test has
 * to clear them to get a new placement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/screen_services_recorder.h"
#include "ui/level_table.h"
#include "ui/world_map.h"

namespace {

TEST(WorldMapTest, MarkerFollowsTheLevelsCalibration) {
    struct Case {
        const char* map;
        int32_t tileX, tileY;
        int32_t x, y;
    };
    // (px - tileX0) x scaleX + screenX0 + 28, (py - tileY0) x scaleY + screenY0 - 12, in float.
    const std::vector<Case> cases = {
        {"data/maps/1_1_SS.rux", 82, 103, 71, 12},
        {"data/maps/1_1_SS.rux", 100, 120, 98, 37},     // 18 x 1.5 + 71, 17 x 1.5 + 12 = 37.5
        {"data/maps/1_2_SS.rux", 94, 111, 108, 23},     // 10 x 1.37 + 95 = 108.7, 10 x 1.35 + 10 = 23.5
        {"data/maps/3_5_CH.rux", 100, 100, 57, -28},    // -8 x 3.89 + 89 = 57.88, -18 x 3.83 + 40 = -28.94
        {"data/maps/5_2_CT.rux", 115, 99, 142, 34},
        {"data/maps/unknown.rux", 82, 103, 71, 12},     // row 0
    };
    // The fraction is cut toward zero, not rounded down: -28.94 gives -28, and 37.5 gives 37. A
    // map without a row of its own uses the first one.
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        computeWorldMapMarker(c.map, c.tileX, c.tileY, x, y);
        EXPECT_EQ(x, c.x) << c.map << " " << c.tileX;
        EXPECT_EQ(y, c.y) << c.map << " " << c.tileY;
    }
}

class WorldMapScreenTest : public ::testing::Test {
protected:
    ScopedScreenServices services;
    // Refers into services, so it must be declared after it: members are set up in the order they
    // are declared.
    RecordingScreenServices& rec = services.rec;
    Critter player{};
    void SetUp() override {
        clearWorldMapMarker();
        rec.avatar = &player;
        gMapMarkerTexture = 7;
    }
    void TearDown() override {
        clearWorldMapMarker();
        gMapMarkerTexture = 0;
    }
};

TEST_F(WorldMapScreenTest, DrawsTheMinimapAndACyanMarkerPlacedOncePerOpening) {
    rec.minimap = 9;
    // The whole tile (100, 120) counts. With the fraction kept, 18.7 x 1.5 + 71 would give 99 and
    // not 98.
    player.myPos = {fixedFromDouble(100.7), fixedFromDouble(120.2), 0_fx};
    drawWorldMapScreen(16);
    ASSERT_EQ(rec.quads.size(), 2u);
    EXPECT_EQ(rec.quads[0].texture, 9u);
    // 256 wide in a frame of 320 leaves 32 on each side.
    EXPECT_EQ(rec.quads[0].x, 32.0f);
    EXPECT_EQ(rec.quads[0].y, -8.0f);
    EXPECT_EQ(rec.quads[0].w, 256.0f);
    EXPECT_EQ(rec.quads[1].texture, 7u);
    EXPECT_EQ(rec.quads[1].x, 98.0f);
    EXPECT_EQ(rec.quads[1].y, 37.0f);
    EXPECT_EQ(rec.quads[1].w, 8.0f);
    // Red is the lowest byte, so 00 there with full green and blue is cyan.
    EXPECT_EQ(rec.quads[1].colour, 0xFFFFFF00u);
    // It does not follow the player while the map is open...
    player.myPos.x = 120_fx;
    rec.quads.clear();
    drawWorldMapScreen(16);
    EXPECT_EQ(rec.quads[1].x, 98.0f);
    // ...and is placed again on the next opening.
    clearWorldMapMarker();
    rec.quads.clear();
    drawWorldMapScreen(16);
    // (120 - 82) x 1.5 + 71 = 128.
    EXPECT_EQ(rec.quads[1].x, 128.0f);
}

// A position of (0, 0) doubles as "not placed yet", so a marker that really lands there is worked
// out anew on the next draw and follows the player.
TEST_F(WorldMapScreenTest, AMarkerAtTheOriginIsPlacedAgain) {
    // Row 0: tile (35, 95) lands on (0.5, 0), cut to (0, 0).
    player.myPos = {35_fx, 95_fx, 0_fx};
    drawWorldMapScreen(16);
    EXPECT_EQ(gWorldMapMarkerX, 0);
    EXPECT_EQ(gWorldMapMarkerY, 0);
    player.myPos = {82_fx, 103_fx, 0_fx};
    drawWorldMapScreen(16);
    EXPECT_EQ(gWorldMapMarkerX, 71);
    EXPECT_EQ(gWorldMapMarkerY, 12);
}

TEST_F(WorldMapScreenTest, WithoutAMinimapOnlyTheMarkerIsDrawn) {
    drawWorldMapScreen(16);
    ASSERT_EQ(rec.quads.size(), 1u);
    EXPECT_EQ(rec.quads[0].texture, 7u);
}

}  // namespace
