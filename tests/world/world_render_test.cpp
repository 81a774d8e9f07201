// The floor of the world renderer without GL: the drawn window, the floor mesh with its stretched
// edges, the per-texture batches and their index tables, and the projection to pixels.
#include "world/world_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/overlay.h"
#include "engine/vertex_array.h"
#include "tests/support/world_fixture.h"
#include "world/tile_sets.h"

namespace {

// The look-at cameraLookAt loads, written straight into the model-view floats so that no GL
// context is needed.
void placeCameraWithoutGl(const Vec3& focus) {
    gCameraFocus = focus;
    const Vec3 eye = cameraEyeFor(focus, false);
    Mat4 m;
    mat4LookAt(m, eye.x, eye.y, eye.z, focus.x, focus.y, focus.z, fixedZero, -fixedOne, fixedZero);
    for (int i = 0; i < 16; ++i) gModelViewFloats[i] = static_cast<float>(m.m[i].raw) / 65536.0f;
}

class FloorTest : public testing::Test {
public:
    TestWorld tw;
    // Flat ground at height 100: the focus stands on the critter frame's ground, 0.09 x 100.
    const Vec3 focus{20_fx, 30_fx, fixedMul(kHeightStep, 100_fx)};

    void SetUp() override {
        resetTileSets();
        gFloorTileSetCount = 4;
        for (int s = 0; s < 4; ++s) gFloorTileSets[s].entryCount = 2;
        gLightCount = 0;
        for (Fixed& c : gAmbientColour) c = fixedOne;
        gSlowMotionBlend = fixedZero;
        placeCameraWithoutGl(focus);
    }
    void TearDown() override {
        resetTileSets();
        resetGameGlobals();
    }
    WindowOrigin origin() const { return drawnWindowOrigin(); }
    // Tile (x, y) of the window by its place: column 0..8, row 0..7.
    MapTile& windowTile(int column, int row) { return tw.tile(origin().x + column, origin().y + row); }
    Vec3 vertex(int a, int b) {
        Vec3 p;
        getVertexPosition(p, *tw.world().floorVertices, static_cast<uint32_t>(cornerVertex(a, b)));
        return p;
    }
    struct Batch {
        int set, entry, quads;
        friend bool operator==(const Batch&, const Batch&) = default;
    };
    std::vector<Batch> batches() {
        std::vector<Batch> out;
        const World& w = tw.world();
        for (int k = 0; k < w.batchCount; ++k) out.push_back({w.batchSet[k], w.batchVariant[k], w.batchQuadCount[k]});
        return out;
    }
};

TEST(DrawnWindowTest, OriginFollowsTheFocusAndTheViewOffset) {
    struct Case {
        Fixed x, y, offset;
        int wantX, wantY;
    };
    const std::vector<Case> cases = {
        {20_fx, 30_fx, 3.2_fx, 17, 27},     {20.89_fx, 30_fx, 3.2_fx, 17, 27},  // 21.39 - 3.4 is still below 18
        {20.9_fx, 30.2_fx, 3.2_fx, 18, 27}, {20_fx, 30.7_fx, 3.2_fx, 17, 28},
        {20_fx, 30_fx, 4.3_fx, 17, 26},  // the camera tilted up: the window reaches further up
        {10_fx, 9_fx, 2.7_fx, 7, 6},
    };
    for (const Case& c : cases) {
        gCameraFocus = {c.x, c.y, fixedZero};
        gCameraViewOffsetY = c.offset;
        const WindowOrigin o = drawnWindowOrigin();
        EXPECT_EQ(o.x, c.wantX) << fixedToFloat(c.x);
        EXPECT_EQ(o.y, c.wantY) << fixedToFloat(c.y) << " offset " << fixedToFloat(c.offset);
    }
    resetGameGlobals();
}

TEST_F(FloorTest, ProjectionMatchesTheReferencePoints) {
    // Relative to the focus, from an independent evaluation of the camera in double precision.
    struct Case {
        double dx, dy, dz, sx, sy;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 160.0, 120.0},       {1, 0, 0, 205.6, 120.0},       {0, 1, 0, 160.0, 163.2},
        {0, 0, 1, 160.0, 100.9},       {0, 0, -1.09, 160.0, 138.1},   {-0.5, -0.5, -1.09, 139.1, 118.6},
        {3.5, 0, -1.09, 308.3, 138.1}, {-3.5, 0, -1.09, 11.7, 138.1}, {0, -3.2, -1.09, 160.0, 21.9},
    };
    for (const Case& c : cases) {
        int sx = 0, sy = 0;
        worldToScreen(tw.world(), focus.x + fixedFromDouble(c.dx), focus.y + fixedFromDouble(c.dy),
                      focus.z + fixedFromDouble(c.dz), &sx, &sy);
        EXPECT_NEAR(sx, std::floor(c.sx), 1) << c.dx << ", " << c.dy << ", " << c.dz;
        EXPECT_NEAR(sy, std::floor(c.sy), 1) << c.dx << ", " << c.dy << ", " << c.dz;
    }
}

