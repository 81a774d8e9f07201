// Tiles that change in play, in the running game: a crater and its regrowth, the pit trap and the
// wall traps. Whatever the change, the floor the next frame draws is the floor the tiles give.
#include "critters/critter.h"
#include "critters/critter_store.h"
#include "game/frame.h"
#include "engine/globals.h"
#include "engine/vertex_array.h"
#include "tests/support/live_game.h"
#include "world/tile_sets.h"
#include "world/trap_kinds.h"
#include "world/trigger_fire.h"
#include "world/world.h"
#include "world/world_renderer.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The drawn floor against the tiles of the drawn window: every inner corner at its tile's height
// (the edges are stretched toward the screen's borders), and the batches of textured quads as the
// floor built afresh from the tiles has them (a wall's top is drawn with its set's first entry).
::testing::AssertionResult drawnFloorMatchesTiles() {
    const World& w = *gWorld;
    const int ox = gDrawnWindowX, oy = gDrawnWindowY;
    for (int a = 1; a < kWindowCornerColumns - 1; ++a) {
        for (int b = 1; b < kWindowCornerRows - 1; ++b) {
            const int x = ox - 1 + a, y = oy - 1 + b;
            const Fixed want = fixedMul(kHeightStep, fixedFromInt(w.rows[x][y].floorHeight) - fixedOne) - fixedOne;
            Vec3 p;
            getVertexPosition(p, *w.floorVertices, static_cast<uint32_t>(cornerVertex(a, b)));
            if (p.z != want)
                return ::testing::AssertionFailure() << "corner of tile (" << x << ", " << y << ") drawn at z "
                                                     << p.z.raw / 65536.0 << ", the tile gives " << want.raw / 65536.0;
        }
    }
    // The batches: what the floor holds against what building it afresh from the tiles gives.
    auto batches = [&w] {
        std::vector<std::string> out;
        for (int k = 0; k < w.batchCount; ++k)
            out.push_back(std::to_string(w.batchSet[k]) + "/" + std::to_string(w.batchVariant[k]) + ":" +
                          std::to_string(w.batchQuadCount[k]));
        return out;
    };
    const std::vector<std::string> drawn = batches();
    buildFloorBatches(*gWorld, true);
    const std::vector<std::string> fresh = batches();
    if (drawn != fresh) {
        auto print = [](const std::vector<std::string>& v) {
            std::string s;
            for (const std::string& b : v) s += " " + b;
            return s;
        };
        return ::testing::AssertionFailure() << "floor batches" << print(drawn) << ", the tiles give" << print(fresh);
    }
    return ::testing::AssertionSuccess();
}

using TileChangeTest = LiveGameTest;

TEST_F(TileChangeTest, EveryTileChangeInPlayIsDrawnByTheNextFrame) {
    struct Case {
        const char* what;
        int x, y;
        uint16_t kind;   // the trap on the tile, 0 for none
        uint8_t wall;    // the tile's wall at the start
        int32_t playMs;  // how long the change goes on
        bool regrowth;   // a crater drawn before the watch starts: only its regrowth is watched
    };
    const std::vector<Case> cases = {
        {"a crater", 130, 126, 0, 0, 300, false},
        {"a crater regrowing", 129, 131, 0, 0, 9000, true},
        {"the pit trap", 126, 130, 220, 0, 200, false},
        {"a wall trap going up", 131, 130, 230, 0, 3000, false},
        {"a wall trap going down", 132, 126, 231, kTrapWallTop, 3000, false},
        {"a fast wall trap going up", 126, 126, 232, 0, 1000, false},
        {"a fast wall trap going down", 132, 131, 233, kTrapWallTop, 1000, false},
    };
    // Each trap has a group of its own, fired by a single-use source out of sight that the avatar
    // steps on.
    constexpr uint16_t kSingleUseSource = 1;
    auto sourceOf = [](size_t k) { return std::pair{100 + static_cast<int>(k), 100}; };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        MapTile& t = field().at(c.x, c.y);
        t.triggerId = c.kind;
        t.triggerGroup = static_cast<uint8_t>(10 + k);
        t.wallHeight = c.wall;
        t.floorVariant = 1;  // a wall's top is drawn with entry 0: the batches show the wall
        if (c.kind) {
            MapTile& source = field().at(sourceOf(k).first, sourceOf(k).second);
            source.triggerId = kSingleUseSource;
            source.triggerGroup = static_cast<uint8_t>(10 + k);
        }
    }
    startNewGame();
    ASSERT_GE(gFloorTileSets[1].entryCount, 2) << "the sample card's floor set 1 has one entry";
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        gPlayer->hitpoints = 30000_fx;
        ASSERT_TRUE(c.x >= gDrawnWindowX && c.x < gDrawnWindowX + kWindowTileColumns && c.y >= gDrawnWindowY &&
                    c.y < gDrawnWindowY + kWindowTileRows)
            << "the tile is out of the drawn window";
        // Each case starts from a floor drawn afresh, whatever the one before left.
        gWorldRebuildRequest = 1;
        passes(1);
        MapTile before = gWorld->rows[c.x][c.y];
        if (c.kind) {
            fireTriggerAt(sourceOf(k).first, sourceOf(k).second, gPlayer, 1);
        } else {
            makeCrater(*gWorld, c.x, c.y, 30);  // as a kill beside the avatar digs it
        }
        if (c.regrowth) {
            // The crater drawn; what follows is its regrowth alone.
            gWorldRebuildRequest = 1;
            passes(1);
            before = gWorld->rows[c.x][c.y];
        }
        bool changed = false;
        const int32_t until = gGameClock + c.playMs;
        while (gGameClock < until) {
            passes(1);
            const MapTile& now = gWorld->rows[c.x][c.y];
            changed = changed || now.floorHeight != before.floorHeight || now.wallHeight != before.wallHeight;
            const ::testing::AssertionResult drawn = drawnFloorMatchesTiles();
            if (!drawn) {
                ADD_FAILURE() << drawn.message();
                break;
            }
        }
        playFor(static_cast<int32_t>(until - gGameClock));  // the change runs to its end before the next case
        EXPECT_TRUE(changed) << "the tile never changed";
    }
}

}  // namespace
