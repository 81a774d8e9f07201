/*
 * Checks the read-only questions the game asks of the tile grid: what blocks a step or a line of
 * sight, how high and how bright a point is, and what a roof or wall hides. Each test builds a
 * fresh TestWorld, alters a few tiles and compares the answers with a table of cases. Where the
 * cases themselves change tiles, the world is built inside the loop so that nothing carries over
 * from one case to the next. Some answers also depend on globals such as gCameraFocus, gRoofFade
 * and gPrecachedWorld, which are set after the world is built and before the query.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/definition_registry.h"
#include "tests/support/world_fixture.h"
#include "world/world_queries.h"

namespace {

// Lets the case tables hold plain decimals; the conversion to Fixed happens at the call, so
// expected values near a limit must allow for its rounding.
Fixed fx(double v) { return fixedFromDouble(v); }

}  // namespace

TEST(WorldQueries, FenceBlocksOnlyItsBand) {
    TestWorld tw;
    tw.tile(10, 20).wallHeight = 12;
    tw.tile(10, 20).flags = kTileFence;
    struct Case {
        double x, y;
        bool blocked;
    };
    const std::vector<Case> cases = {
        {10.2, 20.5, false}, {10.3, 20.5, true}, {10.9, 20.5, true}, {11.2, 20.5, true},
        {11.3, 20.5, false}, {10.5, 19.9, false}, {10.5, 21.0, false}, {9.9, 20.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTileBlocking(tw.world(), fx(c.x), fx(c.y)), c.blocked) << c.x << ", " << c.y;

    // The same tile as a solid wall blocks its own square, and the markers block like walls.
    tw.tile(10, 20).flags = 0;
    // With the fence flag gone the two x values swap their answers compared with the band: 10.1
    // now blocks and 11.2 is free.
    EXPECT_TRUE(isTileBlocking(tw.world(), fx(10.1), fx(20.5)));
    EXPECT_FALSE(isTileBlocking(tw.world(), fx(11.2), fx(20.5)));
    tw.tile(30, 30).triggerId = kKindBlockMovement;
    tw.tile(31, 30).triggerId = kKindBlockAll;
    EXPECT_TRUE(isTileBlocking(tw.world(), fx(30.5), fx(30.5)));
    EXPECT_TRUE(isTileBlocking(tw.world(), fx(31.5), fx(30.5)));
}

// Pins the probe order, because the tile reported is the first one that blocks. Several cases
// place two walls so that a swapped order would name the wrong one.
TEST(WorldQueries, MoveProbesInOrderAndReportTheBlocker) {
    // The critter stands at (50.5, 50.5); it moves by (dx, dy), probe points add 1 to both axes.
    struct Case {
        const char* name;
        double dx, dy;
        std::vector<std::pair<int, int>> walls;
        bool free;
        int tileX, tileY;
    };
    // With a step of 0.4 the target is 50.5 + 0.4 + 1 = 51.9, so tile 51, and the offset probe
    // reaches on into 52. With -0.3 the target is 51.2, still tile 51, and the offset goes the
    // other way, into 50. An axis with no movement gets no offset, which is why walls at y 50 and
    // 52 do not stop a pure x move.
    const std::vector<Case> cases = {
        {"open ground", 0.4, 0.4, {}, true, 0, 0},
        {"target", 0.4, 0.4, {{51, 51}, {52, 51}}, false, 51, 51},
        {"x offset", 0.4, 0.4, {{52, 51}, {52, 52}}, false, 52, 51},
        {"diagonal offset", 0.4, 0.4, {{52, 52}, {51, 52}}, false, 52, 52},
        {"y offset", 0.4, 0.4, {{51, 52}}, false, 51, 52},
        {"x move ignores y side", 0.4, 0.0, {{51, 52}, {51, 50}}, true, 0, 0},
        {"negative x", -0.3, 0.0, {{50, 51}}, false, 50, 51},
        {"negative diagonal", -0.3, -0.3, {{50, 50}}, false, 50, 50},
        {"beside the path", 0.4, 0.4, {{53, 53}, {50, 51}}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        for (auto [x, y] : c.walls) tw.tile(x, y).wallHeight = 20;
        // Starting from -1 shows that the outputs are written on a free move too: they must come
        // back as 0, 0.
        int32_t outX = -1, outY = -1;
        EXPECT_EQ(checkMoveFree(tw.world(), fx(50.5), fx(50.5), fx(c.dx), fx(c.dy), &outX, &outY), c.free);
        EXPECT_EQ(outX, c.tileX);
        EXPECT_EQ(outY, c.tileY);
        // The form without outputs has to agree with checkMoveFree in each case.
        EXPECT_EQ(isMoveFree(tw.world(), fx(50.5), fx(50.5), fx(c.dx), fx(c.dy)), c.free);
    }
}

// The grid itself is empty here, so the refusal can come only from the services' answer. Tile (52,
// 51) is not the target, which is (51, 51), but the x offset probe, so critters are asked about at
// the offset points as well.
TEST(WorldQueries, ImmovableCritterBlocksItsSpawnTile) {
    struct OneBlocker : WorldServices {
        bool isImmovableCritterOn(int x, int y, const Critter*) override { return x == 52 && y == 51; }
    } blocker;
    TestWorld tw;
    setWorldServices(&blocker);
    int32_t outX = 0, outY = 0;
    EXPECT_FALSE(checkMoveFree(tw.world(), fx(50.5), fx(50.5), fx(0.4), fx(0.0), &outX, &outY));
    EXPECT_EQ(std::make_pair(outX, outY), std::make_pair(52, 51));
    EXPECT_TRUE(isMoveFree(tw.world(), fx(50.5), fx(50.5), fx(-0.4), fx(0.0)));
}

// The marker at (52, 51) is found through the x offset, and stepping away from it finds nothing.
// The last check aims straight at the other marker, 58.5 + 0.5 + 1 = 60, and must still say no.
TEST(WorldQueries, BlockMarkerAheadLooksOnlyForKind82) {
    TestWorld tw;
    tw.tile(52, 51).triggerId = kKindBlockMovement;
    tw.tile(60, 60).triggerId = kKindBlockAll;
    EXPECT_TRUE(isBlockMarkerAhead(tw.world(), fx(50.5), fx(50.5), fx(0.4), fx(0.0)));
    EXPECT_FALSE(isBlockMarkerAhead(tw.world(), fx(50.5), fx(50.5), fx(-0.4), fx(0.0)));
    EXPECT_FALSE(isBlockMarkerAhead(tw.world(), fx(58.5), fx(58.5), fx(0.5), fx(0.5)));
}

// The result is halfway between the bilinear blend of four tiles and the highest of those four, so
// ground beside a step is lifted above the plain blend.
TEST(WorldQueries, GroundHeightAveragesTheBlendWithTheHighest) {
    TestWorld tw;
    tw.tile(20, 20).floorHeight = 120;  // covers x 19..20, y 19..20
    struct Case {
        double x, y;
        double expected;  // in world units
    };
    // Default ground is 100 steps of 0.09 each, which makes 9.0.
    const double flat = 0.09 * 100;
    // At (19.5, 19.5) the raised tile has a quarter of the weight: 100 + 20 / 4 = 105, averaged
    // with 120 to 112.5 steps, or 10.125. At (19.0, 19.0) its weight is zero, yet it still counts
    // as the highest. At (20.75, 20.5) the weight is 0.25 x 0.5, which gives 102.5.
    const std::vector<Case> cases = {
        {10.25, 10.75, flat},
        {19.5, 19.5, 0.09 * (105 + 120) / 2},   // centre of the raised tile's lower corner square
        {19.0, 19.0, 0.09 * (100 + 120) / 2},   // the corner point: the blend is all (19, 19)
        {18.5, 18.5, flat},                      // one square further out: not among the four
        {20.5, 19.5, 0.09 * (105 + 120) / 2},   // all four neighbouring squares are raised
        {19.5, 20.5, 0.09 * (105 + 120) / 2},
        {20.5, 20.5, 0.09 * (105 + 120) / 2},
        {20.75, 20.5, 0.09 * (102.5 + 120) / 2},
    };
    for (const Case& c : cases) {
        Fixed out;
        const Fixed h = getGroundHeight(tw.world(), &out, fx(c.x), fx(c.y));
        EXPECT_EQ(out, h);
        EXPECT_NEAR(fixedToFloat(h), c.expected, 0.002) << c.x << ", " << c.y;
    }
}

TEST(WorldQueries, LineOfSightStopsAtWallsAndMarkers) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        std::pair<int, int> blocker;
        uint16_t kind;  // 0: a wall
        bool visible;
    };
    // The sloping case passes (44.5, 42.5) halfway, inside its marker's tile. The looker's own
    // tile counts as well, so a wall there blocks the view, but points less than a tile apart see
    // each other even inside a wall.
    const std::vector<Case> cases = {
        {"open", 40.5, 40.5, 48.5, 40.5, {0, 0}, 0, true},
        {"wall between", 40.5, 40.5, 48.5, 40.5, {44, 40}, 0, false},
        {"block movement", 40.5, 40.5, 48.5, 44.5, {44, 42}, kKindBlockMovement, false},
        {"block all", 40.5, 40.5, 40.5, 46.5, {40, 43}, kKindBlockAll, false},
        {"wall beside the line", 40.5, 40.5, 48.5, 40.5, {44, 42}, 0, true},
        {"wall under the looker", 40.5, 40.5, 48.5, 40.5, {40, 40}, 0, false},
        {"less than a tile apart, through a wall", 44.1, 40.5, 44.9, 40.9, {44, 40}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        MapTile& t = tw.tile(c.blocker.first, c.blocker.second);
        // A blocker at x 0 stands for none, so no case can place one in column 0.
        if (c.blocker.first != 0) {
            if (c.kind) t.triggerId = c.kind;
            else t.wallHeight = 20;
        }
        EXPECT_EQ(hasLineOfSight(tw.world(), fx(c.x1), fx(c.y1), fx(c.x2), fx(c.y2)), c.visible);
    }
}

// The window is lopsided: 4 to either side in x, but 4 toward lower y and 3 toward higher y, with
// the limits themselves inside. A margin of 2 moves the upper y limit to 105 and the lower x limit
// to 94, so 93.5 is out.
TEST(WorldQueries, ViewRangeBounds) {
    TestWorld tw;
    gCameraFocus = {100.0_fx, 100.0_fx, fixedZero};
    struct Case {
        double x, y;
        int margin;
        bool inside;
    };
    const std::vector<Case> cases = {
        {96.0, 100.0, 0, true},    {104.0, 100.0, 0, true},  {95.99, 100.0, 0, false}, {104.01, 100.0, 0, false},
        {100.0, 103.0, 0, true},   {100.0, 103.01, 0, false}, {100.0, 96.0, 0, true},  {100.0, 95.99, 0, false},
        {100.0, 105.0, 2, true},   {93.5, 100.0, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isInViewRange(tw.world(), fx(c.x), fx(c.y), c.margin), c.inside) << c.x << ", " << c.y;
}

// Cover is needed at x - 1, x + 1, y + 1 and y + 2, and the roof must be fully opaque; a fade of
// 0.99 already uncovers the tile.
TEST(WorldQueries, RoofNeedsCoverOnThreeSidesAndTwoRowsAhead) {
    struct Case {
        const char* name;
        std::pair<int, int> open;  // a neighbour left without roof; (0, 0) for none
        bool wallInstead;           // the neighbour is a wall rather than open
        Fixed roofFade;
        bool underRoof;
    };
    const std::vector<Case> cases = {
        {"all roofed", {0, 0}, false, fixedOne, true},
        {"roof fading", {0, 0}, false, 0.99_fx, false},
        {"y+1 open", {50, 51}, false, fixedOne, false},
        {"y+2 open", {50, 52}, false, fixedOne, false},
        {"x+1 open", {51, 50}, false, fixedOne, false},
        {"x-1 open", {49, 50}, false, fixedOne, false},
        {"y-1 open does not matter", {50, 49}, false, fixedOne, true},
        {"a wall covers like a roof", {51, 50}, true, fixedOne, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        // The roofed patch reaches well past the probed neighbours, so the one tile opened below
        // is the sole gap.
        for (int x = 45; x <= 55; ++x)
            for (int y = 45; y <= 55; ++y) tw.tile(x, y).flags = kTileCeiling;
        if (c.open.first) {
            tw.tile(c.open.first, c.open.second).flags = 0;
            if (c.wallInstead) tw.tile(c.open.first, c.open.second).wallHeight = 20;
        }
        gRoofFade = c.roofFade;
        EXPECT_EQ(isTileUnderRoof(tw.world(), 50, 50), c.underRoof);
        EXPECT_EQ(isTileUncovered(tw.world(), 50, 50), !c.underRoof);
        // The floor quad is skipped exactly while the roof hides it, so it has to return as soon
        // as the roof starts to fade.
        EXPECT_EQ(isFloorQuadVisible(tw.world(), 50, 50), !c.underRoof);
    }
}

// A wall normally hides its own floor. A negative distortion pulls the wall back from its +x or +y
// side and bares a strip there, unless a wall next door closes the gap; a positive one opens
// nothing.
TEST(WorldQueries, SolidWallFloorShowsOnlyThroughADistortedGap) {
    struct Case {
        const char* name;
        int8_t distortX, distortY;
        bool rightWall;
        bool visible;
    };
    const std::vector<Case> cases = {
        {"plain wall", 0, 0, false, false},
        {"pulled back in x, open beside", -3, 0, false, true},
        {"pulled back in x, wall beside", -3, 0, true, false},
        {"pulled back in y, open below", 0, -3, false, true},
        {"pushed forward", 3, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        tw.tile(70, 70).wallHeight = 20;
        tw.tile(70, 70).distortX = c.distortX;
        tw.tile(70, 70).distortY = c.distortY;
        if (c.rightWall) tw.tile(71, 70).wallHeight = 20;
        EXPECT_EQ(isFloorQuadVisible(tw.world(), 70, 70), c.visible);
    }
    // A fence leaves its floor in view even with no distortion.
    TestWorld tw;
    tw.tile(70, 70).wallHeight = 20;
    tw.tile(70, 70).flags = kTileFence;
    EXPECT_TRUE(isFloorQuadVisible(tw.world(), 70, 70));
}

TEST(WorldQueries, CameraPullsBackOnlyForTallSolidWallsAhead) {
    struct Case {
        const char* name;
        int ahead, height;
        uint8_t flags;
        int world;
        double factor;
    };
    // The limit rises with distance along +y: a wall counts above 12 at one tile, above 20 at two
    // and above 30 at three, and the limit itself does not count. A fence of 40 is ignored. With a
    // solid wall of 40 one tile ahead, world 3 expects 0.5 instead of 0.2.
    const std::vector<Case> cases = {
        {"nothing", 0, 0, 0, 1, 1.0},
        {"13 one ahead", 1, 13, 0, 1, 0.2},
        {"12 one ahead", 1, 12, 0, 1, 1.0},
        {"21 two ahead", 2, 21, 0, 1, 0.2},
        {"20 two ahead", 2, 20, 0, 1, 1.0},
        {"31 three ahead", 3, 31, 0, 1, 0.2},
        {"30 three ahead", 3, 30, 0, 1, 1.0},
        {"fence", 1, 40, kTileFence, 1, 1.0},
        {"world 3", 1, 40, 0, 3, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        gPrecachedWorld = c.world;
        // The camera's tile for (79.5, 79.5) is (80, 80).
        if (c.ahead) {
            tw.tile(80, 80 + c.ahead).wallHeight = static_cast<uint8_t>(c.height);
            tw.tile(80, 80 + c.ahead).flags = c.flags;
        }
        Fixed out;
        EXPECT_NEAR(fixedToFloat(getCameraWallFactor(tw.world(), &out, fx(79.5), fx(79.5))), c.factor, 1e-4);
        EXPECT_NEAR(fixedToFloat(out), c.factor, 1e-4);
    }
}

// Sampling blends four neighbouring grid entries, clamps positions outside the grid to its nearest
// corner and caps the result at 1.0.
TEST(WorldQueries, LightBlendsTheGridAndStaysInIt) {
    TestWorld tw;
    gCameraFocus = {100.0_fx, 100.0_fx, fixedZero};
    // Origin: (floor(100 - 3.4 - 1.5), floor(100 - 3.2 - 1.5)) = (95, 95).
    for (auto& column : tw.world().lightGrid)
        for (Fixed& v : column) v = 0.5_fx;
    // A single bright entry among 0.5s makes the weights readable: half a tile off in both axes
    // leaves it a quarter, so 0.5 + 0.5 x 0.25 = 0.625.
    tw.world().lightGrid[4][4] = fixedOne;
    // Set above 1.0 on purpose, so that the clamped lookup at (10, 10) also shows the cap.
    tw.world().lightGrid[0][0] = 2.0_fx;
    Fixed out;
    EXPECT_NEAR(fixedToFloat(getLightAt(tw.world(), &out, fx(100.0), fx(100.0))), 1.0, 1e-4);   // all weight on [4][4]
    EXPECT_NEAR(fixedToFloat(getLightAt(tw.world(), &out, fx(100.5), fx(100.5))), 0.625, 1e-3);
    EXPECT_NEAR(fixedToFloat(getLightAt(tw.world(), &out, fx(102.0), fx(103.0))), 0.5, 1e-4);
    // Far outside the drawn window the nearest corner answers; above 1.0 is cut to 1.0.
    EXPECT_NEAR(fixedToFloat(getLightAt(tw.world(), &out, fx(10.0), fx(10.0))), 1.0, 1e-4);
    EXPECT_NEAR(fixedToFloat(getLightAt(tw.world(), &out, fx(250.0), fx(250.0))), 0.5, 1e-4);
    // The output pointer may be null; the return value carries the same result.
    EXPECT_EQ(out, getLightAt(tw.world(), nullptr, fx(250.0), fx(250.0)));
}

// Tiles run from 0 to 255 on both axes, and a query that strays outside must get an answer instead
// of reading past the grid.
TEST(WorldQueries, EdgeOfTheGridReadsAsWall) {
    TestWorld tw;
    struct Case {
        double x, y;
    };
    for (const Case c : std::vector<Case>{{-0.5, 10.5}, {10.5, -0.2}, {256.1, 10.5}, {10.5, 300.0}})
        EXPECT_TRUE(isTileBlocking(tw.world(), fx(c.x), fx(c.y))) << c.x << ", " << c.y;
    // The target is 254.5 + 0.8 + 1 = 256.3, one tile past the last column.
    EXPECT_FALSE(isMoveFree(tw.world(), fx(254.5), fx(100.5), fx(0.8), fx(0.0)));
    EXPECT_FALSE(hasLineOfSight(tw.world(), fx(250.5), fx(10.5), fx(300.5), fx(10.5)));
    // Height at the map's corner blends with the outside's height 0.
    EXPECT_LT(getGroundHeight(tw.world(), nullptr, fx(-0.5), fx(-0.5)), fixedFromInt(9));
    // From this corner the neighbours at x - 1 and y + 1 are -1 and 256, both outside the grid.
    EXPECT_FALSE(isTileUnderRoof(tw.world(), 0, 255));
    EXPECT_FALSE(isFloorQuadVisible(tw.world(), -1, 0));
}