TEST(VertexHelpersTest, NormalsAndDistortion) {
    struct NormalCase {
        uint8_t n[3];
        double x, y, z;
    };
    const std::vector<NormalCase> normals = {
        {{127, 127, 255}, 0.0, 0.0, 255.0 / 256},
        {{255, 0, 0}, 1.0, -127.0 / 128, 0.0},
        {{0, 191, 128}, -127.0 / 128, 0.5, 0.5},
    };
    for (const NormalCase& c : normals) {
        const Vec3 v = decodeTileNormal(c.n);
        EXPECT_NEAR(fixedToFloat(v.x), c.x, 1e-4);
        EXPECT_NEAR(fixedToFloat(v.y), c.y, 1e-4);
        EXPECT_NEAR(fixedToFloat(v.z), c.z, 1e-4);
    }
    // 1/120 of a tile is 546 raw: a full byte of displacement falls just short of a whole tile.
    const Vec3 p{5_fx, 6_fx, 1_fx};
    EXPECT_EQ(distortCorner(120, -60, p),
              (Vec3{Fixed::fromRaw(5 * 65536 + 65520), Fixed::fromRaw(6 * 65536 - 32760), 1_fx}));
    const Vec3 foot = distortFootCorner(0, 0, p);
    EXPECT_EQ(foot.y, 6_fx + 0.05_fx);
    EXPECT_EQ(foot.x, p.x);
    EXPECT_EQ(foot.z, p.z);
}

TEST_F(FloorTest, FloorVerticesStandOneStepBelowTheGroundAndCarryTileCoordinates) {
    tw.tile(origin().x + 2, origin().y + 3).floorHeight = 120;
    tw.tile(origin().x + 2, origin().y + 3).colour[0] = 10;
    buildFloorBatches(tw.world(), true);
    // Corner (a, b) is tile (origin - 1 + a, origin - 1 + b).
    const Vec3 p = vertex(3, 4);
    EXPECT_EQ(p.x, fixedFromInt(origin().x + 2));
    EXPECT_EQ(p.y, fixedFromInt(origin().y + 3));
    EXPECT_EQ(p.z, fixedMul(kHeightStep, 119_fx) - fixedOne);
    EXPECT_EQ(vertex(4, 4).z, fixedMul(kHeightStep, 99_fx) - fixedOne);
    const Vec2 t = getVertexTexcoord(*tw.world().floorVertices, cornerVertex(3, 4));
    EXPECT_EQ(t, (Vec2{p.x, p.y}));
    // Colour from the tile, lit by the ambient 1.0 alone; opaque outside slow motion.
    EXPECT_EQ(tw.world().floorVertices->colours[cornerVertex(3, 4)], (RgbaColor{10, 255, 254, 255}));

    gSlowMotionBlend = 0.6_fx;
    buildFloorBatches(tw.world(), false);
    // 0.6 rounds to 39322 raw, a hair above 0.6: 255 - 153.0004 lands just below 102.
    EXPECT_EQ(tw.world().floorVertices->colours[cornerVertex(3, 4)].a, 101);
}

