// Wall geometry without GL: which faces a wall shows, where its corners stand, how the texture
// runs along it, when its normal tilts, the fence slabs, and door tiles following the door.
#include "world/wall_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/globals.h"
#include "engine/lighting.h"
#include "engine/vertex_array.h"
#include "tests/support/world_fixture.h"
#include "world/level_services.h"
#include "world/tile_sets.h"

namespace {

constexpr int kX = 20, kY = 30;  // the wall tile of every case

class WallTest : public testing::Test {
public:
    TestWorld tw;
    VertexArray va;
    WindowOrigin origin{kX - 4, kY - 3};

    void SetUp() override {
        initVertexArray(va, kWallVertexCount, true, true);
        resetTileSets();
        gWallTileSets[1].entries[0].uScale = 0.5_fx;
        gLightCount = 0;
        for (Fixed& c : gAmbientColour) c = fixedOne;
        T().wallHeight = 20;
    }
    void TearDown() override {
        freeVertexArray(va);
        resetTileSets();
        resetGameGlobals();
        gWorldRebuildRequest = 0;
    }
    MapTile& T() { return tw.tile(kX, kY); }
    MapTile& at(int dx, int dy) { return tw.tile(kX + dx, kY + dy); }
    Vec3 pos(int i) {
        Vec3 p;
        getVertexPosition(p, va, static_cast<uint32_t>(i));
        return p;
    }
    Vec2 tex(int i) { return {va.texcoords[2 * i], va.texcoords[2 * i + 1]}; }
};

constexpr WallFaceMask bit(WallFace f) { return static_cast<WallFaceMask>(1 << static_cast<int>(f)); }
constexpr WallFaceMask kAllFaces = 0x0F;

TEST_F(WallTest, FacesShowTowardLowerNeighboursAndFences) {
    struct Case {
        std::string name;
        int dx, dy;  // the neighbour changed
        uint8_t wallHeight, flags;
        WallFaceMask want;
    };
    const std::vector<Case> cases = {
        {"open ground all round", 0, 1, 0, 0, kAllFaces},
        {"an equal wall below hides the +y face", 0, 1, 20, 0, kAllFaces & ~bit(WallFace::PlusY)},
        {"a higher wall above hides the -y face", 0, -1, 30, 0, kAllFaces & ~bit(WallFace::MinusY)},
        {"a lower wall to the right shows the +x face", 1, 0, 19, 0, kAllFaces},
        {"an equal wall to the left hides the -x face", -1, 0, 20, 0, kAllFaces & ~bit(WallFace::MinusX)},
        {"a fence, however high, exposes the face", 1, 0, 40, kTileFence, kAllFaces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw.fill(defaultMapTile());
        T().wallHeight = 20;
        at(c.dx, c.dy).wallHeight = c.wallHeight;
        at(c.dx, c.dy).flags = c.flags;
        EXPECT_EQ(solidWallFaces(tw.world(), kX, kY), c.want);
    }
    // Walls on all four sides at least as high: nothing to draw; and a fence is no solid wall.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        at(dx, dy).wallHeight = 20;
        at(dx, dy).flags = 0;
    }
    EXPECT_EQ(solidWallFaces(tw.world(), kX, kY), 0);
    T().flags = kTileFence;
    at(0, 1).wallHeight = 0;
    EXPECT_EQ(solidWallFaces(tw.world(), kX, kY), 0);
}

TEST_F(WallTest, TopsFollowEachCornersGroundAndFeetLeanTowardTheCamera) {
    // Sloping ground: the left neighbour stands 10 steps higher, the one above 5 lower.
    T().floorHeight = 100;
    at(-1, 0).floorHeight = 110;
    at(0, -1).floorHeight = 95;
    at(-1, -1).floorHeight = 90;
    struct Case {
        WallFace face;
        int group;
        // x, y, floor height of each corner tile, and whether the vertex is a top
        struct V {
            int x, y, floor;
            bool top;
        } v[4];
    };
    const std::vector<Case> cases = {
        {WallFace::PlusY,
         0,
         {{kX, kY, 100, true}, {kX - 1, kY, 110, true}, {kX, kY, 100, false}, {kX - 1, kY, 110, false}}},
        {WallFace::MinusY,
         0,
         {{kX - 1, kY - 1, 90, true}, {kX, kY - 1, 95, true}, {kX - 1, kY - 1, 90, false}, {kX, kY - 1, 95, false}}},
        {WallFace::PlusX,
         1,
         {{kX, kY, 100, true}, {kX, kY, 100, false}, {kX, kY - 1, 95, true}, {kX, kY - 1, 95, false}}},
        {WallFace::MinusX,
         2,
         {{kX - 1, kY, 110, true}, {kX - 1, kY - 1, 90, true}, {kX - 1, kY, 110, false}, {kX - 1, kY - 1, 90, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.face));
        EXPECT_EQ(buildSolidWallFace(tw.world(), origin, kX, kY, c.face, va), c.group);
        for (int i = 0; i < 4; ++i) {
            const auto& want = c.v[i];
            const Vec3 p = pos(i);
            EXPECT_EQ(p.x, fixedFromInt(want.x)) << i;
            EXPECT_EQ(p.y, fixedFromInt(want.y) + (want.top ? fixedZero : 0.05_fx)) << i;
            EXPECT_EQ(p.z, heightToZ(want.floor + (want.top ? 20 : 0))) << i;
            EXPECT_EQ(tex(i).y, want.top ? fixedZero : fixedOne) << i;
            // Tops are white; feet carry their tile's colour (white here), both lit by the ambient.
            EXPECT_EQ(va.colours[i], (RgbaColor{255, 255, 254, 255})) << i;
        }
    }
}

TEST_F(WallTest, TextureRunsOnFromOneWallTileToTheNext) {
    // uScale 0.5: a face spans half the texture, the high end at (K + 1) x 0.5, the low at K x 0.5.
    buildSolidWallFace(tw.world(), origin, kX, kY, WallFace::PlusY, va);
    EXPECT_EQ(tex(0).x, fixedFromInt(kX + 1) * 0.5_fx);
    EXPECT_EQ(tex(1).x, fixedFromInt(kX) * 0.5_fx);
    const Fixed leftEndHere = tex(1).x;
    at(-1, 0).wallHeight = 20;
    buildSolidWallFace(tw.world(), origin, kX - 1, kY, WallFace::PlusY, va);
    EXPECT_EQ(tex(0).x, leftEndHere);

    // Faces along y take group 1's entry: here set 2, whose scale is still unknown.
    T().wallSet[1] = 2;
    buildSolidWallFace(tw.world(), origin, kX, kY, WallFace::PlusX, va);
    EXPECT_EQ(tex(0).x, fixedZero);
    gWallTileSets[2].entries[0].uScale = 0.25_fx;
    buildSolidWallFace(tw.world(), origin, kX, kY, WallFace::PlusX, va);
    EXPECT_EQ(tex(0).x, fixedFromInt(kY + 1) * 0.25_fx);
    EXPECT_EQ(tex(2).x, fixedFromInt(kY) * 0.25_fx);
}

TEST_F(WallTest, WallTileBytesPastTheTablesGiveNoTextureScale) {
    for (auto [set, variant] : {std::pair<uint8_t, uint8_t>{255, 0}, {1, 20}, {1, 255}}) {
        T().wallSet[0] = set;
        T().wallVariant[0] = variant;
        buildSolidWallFace(tw.world(), origin, kX, kY, WallFace::PlusY, va);
        EXPECT_EQ(tex(0).x, fixedZero) << int(set) << "/" << int(variant);
    }
}

TEST_F(WallTest, NormalTiltsOnceCornerDisplacementsDifferByTen) {
    // A half-strength white light up and to the right of the face's first top corner, close
    // enough to count fully: the lit byte shows the cosine between the normal and the light.
    for (Fixed& c : gAmbientColour) c = fixedZero;
    const Vec3 corner{fixedFromInt(kX), fixedFromInt(kY), heightToZ(T().floorHeight + 20)};
    gLights[0] = Light{};
    gLights[0].position = vec3Add(corner, {2_fx, 2_fx, fixedZero});
    for (Fixed& c : gLights[0].colour) c = 0.5_fx;
    gLights[0].falloff = 0.125_fx;
    gLightCount = 1;
    auto litTop = [&](int leftDistortY) {
        at(-1, 0).distortY = static_cast<int8_t>(leftDistortY);
        buildSolidWallFace(tw.world(), origin, kX, kY, WallFace::PlusY, va);
        return static_cast<int>(va.colours[0].r);
    };
    const int axis = litTop(0);
    EXPECT_NEAR(axis, 90, 2);  // 255 x 0.5 x cos 45
    EXPECT_EQ(litTop(9), axis);
    EXPECT_EQ(litTop(-9), axis);
    EXPECT_GT(litTop(10), axis + 8);  // tilted toward +x, toward the light
    EXPECT_LT(litTop(-10), axis - 8);
}

TEST_F(WallTest, FencesBuildTheirSlabsFromTheWallsAround) {
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> walls;  // neighbours that are fences too
        int wantVertices;
    };
    const std::vector<Case> cases = {
        // x-slab front, lid, +x cap, -x cap; y-slab +x face, -x face, +y cap, lid.
        {"isolated", {}, 32},
        {"a run along x", {{-1, 0}, {1, 0}}, 8},
        {"a run along y", {{0, -1}, {0, 1}}, 12},
        {"walls only to the right and below: the neighbours reach over", {{1, 0}, {0, 1}}, 0},
        {"the open end of a run gets a cap", {{1, 0}}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tw.fill(defaultMapTile());
        T().wallHeight = 12;
        T().flags = kTileFence;
        for (auto [dx, dy] : c.walls) {
            at(dx, dy).wallHeight = 12;
            at(dx, dy).flags = kTileFence;
        }
        EXPECT_EQ(buildFencePieces(tw.world(), origin, kX, kY, va), c.wantVertices);
    }
}

TEST_F(WallTest, ThinWallsAreThinnerWithFlaredFeet) {
    struct Case {
        uint8_t flags;
        Fixed thickness, flare;
    };
    for (const Case& c : {Case{kTileFence, 0.3_fx, fixedZero}, Case{kTileFence | kTileThinWall, 0.1_fx, 0.05_fx}}) {
        T().wallHeight = 12;
        T().flags = c.flags;
        ASSERT_EQ(buildFencePieces(tw.world(), origin, kX, kY, va), 32);
        // Vertex 4 starts the x-slab's lid, at the slab's far side; vertex 17 is the foot of the
        // y-slab's +x face.
        EXPECT_EQ(pos(4).y, fixedFromInt(kY) - c.thickness);
        EXPECT_EQ(tex(4).y, fixedZero);
        EXPECT_EQ(tex(6).y, 0.25_fx);
        EXPECT_EQ(pos(17).x, fixedFromInt(kX) + c.flare);
        EXPECT_EQ(pos(17).y, fixedFromInt(kY) + 0.05_fx);
        // Every fence vertex starts white: lit by ambient 1.0 it stays (255, 255, 254).
        for (int i = 0; i < 32; ++i) EXPECT_EQ(va.colours[i], (RgbaColor{255, 255, 254, 255})) << i;
    }
}

TEST_F(WallTest, DoorTilesFollowTheDoorNearTheOpenedLock) {
    struct Step {
        Fixed factor;
        int want;
    };
    struct Case {
        std::string name;
        uint16_t kind;
        Fixed unlockDx, unlockDy;  // gLastUnlockPos + 0.5 relative to the tile
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a one-way door sinks and rises again",
         kKindDoorOneWay,
         5.3_fx,
         1.3_fx,
         {{0.5_fx, 10}, {0.3_fx, 6}, {1_fx, 20}}},
        {"a stay-open door only sinks",
         kKindDoorStayOpen,
         1.3_fx,
         5.3_fx,
         {{0.5_fx, 10}, {0.8_fx, 10}, {1_fx, 10}, {0.1_fx, 2}}},
        {"out of reach along x", kKindDoorOneWay, 5.4_fx, 1.3_fx, {{0.5_fx, 20}}},
        {"out of reach across", kKindDoorOneWay, 1.4_fx, 5.3_fx, {{0.5_fx, 20}}},
        {"not a door", 0, 0_fx, 0_fx, {{0.5_fx, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T().triggerId = c.kind;
        T().wallHeight = 20;
        gWallHeightCopy[mapTileIndex(kX, kY)] = 20;
        gLastUnlockPos = {fixedFromInt(kX) - 0.5_fx + c.unlockDx, fixedFromInt(kY) - 0.5_fx - c.unlockDy, fixedZero};
        for (const Step& s : c.steps) {
            gDoorOpenFactor = s.factor;
            updateDoorTile(tw.world(), kX, kY);
            EXPECT_EQ(T().wallHeight, s.want) << fixedToFloat(s.factor);
        }
    }
    EXPECT_EQ(gWorldRebuildRequest, 0);

    // Sinking to nothing asks for the floor under the door to be rebuilt.
    T().triggerId = kKindDoorStayOpen;
    T().wallHeight = 20;
    gLastUnlockPos = {fixedFromInt(kX) - 0.5_fx, fixedFromInt(kY) - 0.5_fx, fixedZero};
    gDoorOpenFactor = 0.04_fx;
    updateDoorTile(tw.world(), kX, kY);
    EXPECT_EQ(T().wallHeight, 0);
    EXPECT_EQ(gWorldRebuildRequest, 1);
    gWorldRebuildRequest = 0;
    gDoorOpenFactor = fixedOne;
    updateDoorTile(tw.world(), kX, kY);
    EXPECT_EQ(T().wallHeight, 0);  // stays open for the rest of the level
    EXPECT_EQ(gWorldRebuildRequest, 0);
}

}  // namespace
