// Water and ceilings without GL: the water's index list, waves, shore colour and reflection
// drift; which tiles get a ceiling, at what height, and how roofs fade.
#include "world/ceilings_water.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/sound_listener.h"
#include "engine/vertex_array.h"
#include "tests/support/world_fixture.h"

namespace {

// Fixture for the globals the water code reads. SetUp puts the camera at (20, 30), whose window
// starts at (17, 27), and the water at height 80; the tests then change tiles, clock or eye and
// call the builders with origin, which has to match that camera.
class WaterTest : public testing::Test {
public:
    TestWorld tw;
    WindowOrigin origin{17, 27};

    void SetUp() override {
        gCameraFocus = {20_fx, 30_fx, fixedZero};  // window origin (17, 27)
        gWaterZ = heightToZ(80);
        gGameClock = 0;
        gCameraEye = {};
    }
    // These globals outlive the fixture. gLastRoofHeight is carried from one ceiling lookup to the
    // next, and RoofsBorrowTheHeightOfTheWallsAround asserts that it starts at kFirstRoofHeight.
    void TearDown() override {
        resetGameGlobals();
        gGameClock = 0;
        gWaterIndexCount = 0;
        gLastRoofHeight = kFirstRoofHeight;
    }
    Vec3 waterVertex(int a, int b) {
        Vec3 p;
        getVertexPosition(p, *tw.world().waterVertices, static_cast<uint32_t>(cornerVertex(a, b)));
        return p;
    }
};

TEST_F(WaterTest, IndexListHoldsTheWaterQuadsOfTheWindowInFloorOrder) {
    ASSERT_EQ(drawnWindowOrigin().x, origin.x);
    ASSERT_EQ(drawnWindowOrigin().y, origin.y);
    buildWaterIndices(tw.world(), origin);
    EXPECT_EQ(gWaterIndexCount, 0);

    // Tile (18, 28) spans corners (1, 1) .. (2, 2); the next along y is split the other way.
    tw.tile(18, 28).flags = kTileWater;
    tw.tile(18, 29).flags = kTileWater | kTileQuadDiagonal;
    tw.tile(16, 28).flags = kTileWater;  // left of the window
    tw.tile(18, 35).flags = kTileWater;  // below it
    buildWaterIndices(tw.world(), origin);
    // Two quads of six indices; the tiles outside the window add none. The first quad is cut along
    // k0-k2, the second, with kTileQuadDiagonal, along m1-m3.
    ASSERT_EQ(gWaterIndexCount, 12);
    const uint16_t k0 = cornerVertex(1, 1), k1 = cornerVertex(2, 1), k2 = cornerVertex(2, 2), k3 = cornerVertex(1, 2);
    EXPECT_EQ(std::vector<uint16_t>(gWaterIndices, gWaterIndices + 6), (std::vector<uint16_t>{k2, k1, k0, k2, k0, k3}));
    const uint16_t m0 = k3, m1 = k2, m2 = cornerVertex(2, 3), m3 = cornerVertex(1, 3);
    EXPECT_EQ(std::vector<uint16_t>(gWaterIndices + 6, gWaterIndices + 12),
              (std::vector<uint16_t>{m2, m1, m3, m1, m0, m3}));

    // A window full of water fills the list exactly.
    for (int x = 17; x <= 25; ++x)
        for (int y = 27; y <= 34; ++y) tw.tile(x, y).flags = kTileWater;
    // 9 columns by 8 rows by 6 indices make 432. The tiles at (16, 28) and (18, 35) are still
    // water, so taking either in would push the count past that.
    buildWaterIndices(tw.world(), origin);
    EXPECT_EQ(gWaterIndexCount, kWaterIndexCapacity);
}

TEST_F(WaterTest, CornerColourDarkensTowardTheShore) {
    struct Case {
        std::string name;
        int floorHeight;
        Fixed light;
        RgbaColor want;
    };
    // Water stands at 80, so 81 is the first height that counts as shore. The other wanted values
    // fit 0.3 + light, capped at 1.0, times 0.7 of 255: no light gives 53.5, half light 142.8,
    // full light 178.5.
    const std::vector<Case> cases = {
        {"ground above the water: black at half alpha", 81, fixedOne, {0, 0, 0, 128}},
        {"ground at the water's height is under water", 80, fixedOne, {178, 178, 177, 128}},
        {"full light", 60, fixedOne, {178, 178, 177, 128}},
        {"more light than 1.0 still caps at 0.7", 60, 1.5_fx, {178, 178, 177, 128}},
        {"a dark corner keeps 0.3 of the light", 60, fixedZero, {53, 53, 53, 128}},
        {"half light", 60, 0.5_fx, {142, 142, 142, 128}},
    };
    for (const Case& c : cases) {
        const RgbaColor got = waterCornerColour(c.floorHeight, c.light);
        EXPECT_NEAR(got.r, c.want.r, 1) << c.name;
        EXPECT_NEAR(got.g, c.want.g, 1) << c.name;
        EXPECT_NEAR(got.b, c.want.b, 1) << c.name;
        EXPECT_EQ(got.a, c.want.a) << c.name;
    }
}

TEST_F(WaterTest, SurfaceBobsWithinItsBandAndTheReflectionDrifts) {
    MapTile pond = defaultMapTile();
    pond.floorHeight = 60;
    tw.fill(pond);
    tw.tile(20, 30).floorHeight = 90;  // the shore: corner (4, 4)
    Fixed lowest = 100_fx, highest = -100_fx;
    Vec3 first{};
    Vec2 firstTex{};
    // At 0.0007 and 0.001 radians per ms, 20000 ms turn the two wave phases by 14 and 20 radians,
    // more than two full turns each, so the surface gets near both ends of its band.
    for (int32_t clock = 0; clock <= 20000; clock += 37) {
        gGameClock = clock;
        buildWaterVertices(tw.world(), origin);
        for (int a = 0; a < kWindowCornerColumns; ++a) {
            for (int b = 0; b < kWindowCornerRows; ++b) {
                const Vec3 p = waterVertex(a, b);
                lowest = std::min(lowest, p.z);
                highest = std::max(highest, p.z);
            }
        }
        if (clock == 0) {
            first = waterVertex(3, 3);
            firstTex = getVertexTexcoord(*tw.world().waterVertices, cornerVertex(3, 3));
        }
    }
    // The band reaches about 0.04 either side of a level 0.012 below gWaterZ, which is why the
    // limits are not symmetric.
    EXPECT_GE(lowest, gWaterZ - 0.0521_fx);
    EXPECT_LE(highest, gWaterZ + 0.0281_fx);
    EXPECT_LT(lowest, gWaterZ - 0.04_fx);  // the band is really used
    EXPECT_GT(highest, gWaterZ + 0.015_fx);
    EXPECT_NE(waterVertex(3, 3).z, first.z);
    EXPECT_EQ(waterVertex(3, 3).x, first.x);
    EXPECT_NE(getVertexTexcoord(*tw.world().waterVertices, cornerVertex(3, 3)), firstTex);
    // A corner takes the floor height of the tile that ends there: (4, 4) belongs to tile (20,
    // 30), at 90 above the water, while (3, 4) belongs to tile (19, 30), still at 60.
    EXPECT_EQ(tw.world().waterVertices->colours[cornerVertex(4, 4)], (RgbaColor{0, 0, 0, 128}));
    EXPECT_EQ(tw.world().waterVertices->colours[cornerVertex(3, 4)].r, 178);

    // The reflection moves against the camera: one tile of eye movement in x shifts it by 0.01.
    gGameClock = 0;
    // Both builds use clock 0, so the waves add the same amount to each and just the eye's move is
    // left in the difference.
    buildWaterVertices(tw.world(), origin);
    const Vec2 before = getVertexTexcoord(*tw.world().waterVertices, cornerVertex(3, 3));
    gCameraEye.x += fixedOne;
    buildWaterVertices(tw.world(), origin);
    EXPECT_EQ(getVertexTexcoord(*tw.world().waterVertices, cornerVertex(3, 3)).x, before.x - 0.01_fx);
}

TEST_F(WaterTest, WavesStayContinuousAfterLongPlay) {
    // The phase in degrees outgrows 16.16 after some ten minutes of game time; the waves must run
    // on smoothly (and stay the cosine of the phase) well past that.
    Fixed lastX{}, lastY{};
    // 32768 degrees are about 572 radians: the faster phase gets there near clock 570000 and the
    // slower one near 820000, so this range crosses both limits.
    for (int32_t clock = 560000; clock <= 900000; clock += 16) {
        gGameClock = clock;
        Fixed wx, wy;
        getWaveOffsets(&wx, &wy, 3_fx, 7_fx);
        // The first pass has no earlier value. After it, a cosine cannot change by more than its
        // phase does, so the phase step plus some rounding bounds the jump.
        if (clock != 560000) {
            // 16 ms move the phases by 0.0112 and 0.016 radians at most.
            ASSERT_LT(std::abs(fixedToFloat(wx - lastX)), 0.013f) << clock;
            ASSERT_LT(std::abs(fixedToFloat(wy - lastY)), 0.018f) << clock;
        }
        lastX = wx;
        lastY = wy;
    }
    for (int32_t clock : {0, 1000, 123456, 5000000, 2000000000}) {
        gGameClock = clock;
        Fixed wx, wy;
        getWaveOffsets(&wx, &wy, 3_fx, 7_fx);
        // The rate goes through Fixed and back to get the rounded value 16.16 can hold: at clock
        // 2000000000 an error of one millionth would already shift the phase by 2000 radians. The
        // 1.5 and 3.5 are half of the coordinates 3 and 7.
        const double phaseX = fixedToFloat(fixedFromFloat(0.0007f)) * static_cast<double>(clock) + 1.5;
        const double phaseY = fixedToFloat(fixedFromFloat(0.001f)) * static_cast<double>(clock) + 3.5;
        EXPECT_NEAR(fixedToFloat(wx), std::cos(phaseX), 0.02) << clock;
        EXPECT_NEAR(fixedToFloat(wy), std::cos(phaseY), 0.02) << clock;
    }
}

// Reuses the water fixture's world and resets, and adds a vertex array for buildCeilingQuad and
// known lighting: no lights and ambient 1.0, so that a lit colour can be stated exactly.
class CeilingTest : public WaterTest {
public:
    VertexArray va;
    void SetUp() override {
        WaterTest::SetUp();
        initVertexArray(va, kWallVertexCount, true, true);
        gRoofFade = fixedOne;
        gLightCount = 0;
        for (Fixed& c : gAmbientColour) c = fixedOne;
    }
    void TearDown() override {
        freeVertexArray(va);
        WaterTest::TearDown();
    }
};

TEST_F(CeilingTest, SolidWallsAndShownRoofsGetCeilings) {
    struct Case {
        std::string name;
        uint8_t wall, flags;
        Fixed fade;
        bool want;
    };
    const std::vector<Case> cases = {
        {"open ground", 0, 0, fixedOne, false},
        {"a solid wall", 20, 0, fixedOne, true},
        {"a wall top stays while the roofs are gone", 20, 0, fixedZero, true},
        {"a fence has no top", 12, kTileFence, fixedOne, false},
        {"a roof", 0, kTileCeiling, fixedOne, true},
        {"a fading roof", 0, kTileCeiling, 0.01_fx, true},
        {"a roof faded out", 0, kTileCeiling, fixedZero, false},
    };
    // Each case overwrites wall, flags and fade, so none inherits from the one before. The fade
    // decides for roofs; a wall keeps its top at zero.
    for (const Case& c : cases) {
        tw.tile(20, 30).wallHeight = c.wall;
        tw.tile(20, 30).flags = c.flags;
        gRoofFade = c.fade;
        EXPECT_EQ(hasCeiling(tw.world(), 20, 30), c.want) << c.name;
    }
}

TEST_F(CeilingTest, RoofsBorrowTheHeightOfTheWallsAround) {
    EXPECT_EQ(gLastRoofHeight, kFirstRoofHeight);
    struct Case {
        std::string name;
        int own, up, right, left, down;
        int want;
        Fixed remembered;
    };
    // The order of the cases matters, since a height borrowed from a neighbour is kept in
    // gLastRoofHeight: the last case answers 6 because the one before found 6. The tile's own wall
    // answers 17 but leaves the memory at 20.
    const std::vector<Case> cases = {
        {"no walls around before any lookup: 20 steps", 0, 0, 0, 0, 0, 20, 20_fx},
        {"its own wall", 17, 5, 5, 5, 5, 17, 20_fx},
        {"the wall above comes first", 0, 9, 8, 7, 6, 9, 9_fx},
        {"then right, left, below", 0, 0, 0, 7, 6, 7, 7_fx},
        {"below", 0, 0, 0, 0, 6, 6, 6_fx},
        {"no walls around: the height found last", 0, 0, 0, 0, 0, 6, 6_fx},
    };
    for (const Case& c : cases) {
        tw.tile(20, 30).wallHeight = static_cast<uint8_t>(c.own);
        tw.tile(20, 29).wallHeight = static_cast<uint8_t>(c.up);
        tw.tile(21, 30).wallHeight = static_cast<uint8_t>(c.right);
        tw.tile(19, 30).wallHeight = static_cast<uint8_t>(c.left);
        tw.tile(20, 31).wallHeight = static_cast<uint8_t>(c.down);
        EXPECT_EQ(ceilingHeightAt(tw.world(), 20, 30), c.want) << c.name;
        EXPECT_EQ(gLastRoofHeight, c.remembered) << c.name;
    }
}

TEST_F(CeilingTest, QuadStandsOnItsCornersAndFadesOverOpenGround) {
    tw.tile(20, 30).flags = kTileCeiling;
    tw.tile(19, 29).floorHeight = 110;
    tw.tile(20, 29).distortX = 12;
    gRoofFade = 0.5_fx;
    // The tile has no wall, so the roof fade sets alpha: 0.5 of 255 is 127.5, cut to 127.
    EXPECT_EQ(buildCeilingQuad(tw.world(), 20, 30, 20, false, va), 127);
    struct Want {
        Fixed x, y;
        int floor;
    };
    // Each corner takes floor height and distortion from the tile with its own coordinates:
    // distortX 12 moves (20, 29) by 12 * 546 / 65536, about 0.1 tile, and the floor of 110 lifts
    // (19, 29) to 130 while the others stand at 120.
    const Want corners[4] = {
        {20_fx, 30_fx, 100}, {20_fx + Fixed::fromRaw(12 * 546), 29_fx, 100}, {19_fx, 30_fx, 100}, {19_fx, 29_fx, 110}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        getVertexPosition(p, va, static_cast<uint32_t>(i));
        EXPECT_EQ(p, (Vec3{corners[i].x, corners[i].y, heightToZ(corners[i].floor + 20)})) << i;
        // Without a ceiling texture the top is black.
        EXPECT_EQ(va.colours[i], (RgbaColor{0, 0, 0, 127})) << i;
    }
    // With one it is white lit like the world: the ambient 1.0 leaves (255, 255, 254).
    EXPECT_EQ(buildCeilingQuad(tw.world(), 20, 30, 20, true, va), 127);
    EXPECT_EQ(va.colours[0], (RgbaColor{255, 255, 254, 127}));
    // A wall's top is opaque whatever the fade.
    tw.tile(20, 30).wallHeight = 20;
    // The roof flag is still set, so this also shows that the wall wins over it.
    gRoofFade = fixedZero;
    EXPECT_EQ(buildCeilingQuad(tw.world(), 20, 30, 20, false, va), 255);
}

}  // namespace