TEST_F(FloorTest, EdgeColumnsStretchToTheScreenEdgeKeepingTheirSlope) {
    // Every row climbs 10 steps from the edge column to the next one in: the stretched edge keeps
    // falling by 0.9 per tile it moves out.
    const int x0 = origin().x - 1;
    for (int y = 0; y < 256; ++y) {
        tw.tile(x0 + 1, y).floorHeight = 110;
        tw.tile(x0 + 9, y).floorHeight = 100;
        tw.tile(x0 + 8, y).floorHeight = 100;
    }
    buildFloorBatches(tw.world(), true);
    const Vec3 left = vertex(0, 4);
    const int moved = x0 - fixedToInt(left.x);
    EXPECT_GE(moved, 1);
    EXPECT_LE(moved, kFloorEdgeStretchMax);
    EXPECT_EQ(left.z, fixedMul(kHeightStep, 99_fx) - fixedOne - fixedMulInt(fixedMul(kHeightStep, 10_fx), moved));
    // The column just inside the stretched edge projects off the screen (or the stretch ran out).
    int sx = 0, sy = 0;
    worldToScreen(tw.world(), left.x + fixedOne, left.y, left.z, &sx, &sy);
    EXPECT_TRUE(sx <= 0 || moved == kFloorEdgeStretchMax) << sx;
    EXPECT_EQ(getVertexTexcoord(*tw.world().floorVertices, cornerVertex(0, 4)).x, left.x);
    // The right edge (the focus sits 3.4 tiles from the left end, so the right end is nearer the
    // screen's edge) moves out toward +x until the column inside it leaves the screen.
    const Vec3 right = vertex(9, 4);
    const int movedRight = fixedToInt(right.x) - (x0 + 9);
    EXPECT_GE(movedRight, 0);
    worldToScreen(tw.world(), right.x - fixedOne, right.y, right.z, &sx, &sy);
    EXPECT_TRUE(sx >= 320 || movedRight == kFloorEdgeStretchMax) << sx;
    EXPECT_LT(fixedToInt(vertex(4, 0).y), origin().y - 1);
    EXPECT_GE(fixedToInt(vertex(4, 0).y), origin().y - 1 - kFloorEdgeStretchMax);
}

TEST_F(FloorTest, AnEdgeWhoseNeighbourIsOffScreenStaysAndOneInsideStretchesAtMostFourTiles) {
    // Shift the whole picture far to the left: every point projects left of the screen.
    gModelViewFloats[12] -= 100.0f;
    buildFloorBatches(tw.world(), true);
    const int x0 = origin().x - 1;
    EXPECT_EQ(fixedToInt(vertex(0, 4).x), x0);
    EXPECT_EQ(fixedToInt(vertex(9, 4).x), x0 + 9 + kFloorEdgeStretchMax);
}

TEST_F(FloorTest, BatchesSortTheVisibleQuadsBySetThenEntry) {
    struct Case {
        std::string name;
        void (*arrange)(FloorTest&);
        std::vector<Batch> want;
    };
    const std::vector<Case> cases = {
        {"one texture", [](FloorTest&) {}, {{1, 0, 72}}},
        {"two entries of one set, in entry order",
         [](FloorTest& t) {
             t.windowTile(0, 0).floorVariant = 1;
             t.windowTile(8, 7).floorVariant = 1;
         },
         {{1, 0, 70}, {1, 1, 2}}},
        {"sets before entries",
         [](FloorTest& t) {
             t.windowTile(3, 3).floorSet = 0;
             t.windowTile(3, 3).floorVariant = 1;
             t.windowTile(4, 4).floorSet = 2;
         },
         {{0, 1, 1}, {1, 0, 70}, {2, 0, 1}}},
        {"a fence shows entry 0 of its set whatever its variant",
         [](FloorTest& t) {
             MapTile& f = t.windowTile(2, 2);
             f.wallHeight = 12;
             f.flags = kTileFence;
             f.floorVariant = 1;
         },
         {{1, 0, 72}}},
        {"a solid wall hides its floor",
         [](FloorTest& t) {
             t.windowTile(2, 2).wallHeight = 20;
             t.windowTile(5, 2).wallHeight = 20;
         },
         {{1, 0, 70}}},
        {"a set or entry byte past the tables draws nothing",
         [](FloorTest& t) {
             t.windowTile(1, 1).floorSet = 4;      // past gFloorTileSetCount
             t.windowTile(1, 2).floorVariant = 2;  // past the set's entries
             t.windowTile(1, 3).floorSet = 255;
             t.windowTile(1, 4).floorVariant = 255;
         },
         {{1, 0, 68}}},
        {"tiles outside the window play no part",
         [](FloorTest& t) {
             t.tw.tile(t.origin().x - 1, t.origin().y).floorSet = 2;
             t.tw.tile(t.origin().x + 9, t.origin().y).floorSet = 2;
             t.tw.tile(t.origin().x, t.origin().y + 8).floorSet = 2;
         },
         {{1, 0, 72}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw.fill(defaultMapTile());
        c.arrange(*this);
        buildFloorBatches(tw.world(), true);
        EXPECT_EQ(batches(), c.want);
    }
}

TEST_F(FloorTest, TwentyBatchesAtMostAndTheRestIsNotDrawn) {
    gFloorTileSetCount = 3;
    gFloorTileSets[1].entryCount = 20;
    gFloorTileSets[2].entryCount = 5;
    // 21 distinct textures in view: set 1 entries 0..19, then set 2 entry 0.
    for (int k = 0; k < 21; ++k) {
        MapTile& t = windowTile(k % 9, k / 9);
        t.floorSet = k < 20 ? 1 : 2;
        t.floorVariant = static_cast<uint8_t>(k < 20 ? k : 0);
    }
    buildFloorBatches(tw.world(), true);
    ASSERT_EQ(tw.world().batchCount, kFloorBatchCount);
    std::vector<Batch> got = batches();
    EXPECT_EQ(got.front(), (Batch{1, 0, 72 - 20}));
    EXPECT_EQ(got.back(), (Batch{1, 19, 1}));
}

TEST_F(FloorTest, BatchIndicesSplitEachQuadAlongItsDiagonal) {
    // One tile of its own texture, column 3 and row 2 of the window: corners (3, 2) .. (4, 3).
    MapTile& t = windowTile(3, 2);
    t.floorSet = 2;
    const uint16_t k0 = cornerVertex(3, 2), k1 = cornerVertex(4, 2), k2 = cornerVertex(4, 3), k3 = cornerVertex(3, 3);
    struct Case {
        uint8_t flags;
        std::vector<uint16_t> want;
    };
    const std::vector<Case> cases = {
        {0, {k2, k1, k0, k2, k0, k3}},
        {kTileQuadDiagonal, {k2, k1, k3, k1, k0, k3}},
    };
    for (const Case& c : cases) {
        t.flags = c.flags;
        buildFloorBatches(tw.world(), true);
        ASSERT_EQ(tw.world().batchCount, 2);
        const World& w = tw.world();
        EXPECT_EQ(std::vector<uint16_t>(w.batchIndices[1], w.batchIndices[1] + 6), c.want);
        EXPECT_EQ(w.batchMinIndex[1], k0);
        EXPECT_EQ(w.batchMaxIndex[1], k2);
    }
    // The whole-window batch spans the corners from (0, 0) to (9, 8).
    EXPECT_EQ(tw.world().batchMinIndex[0], 0);
    EXPECT_EQ(tw.world().batchMaxIndex[0], kWindowCornerCount - 1);
}

TEST_F(FloorTest, AFrameWithoutRebuildKeepsTheBatchesAndTheGeometry) {
    buildFloorBatches(tw.world(), true);
    const Vec3 before = vertex(5, 5);
    windowTile(4, 4).floorSet = 2;
    windowTile(4, 4).floorHeight = 200;
    buildFloorBatches(tw.world(), false);
    EXPECT_EQ(batches(), (std::vector<Batch>{{1, 0, 72}}));
    EXPECT_EQ(vertex(5, 5), before);
    buildFloorBatches(tw.world(), true);
    EXPECT_EQ(batches(), (std::vector<Batch>{{1, 0, 71}, {2, 0, 1}}));
}

}  // namespace
